// Test helpers for the main window: a stand-in for the debugger (those of the message boxes and
// the file dialogs are shared: FakePresenter.h, FakeDialogs.h), and a fixture that builds a real
// main window over a temporary install folder and its own settings folder (XDG_CONFIG_HOME)
// holding qev.ini.
#pragma once

#include "DebuggerFrontEnd.h"
#include "EditorPropertiesDialog.h"
#include "FakeDialogs.h"
#include "FakePresenter.h"
#include "MainWindow.h"
#include "QevNotebook.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"
#include "WidgetGrabs.h"
#include "TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zul::testing {

// A debugger whose session runs until the test ends it.
class FakeDebugger : public NoDebugger {
public:
    bool IsDebugging() const override { return debugging; }
    void StopSession(bool closeWindow, std::function<void()> continuation) override {
        stopAsked = true;
        if (closeWindow) pending = std::move(continuation);
    }
    void EndSession() {
        debugging = false;
        if (pending) pending();
    }
    bool debugging = false;
    bool stopAsked = false;
    std::function<void()> pending;
};

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// A main window over <temp>/install/ with qev.ini in <temp>/config/.
class ShellTest : public ::testing::Test {
protected:
    // The editor font of the grabs: a font every test machine has.
    static constexpr const char* kFontSettings = "[font]\nname=DejaVu Sans Mono\nsize=10\n";

    void SetUp() override {
        install = folder.makeFolder("install");
        config = folder.makeFolder("config");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
        QDir::setCurrent(Q(folder.path()));
    }
    void TearDown() override {
        properties.reset();
        window.reset();
    }

    std::string iniPath() const { return config + "qev.ini"; }
    void writeIni(const std::string& text) { folder.writeFile("config/qev.ini", text); }

    MainWindow& make(DebuggerFrontEnd* debug = nullptr, SettingsFile::Writer writer = writeFileAtomically) {
        properties.reset();
        window.reset();
        settings = std::make_unique<SettingsFile>(iniPath(), iniPath(), std::move(writer));
        ShellEnvironment environment{install, settings.get(), presenterInUse ? presenterInUse : &presenter, &dialogs,
                                     debug ? debug : &debugger};
        window = std::make_unique<MainWindow>(environment);
        properties = std::make_unique<EditorPropertiesDialog>(*settings, window.get());
        window->setEditorProperties(properties.get());
        return *window;
    }

    // Makes the window, shows it as the program does and waits until it is drawn and active.
    MainWindow& start(DebuggerFrontEnd* debug = nullptr) {
        MainWindow& w = make(debug);
        w.FormShow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    std::string file(const std::string& relative, const std::string& text) { return folder.writeFile(relative, text); }

    TempFolder folder;
    std::string install, config;
    FakePresenter presenter;
    MessagePresenter* presenterInUse = nullptr;  // set before making the window: the message boxes instead of the fake
    FakeDialogs dialogs;
    NoDebugger debugger;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<EditorPropertiesDialog> properties;
};

// Waits (running the event loop) until the condition holds; false when it did not within the time.
template <typename Condition>
bool WaitUntil(Condition condition, int milliseconds = 2000) {
    return QTest::qWaitFor(condition, milliseconds);
}

}  // namespace zul::testing
