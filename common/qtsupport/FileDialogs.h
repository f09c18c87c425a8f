// The open and save dialogs of the GUI programs (the IDE's main window, devforge).
//
// In: a filter in the form "text|patterns|text|patterns..." (patterns separated by ";"), the
// 1-based filter entry to start on, the folder to start in and the name to propose. Out: the chosen
// path (and, for the open dialog, the filter entry chosen), or nothing when the user cancelled.
// QtFileDialogs shows QFileDialog; the tests put in their own answers.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace zul {

struct OpenChoice {
    std::string path;
    int filterIndex = 1;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The file must exist.
    virtual std::optional<OpenChoice> askOpenFile(const std::string& filter, int filterIndex,
                                                  const std::string& folder) = 0;
    // Asks before replacing an existing file; a name without an extension gets the extension of the
    // filter entry first (DefaultSaveSuffix).
    virtual std::optional<std::string> askSaveFile(const std::string& filter, int filterIndex,
                                                   const std::string& folder, const std::string& proposedName) = 0;
    // The caption of the next dialog only ("Download To Target"); the dialog's own caption otherwise.
    virtual void setNextTitle(const std::string& title) { (void)title; }
};

// The extension a save dialog gives a name typed without one: that of the first pattern of the filter
// entry ("Intel HEX files|*.hex" gives "hex"); "c" when that pattern names no single extension ("*.*").
std::string DefaultSaveSuffix(const std::string& filter, int filterIndex);

class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void setNextTitle(const std::string& title) override { nextTitle_ = title; }
    std::optional<OpenChoice> askOpenFile(const std::string& filter, int filterIndex,
                                          const std::string& folder) override;
    std::optional<std::string> askSaveFile(const std::string& filter, int filterIndex, const std::string& folder,
                                           const std::string& proposedName) override;

private:
    QWidget* parent_;
    std::string nextTitle_;
};

}  // namespace zul
