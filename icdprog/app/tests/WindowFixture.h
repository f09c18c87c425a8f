// Test helper for the windows of icd: the program's logic over the fake driver library (serial build
// "COM1", the maker's firmware), a file dialog that the test answers, and screenshots.
#pragma once

#include "Connection.h"
#include "ControlWindow.h"
#include "DriverFixture.h"
#include "Download.h"
#include "FileDialogs.h"
#include "IniFile.h"
#include "MRUList.h"
#include "TargetState.h"
#include "Verification.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>

namespace zul::testing {

// Open and save dialogs answered from queues; nullopt answers Cancel.
struct AnsweredFileDialogs : FileDialogs {
    std::optional<OpenChoice> askOpenFile(const std::string& filter, int, const std::string& folder) override {
        asked.push_back(filter);
        folders.push_back(folder);
        if (opens.empty()) return std::nullopt;
        auto a = opens.front();
        opens.pop_front();
        if (!a) return std::nullopt;
        return OpenChoice{*a, 1};
    }
    std::optional<std::string> askSaveFile(const std::string& filter, int, const std::string&,
                                           const std::string&) override {
        asked.push_back(filter);
        if (saves.empty()) return std::nullopt;
        auto a = saves.front();
        saves.pop_front();
        return a;
    }
    void setNextTitle(const std::string& title) override { titles.push_back(title); }
    std::deque<std::optional<std::string>> opens, saves;
    std::vector<std::string> asked, folders, titles;
};

struct HookedProgress : IProgressView {
    void Show() override {
        ++shown;
        if (onShow) onShow();
    }
    void Hide() override {}
    void SetCaption(const std::string&) override {}
    void SetPercent(int) override {}
    void SetCancelEnabled(bool) override {}
    std::function<void()> onShow;
    int shown = 0;
};

struct RecordedVerification : IVerificationView {
    void ShowResults(const VerificationReport& r) override { shown.push_back(r); }
    std::vector<VerificationReport> shown;
};

struct NoBurnCodeAnswer : IBurnCodeDialog {
    std::optional<std::string> AskBurnCode(const std::string&, const std::string& initial, bool) override {
        return initial;
    }
};

// The fake serial build as a unit with the maker's firmware answers.
inline void SetUnit(FakeDriverControl* c, const char* processor, const char* firmware, const char* port = "COM1") {
    c->optionCount = 4;
    std::snprintf(c->options[0], 256, "Port;S;;%s;", port);
    std::snprintf(c->options[1], 256, "Baud Rate;I;;115200;");
    std::snprintf(c->options[2], 256, "Processor;SR;;%s;", processor);
    std::snprintf(c->options[3], 256, "ICD F/W;SR;;%s;", firmware);
    std::snprintf(c->targetName, sizeof c->targetName, "%s", processor);
    c->portsAvailable = 1;
}

// A click where a person clicks a button: on its indicator and text at the left (a check box or radio
// button stretched by its layout takes no click in its empty right part).
inline void Press(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Saves the widget's picture as /tmp/icdshots/<name>.png.
inline void Shot(QWidget& widget, const char* name) {
    QDir().mkpath("/tmp/icdshots");
    EXPECT_TRUE(widget.grab().save(QString("/tmp/icdshots/") + name + ".png")) << name;
}

struct LogicFixture : ::testing::Test {
    LogicFixture() {
        install.folder.writeFile("utils/devices.dat", "db");
        binding.LoadDriverDlls();
        driver = ControlOf(binding, 0);
        SetUnit(driver, "PIC16F877A", "ZUL 1.25");
    }
    FakeInstall install;
    std::string ini = install.folder / "qev.ini";
    DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
    FakeDriverControl* driver = nullptr;
    TTargetState state;
    TMRUList recent;
    NoBurnCodeAnswer burnCode;
    HookedProgress progressView;
    ProgressWindow progress{progressView};
    RecordedVerification verification;
    DownloadRoad road{binding.Dbg(), state, recent, {install.presenter, burnCode, progress, verification}};
    Tcntdlg connection{binding, install.presenter, state, {ini, install.folder / "utils/"}, nullptr, true, false};
    AnsweredFileDialogs files;
};

}  // namespace zul::testing
