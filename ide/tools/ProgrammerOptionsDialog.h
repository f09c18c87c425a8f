// The "Device Programmer/Debugger Options" window: the five external tools' names and commands,
// the main window's tool actions kept in step with them, and the start of a tool.
//
// In: qev.ini (read once when the window is created), the user's edits, and the tool runs the main
// window asks for (tool number, HEX file, project base). Out: the ten values written to qev.ini when
// the window closes with OK; the tool actions' captions, hints, images and visibility (through
// `actionsChanged`; whoever shows the actions calls RefreshToolActions once connected); the tool
// started. The edits are the tools' current
// settings: a tool runs with what they hold, saved or not.
#pragma once

#include "ExternalTools.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;

namespace zul {

class MessagePresenter;
class SettingsFile;

class ProgrammerOptionsDialog : public QDialog {
    Q_OBJECT

public:
    // `context` names the presenter, launcher and folders of a tool run; its settings are qev.ini.
    ProgrammerOptionsDialog(const ExternalToolContext& context, const std::string& icdDir, QWidget* parent = nullptr);

    // The tools as the edits hold them.
    ExternalTools tools() const;
    QLineEdit* nameEdit(int tool) const { return names_[size_t(tool)]; }
    QLineEdit* commandEdit(int tool) const { return commands_[size_t(tool)]; }
    ExternalToolContext& context() { return context_; }

    // Shows the window modally; OK writes the tools to qev.ini and refreshes the actions.
    void EditProgrammerOptions();
    // Sends the action states of the tools as the edits hold them.
    void RefreshToolActions();
    void RunExternalTool(int tool, const std::string& hexFile, const std::string& projectBase);

signals:
    void actionsChanged(const std::array<ToolActionState, kExternalToolCount>& states);

private:
    ExternalToolContext context_;
    std::array<QLineEdit*, kExternalToolCount> names_{};
    std::array<QLineEdit*, kExternalToolCount> commands_{};
};

}  // namespace zul
