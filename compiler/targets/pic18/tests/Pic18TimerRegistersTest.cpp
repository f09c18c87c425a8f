// The PIC18 timer, watchdog and CCP register table against gputils' header of every PIC18 part: each
// register where the header puts it (0 where it names none), the registers that follow one another
// where the built-ins expect them to, and the CCP timer-choice bits where the header's T3CON has them.
#include "GputilsHeaders.h"
#include "Pic18BuiltinHooks.h"

#include <gtest/gtest.h>

#include <regex>

namespace zul::compiler::test {
namespace {

TEST(Pic18TimerRegisters, EveryPartHasTheHeadersOnes) {
    const int parts = testing::forEachPartWithHeader(
        std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", FamilyPic18,
        [&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            const std::string part = record.name();
            auto named = [&](const std::string& name) -> uint16_t {
                const auto found = header.find(name);
                return found == header.end() || found->second < 0xF00 ? 0 : found->second;
            };
            const PartTimerRegisters& r = Pic18TimerRegistersOf(part);
            EXPECT_EQ(r.t2con, named("T2CON")) << part;
            EXPECT_EQ(r.t3con, named("T3CON")) << part;
            EXPECT_EQ(r.t4con, named("T4CON")) << part;
            EXPECT_EQ(r.pr4, named("PR4")) << part;
            EXPECT_EQ(r.tmr4, named("TMR4")) << part;
            EXPECT_EQ(r.wdtcon, named("WDTCON")) << part;
            if (r.wdtcon != 0) {
                EXPECT_EQ(header.count("SWDTEN") ? header.at("SWDTEN") : 0xFFFF, 0) << part << ": SWDTEN is bit 0";
            }
            if (r.t2con != 0) {
                EXPECT_EQ(named("PR2"), r.t2con + 1) << part;
                EXPECT_EQ(named("TMR2"), r.t2con + 2) << part;
            }
            if (r.t3con != 0) {
                EXPECT_EQ(named("TMR3L"), r.t3con + 1) << part;
                EXPECT_EQ(named("TMR3H"), r.t3con + 2) << part;
            }
            // A unit's own CCPnCON; without one, the 18F452's address where the header has an ECCP
            // control register there (the 18F448's ECCP1 is its second unit), else ECCPnCON.
            const uint16_t usual[5] = {0xFBD, 0xFBA, 0xFB7, 0xF73, 0xF70};
            for (int n = 1; n <= 5; ++n) {
                const std::string control = "CCP" + std::to_string(n) + "CON", low = "CCPR" + std::to_string(n) + "L";
                bool eccpAtUsual = false, lowAtUsual = false;
                for (const auto& [name, value] : header) {
                    eccpAtUsual =
                        eccpAtUsual || (value == usual[n - 1] && std::regex_match(name, std::regex("ECCP[0-9]CON")));
                    lowAtUsual =
                        lowAtUsual || (value == usual[n - 1] + 1 && std::regex_match(name, std::regex("ECCPR[0-9]L")));
                }
                if (named(control) != 0) {
                    EXPECT_EQ(r.ccpcon[n - 1], named(control)) << part << " CCP" << n;
                    EXPECT_EQ(r.ccprl[n - 1], named(low)) << part << " CCP" << n;
                } else if (eccpAtUsual) {
                    EXPECT_TRUE(lowAtUsual) << part << " CCP" << n;
                    EXPECT_EQ(r.ccpcon[n - 1], usual[n - 1]) << part << " CCP" << n;
                    EXPECT_EQ(r.ccprl[n - 1], usual[n - 1] + 1) << part << " CCP" << n;
                } else {
                    EXPECT_EQ(r.ccpcon[n - 1], named("E" + control)) << part << " CCP" << n;
                    EXPECT_EQ(r.ccprl[n - 1], named("E" + low)) << part << " CCP" << n;
                }
                for (int m = 1; m < n; ++m)
                    EXPECT_TRUE(r.ccpcon[n - 1] == 0 || r.ccpcon[n - 1] != r.ccpcon[m - 1])
                        << part << " CCP" << m << " and " << n;
            }
            const auto bitOf = [&](const char* name) { return header.count(name) ? int{header.at(name)} : -1; };
            const int expectedBits = bitOf("T3CCP1") != 3 ? 0 : (bitOf("T3CCP2") == 6 || bitOf("T3ECCP1") == 6) ? 2 : 1;
            EXPECT_EQ(r.t3ccpBits, expectedBits) << part;
        });
    EXPECT_GT(parts, 250);
}

}  // namespace
}  // namespace zul::compiler::test
