// Test fixture of the tests that run the IDE's real windows (QevWindows) over the staged compilers or
// the stand-in compiler libraries: compiles with F9, counts them and records the help pages opened.
#pragma once

#include "CompileDriver.h"
#include "CompileStatusWindow.h"
#include "ErrorList.h"
#include "ExternalTools.h"
#include "HelpTopics.h"
#include "QevWindows.h"
#include "ShellTestSupport.h"

#include <QTimer>

#include <filesystem>

namespace zul::testing {

// Records the programs started instead of starting them.
class RecordingLauncher : public ProgramLauncher {
public:
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        return true;
    }
    void runAndWait(const std::string&, const std::vector<std::string>&) override {}
    std::vector<ToolCommand> started;
};

inline const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

// Counts the compiles the status model sees.
class CompileCounter : public CompileStatusObserver {
public:
    void rowChanged(const CompileStatusState& state, StatusRow row) override {
        if (row == StatusRow::Line1) ++compiles;
        if (row == StatusRow::Caption) captions.push_back(state.caption);
    }
    int compiles = 0;
    std::vector<std::string> captions;
};

// Runs `action` once, from inside the status window's modal loop, as soon as the window is held up;
// ran() tells whether it was. The watch ends with the object.
class HoldWatch {
public:
    HoldWatch(CompileStatusWindow& status, std::function<void()> action) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this, &status, action] {
            if (!status.held() || !status.isVisible()) return;
            poll_.stop();
            ran_ = true;
            action();
        });
        poll_.start();
    }
    bool ran() const { return ran_; }

private:
    QTimer poll_;
    bool ran_ = false;
};

inline std::vector<std::string> ListLines(ErrorList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i) lines.push_back(list.item(i)->text().toStdString());
    return lines;
}

// Argument n of the last compile, as the stand-in compiler recorded it.
inline std::string ArgumentOf(const std::string& argsFile, int n) {
    const std::string text = readFile(argsFile);
    const std::string key = "\n" + std::to_string(n) + "=";
    const size_t at = ("\n" + text).find(key);
    if (at == std::string::npos) return "?";
    const size_t from = at + key.size() - 1;
    return text.substr(from, text.find('\n', from) - from);
}

// The IDE's windows over an install folder, with a compile driver over a folder of compiler libraries.
class CompileTest : public ShellTest {
protected:
    void TearDown() override {
        if (windows) windows->main().close();
        windows.reset();
        ShellTest::TearDown();
    }

    std::string deviceDatabase = kStage + "utils/devices.dat";  // the database the windows read

    QevWindows& open(const std::string& installDir, const std::string& dllDir) {
        settings = std::make_unique<SettingsFile>(iniPath(), iniPath());
        driver = std::make_unique<CompileDriver>(dllDir, presenter);
        driver->status().addObserver(&counter);
        help = std::make_unique<HelpTopics>(kStage + "mivc/", [this](const QUrl& url) {
            urls.push_back(url.toString().toStdString());
            return true;
        });
        ShellEnvironment environment{
            installDir,    settings.get(), &presenter, &dialogs, debuggerInUse ? debuggerInUse : &debugger,
            deviceDatabase};
        QevServices services{*driver, *help};
        services.launcher = &launcher;
        services.openUrl = [this](const QUrl& url) {
            urls.push_back(url.toString().toStdString());
            return true;
        };
        services.utilsDir = installDir + "utils/";
        services.sermixDir = installDir + "sermix/";
        windows = std::make_unique<QevWindows>(environment, services, QStringLiteral("3.190"), QevCommandLine{});
        windows->main().FormShow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&windows->main()));
        windows->main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&windows->main()));
        return *windows;
    }

    // The staged compilers; the main file `name` holding `source`, open in an editor.
    QevWindows& openStaged(const std::string& ini, const std::string& name, const std::string& source) {
        writeIni(std::string(kFontSettings) + ini);
        mainFile = file("proj/" + name, source);
        QevWindows& w = open(kStage, kStage + "dll/");
        EXPECT_GE(w.main().OpenFileByType(Q(mainFile), false), 0);
        return w;
    }

    // The stand-in compiler answering as each of `names` ("qoi", "qoe" ...), scripted by `script`.
    QevWindows& openFake(const std::string& ini, const std::string& script, std::initializer_list<const char*> names,
                         const char* library = ZUL_FAKE_COMPILER) {
        writeIni(std::string(kFontSettings) + ini);
        const std::string dll = folder.makeFolder("install/dll");
        for (const char* n : names) std::filesystem::create_symlink(library, dll + n + ".so");
        mainFile = file("proj/main.c", "#device PIC18F452\n\tint8\tcount;\nvoid main() {\n}\n");
        file("proj/fake.ini", script);
        QevWindows& w = open(install, dll);
        EXPECT_GE(w.main().OpenFileByType(Q(mainFile), false), 0);
        return w;
    }

    // F9 in the active editor; the main window has the keys again after each compile.
    void compile(QevWindows& w) {
        SyntaxEditor* editor = w.main().notebook()->ActiveEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &w.main(); }));
        QTest::keyClick(editor, Qt::Key_F9);
    }

    // Compiles; whether the status window was held up afterwards (it is closed at once then).
    bool compileAndSeeHold(QevWindows& w) {
        HoldWatch watch(w.compileStatus(), [&] { w.compileStatus().close(); });
        compile(w);
        return watch.ran();
    }

    // The stand-in's script of a compile with an error on line 2 of main.c.
    std::string errorScript() const {
        return "[result]\nerrorText=Undefined identifier\nerrorFile=" + folder / "proj/main.c" +
               "\nstatus=12\nline=2\ncolumn=1\nlastColumn=6\nerrorLines=*** Error 12|1 Errors\n";
    }

    std::string proj(const std::string& name) const { return folder / ("proj/" + name); }

    std::unique_ptr<CompileDriver> driver;
    std::unique_ptr<HelpTopics> help;
    std::unique_ptr<QevWindows> windows;
    CompileCounter counter;
    std::vector<std::string> urls;  // help pages and web pages opened
    RecordingLauncher launcher;
    DebuggerFrontEnd* debuggerInUse = nullptr;  // set before opening: the debugger instead of none
    std::string mainFile;
};

inline const char kHoldUp[] = "[fileformats]\nforcecoff=0\ndebug=0\nstayupne=8\n[compiler]\nindex=2\n";
inline const char kNoHold[] = "[fileformats]\nforcecoff=0\ndebug=0\nstayupne=0\n[compiler]\nindex=2\n";
}  // namespace zul::testing
