/*
 * Shows five name and command pairs in a modal window and fills them from the settings once, in
 * the constructor. After that the line edits are the working copy: saving, refreshing the main
 * window's actions and starting a tool each take a new snapshot through tools(). The settings file
 * is written only from EditProgrammerOptions, which then sends the new action states through
 * actionsChanged.
 */
#include "ProgrammerOptionsDialog.h"

#include "IniFile.h"
#include "Messages.h"
#include "SettingsFile.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

ProgrammerOptionsDialog::ProgrammerOptionsDialog(const ExternalToolContext& context, const std::string& icdDir,
                                                 QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("fqevprgm"));
    setWindowTitle(QStringLiteral("Device Programmer/Debugger Options"));
    auto* layout = new QVBoxLayout(this);
    // A group of tools, each a name and a command, and the macros its commands use.
    const auto group = [&](const QString& title, std::initializer_list<int> tools, const char* hint1,
                           const char* hint2) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (int tool : tools) {
            // Object names do not follow the index directly: tool 0 gets "name", tool 1 "name1",
            // and tool 4 "name0".
            const QString suffix = tool == 4 ? QStringLiteral("0") : tool == 0 ? QString() : QString::number(tool);
            names_[size_t(tool)] = new QLineEdit(box);
            names_[size_t(tool)]->setObjectName(QStringLiteral("name") + suffix);
            names_[size_t(tool)]->setMinimumWidth(110);
            commands_[size_t(tool)] = new QLineEdit(box);
            commands_[size_t(tool)]->setObjectName(QStringLiteral("command") + suffix);
            commands_[size_t(tool)]->setMinimumWidth(360);
            grid->addWidget(new QLabel(QStringLiteral("Name:"), box), row, 0);
            grid->addWidget(names_[size_t(tool)], row, 1);
            grid->addWidget(new QLabel(QStringLiteral("Command:"), box), row, 2);
            grid->addWidget(commands_[size_t(tool)], row++, 3);
        }
        // By now row is one past the last tool, so the hint sits under the pairs and spans all
        // four columns.
        grid->addWidget(new QLabel(QLatin1String(hint1) + QStringLiteral("    ") + QLatin1String(hint2), box), row, 0,
                        1, 4);
        grid->setColumnStretch(3, 1);
        layout->addWidget(box);
    };
    // Together the two lists must name each index from 0 to 4 once, because the loop below and
    // tools() dereference every slot.
    group(QStringLiteral("Device Programmer "), {4, 0}, "%H - Hex file name  ", "%D - Base part number");
    group(QStringLiteral("Debuggers"), {1, 2, 3}, "%P - Project file name", "%C - Debug file name");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    const ExternalTools tools = ReadExternalTools(context_.settings->read(), icdDir);
    for (int i = 0; i < kExternalToolCount; ++i) {
        names_[size_t(i)]->setText(QString::fromStdString(tools[size_t(i)].name));
        commands_[size_t(i)]->setText(QString::fromStdString(tools[size_t(i)].command));
    }
}

ExternalTools ProgrammerOptionsDialog::tools() const {
    ExternalTools tools;
    for (int i = 0; i < kExternalToolCount; ++i)
        tools[size_t(i)] = {names_[size_t(i)]->text().toStdString(), commands_[size_t(i)]->text().toStdString()};
    return tools;
}

void ProgrammerOptionsDialog::RefreshToolActions() { emit actionsChanged(zul::RefreshToolActions(tools())); }

void ProgrammerOptionsDialog::EditProgrammerOptions() {
    // Leaving without OK saves nothing, yet the edits keep what was typed, as nothing reloads
    // them.
    if (exec() != QDialog::Accepted) return;
    const ExternalTools current = tools();
    std::string error;
    // A failed write is reported, but the actions are still refreshed, since tools run from the
    // edits and not from the file.
    if (!context_.settings->update([&](IniFile& settings) { WriteExternalTools(settings, current); }, &error))
        ShowErrorMessage(*context_.presenter, error);
    RefreshToolActions();
}

void ProgrammerOptionsDialog::RunExternalTool(int tool, const std::string& hexFile, const std::string& projectBase) {
    // The zul:: prefix is needed because this member hides the free function. The tool number is
    // not checked here, so it must be a valid index.
    zul::RunExternalTool(tools()[size_t(tool)], hexFile, projectBase, context_);
}

}  // namespace zul
