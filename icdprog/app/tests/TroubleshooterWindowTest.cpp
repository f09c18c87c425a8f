// The serial troubleshooter against the driver's serial build and the emulated unit on a
// pseudo-terminal (COM1 mapped to it in qev.ini): the baud-rate walk, a unit that is gone, and
// closing while a test runs.
#include "WindowFixture.h"
#include "TroubleshooterWindow.h"
#include "UnitProcess.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

using namespace zul;
using namespace zul::testing;

namespace {

// The serial build's low-level entry from a private copy of the staged library.
struct SerialLibrary {
    // The loader recognises an already loaded file, so a separate copy gets its own globals
    // instead of sharing another load's. The copy throws if the target exists; a failed load
    // leaves the entry null, which the test checks before any call.
    explicit SerialLibrary(const std::string& copy) {
        std::filesystem::copy_file(ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so", copy);
        handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) entry = reinterpret_cast<decltype(&DBG_SEND_LL_COMMAND)>(dlsym(handle, "DBG_SEND_LL_COMMAND"));
    }
    ~SerialLibrary() {
        if (handle) dlclose(handle);
    }
    Tcommdiagwnd::LowLevel Call() {
        // The lambda keeps a pointer to this object, so the library must be declared before the
        // window that calls it and destroyed after it.
        return [this](int32_t op, const std::string& args, std::string& reply, std::string& error) {
            // Each buffer is a length byte plus up to 255 characters, hence 256 bytes and the
            // limit of 255 passed below. Zeroed replies read as empty strings when the driver
            // writes nothing.
            uint8_t a[256], r[256] = {0}, e[256] = {0};
            ToShortString(args, a);
            const bool ok = entry(op, a, r, 255, e, 255);
            reply = FromShortString(r);
            error = FromShortString(e);
            return ok;
        };
    }
    void* handle = nullptr;
    decltype(&DBG_SEND_LL_COMMAND) entry = nullptr;
};

}  // namespace

TEST(Troubleshooter, BaudRateWalkThenAUnitThatIsGone) {
    TempFolder home;
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    SerialLibrary library(home / "serial.so");
    ASSERT_NE(library.entry, nullptr) << dlerror();
    AnsweredFileDialogs files;
    TroubleshooterWindow window(nullptr, files, library.Call());
    auto unit = std::make_unique<drv::testing::UnitProcess>(std::vector<std::string>{"--pty"});
    // The pseudo-terminal's path is known only once the unit has started. The temporary stream
    // closes at the end of the statement, so the mapping is on disk before any button is clicked.
    std::ofstream(home / "qev.ini") << "[Serial Ports]\nCOM1=" << unit->path() << "\n";
    window.show();
    QTRY_COMPARE(window.Results()->toPlainText(), QString("Troubleshooter initialized"));
    QTest::mouseClick(window.Button("Baud Rate"), Qt::LeftButton);
    // Compared without waiting: the whole walk has to finish inside the click.
    EXPECT_EQ(window.Results()->toPlainText(), "Baud rate test finished sucessfully");
    Shot(window, "serial-troubleshooter");
    files.saves = {home / "results.txt"};
    QTest::mouseClick(window.Button("Save Results"), Qt::LeftButton);
    EXPECT_EQ(files.asked, std::vector<std::string>{"Text files|*.txt"});
    EXPECT_TRUE(files.titles.empty()) << "the save dialog keeps its own caption";
    std::ifstream saved(home / "results.txt");
    std::string line;
    std::getline(saved, line);
    EXPECT_EQ(line, "Baud rate test finished sucessfully");

    unit.reset();  // the unit is gone
    QTest::mouseClick(window.Button("Reset"), Qt::LeftButton);
    const QString results = window.Results()->toPlainText();
    EXPECT_FALSE(results.isEmpty());
    EXPECT_FALSE(results.contains("sucessfully")) << results.toStdString();
    window.hide();
    unsetenv("XDG_CONFIG_HOME");
}

// Closing while a test runs is refused (the driver keeps the events going during its calls).
TEST(Troubleshooter, ClosingWhileBusyIsRefused) {
    AnsweredFileDialogs files;
    TroubleshooterWindow* self = nullptr;
    // Starts as true so that the test also fails if operation 2 is never called and no close is
    // attempted.
    bool closedDuringTest = true;
    TroubleshooterWindow window(nullptr, files, [&](int32_t op, const std::string&, std::string& reply, std::string&) {
        if (op == 2 && self) closedDuringTest = self->close();
        // The explicit length 5 keeps the zero byte: built from a plain literal, the string would
        // end after 04 02 91.
        reply = op == 5 ? "\x06" : op == 7 ? std::string("\x04\x02\x91\x00\x93", 5) : "";
        return true;
    });
    window.show();
    QTRY_COMPARE(window.Results()->toPlainText(), QString("Troubleshooter initialized"));
    // Set only after initialization, so driver calls made while the window starts cannot try to
    // close it.
    self = &window;
    QTest::mouseClick(window.Button("Port"), Qt::LeftButton);
    EXPECT_FALSE(closedDuringTest);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Results()->toPlainText(), "Port test finished sucessfully");
    self = nullptr;
    EXPECT_TRUE(window.close());
}
