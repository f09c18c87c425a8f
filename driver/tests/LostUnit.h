// Test helper: a unit that goes away (its program killed) in the middle of a download and in the
// middle of a run of the target, through one build of the driver as a host loads it. Each call ends
// with False and a reason within about 2 s of the loss, on the real clock.
#pragma once

#include "HexImage.h"
#include "UnitProcess.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zul::drv::testing {

// `connect` makes the library talk to the unit (settings, establishment); false with its text.
using ConnectToUnit = std::function<bool(UnitProcess& unit, std::string& message)>;

// Runs `call` while the unit is killed `afterMs` into it: false (the call's result), and how long
// after the loss the call returned.
template <typename Call>
bool CallWhileTheUnitIsLost(UnitProcess& unit, int afterMs, Call call, double& secondsAfterLoss) {
    std::chrono::steady_clock::time_point lost;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        lost = std::chrono::steady_clock::now();
        unit.Kill();
    });
    const bool ok = call();
    const auto returned = std::chrono::steady_clock::now();
    killer.join();
    secondsAfterLoss = std::chrono::duration<double>(returned - lost).count();
    return ok;
}

// `unitArguments(part, pace)` gives zulunit's arguments for one unit (--pty or --usb SOCKET).
template <class Library>
void checkLostUnit(Library& lib, const std::function<std::vector<std::string>(const std::string&, bool)>& unitArguments,
                   const ConnectToUnit& connect, const std::string& folder) {
    auto text = [](const TDbgShortString& b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); };
    auto put = [](TDbgShortString& b, const std::string& t) {
        b[0] = static_cast<uint8_t>(t.size());
        std::copy(t.begin(), t.end(), b + 1);
    };
    {
        SCOPED_TRACE("a download of 32 KB at the link's pace");
        UnitProcess unit(unitArguments("PIC18F452", true));
        std::string message;
        ASSERT_TRUE(connect(unit, message)) << message;
        TDbgShortString file{}, err{};
        put(file, fullPic18Hex(folder + "/full.hex", 32768));
        double after = -1;
        uint8_t debugMode = 0;
        EXPECT_FALSE(CallWhileTheUnitIsLost(
            unit, 800,
            [&] {
                return lib.template entry<decltype(DBG_DOWNLOAD_TO_TARGET)>("DBG_DOWNLOAD_TO_TARGET")(
                    file, &debugMode, nullptr, err, 255);
            },
            after));
        EXPECT_FALSE(text(err).empty());
        EXPECT_LT(after, 2.5) << text(err);
    }
    {
        SCOPED_TRACE("a run with the user stream on");
        UnitProcess unit(unitArguments("PIC16F877A", false));
        std::string message;
        ASSERT_TRUE(connect(unit, message)) << message;
        TDbgShortString file{}, err{};
        put(file, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-16f877a.hex");
        uint8_t debugMode = 1;
        ASSERT_TRUE(lib.template entry<decltype(DBG_DOWNLOAD_TO_TARGET)>("DBG_DOWNLOAD_TO_TARGET")(file, &debugMode,
                                                                                                   nullptr, err, 255))
            << text(err);
        ASSERT_TRUE(lib.template entry<decltype(DBG_RESET)>("DBG_RESET")(err, 255)) << text(err);
        int32_t pc = -1;
        uint8_t w = 0, reason = 9;
        double after = -1;
        EXPECT_FALSE(CallWhileTheUnitIsLost(
            unit, 500, [&] { return lib.template entry<decltype(DBG_GO1)>("DBG_GO1")(&pc, &w, &reason, err, 255, 1); },
            after));
        EXPECT_EQ(text(err).rfind("Could not run program: ", 0), 0u) << text(err);
        EXPECT_LT(after, 2.5) << text(err);
    }
}

}  // namespace zul::drv::testing
