/*
 * Shows the debugger choice and the option rows held by ConfigureLogic, and turns button presses
 * into calls on the logic, the controller or the callbacks. Rows flow from the logic into the grid
 * through ShowRows, and the edited texts flow back through ShownValues when Apply runs. Apply and
 * Abort become available when ItemChanged sees an edit, and both end by redrawing the grid and
 * disabling the two buttons. The settings file is loaded anew for each operation that needs it
 * instead of being kept as a member.
 */
#include "DebugFormConfigure.h"

#include "DebuggerPlugins.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "InstallDirs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// Buttons start disabled and are switched on later through EnableProfileButtons and
// EnableReloadButtons, so none of them can be pressed before the caller allows it.
QToolButton* ToolButton(QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(hint));
    b->setEnabled(false);
    return b;
}

}  // namespace

// The logic is kept by reference, so it has to outlive the window. All the widgets must exist
// before the last step, since ShowRows writes into the grid.
TDebugFormConfigure::TDebugFormConfigure(DebugController* controller, ConfigureLogic& logic, std::string iniPath,
                                         QWidget* parent)
    : TDebugDockForm(QStringLiteral("Debug Configure"), controller, parent),
      logic_(logic),
      iniPath_(std::move(iniPath)) {
    setObjectName(QStringLiteral("TDebugFormConfigure"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* panel1 = new QWidget(body);
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    loadbtn_ = ToolButton(panel1, "loadbtn", "Load", "Load profile of all debugger settings");
    saveprbtn_ = ToolButton(panel1, "saveprbtn", "Save", "Save profile of all debugger settings");
    reloadbut_ = ToolButton(panel1, "reloadbut", "Reload", "Reload target firmware");
    configbtn_ = ToolButton(panel1, "configbtn", "ICD", "ICD Program");
    cfdebugger_ = new QComboBox(panel1);
    cfdebugger_->setObjectName(QStringLiteral("cfdebugger"));
    for (QWidget* w : {static_cast<QWidget*>(loadbtn_), static_cast<QWidget*>(saveprbtn_),
                       static_cast<QWidget*>(reloadbut_), static_cast<QWidget*>(configbtn_)})
        top->addWidget(w);
    top->addWidget(cfdebugger_, 1);
    cfparams_ = new QTableWidget(0, 2, body);
    cfparams_->setObjectName(QStringLiteral("cfparams"));
    cfparams_->horizontalHeader()->hide();
    cfparams_->verticalHeader()->hide();
    cfparams_->setColumnWidth(0, 166);
    cfparams_->setColumnWidth(1, 166);
    cfparams_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cfhint_ = new QPlainTextEdit(body);
    cfhint_->setObjectName(QStringLiteral("cfhint"));
    cfhint_->setReadOnly(true);
    cfhint_->setMaximumHeight(60);
    auto* panel2 = new QWidget(body);
    auto* bottom = new QHBoxLayout(panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    cfapply_ = new QPushButton(QStringLiteral("Apply"), panel2);
    cfapply_->setObjectName(QStringLiteral("cfapply"));
    cfabort_ = new QPushButton(QStringLiteral("Abort"), panel2);
    cfabort_->setObjectName(QStringLiteral("cfabort"));
    cfapply_->setEnabled(false);
    cfabort_->setEnabled(false);
    bottom->addStretch();
    bottom->addWidget(cfapply_);
    bottom->addWidget(cfabort_);
    layout->addWidget(panel1);
    layout->addWidget(cfparams_, 1);
    layout->addWidget(cfhint_);
    layout->addWidget(panel2);
    setWidget(body);

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the list in ShowDebuggers neither saves a choice nor reports a change.
    connect(cfdebugger_, &QComboBox::activated, this, [this](int index) {
        logic_.Select(index);
        // The file is loaded before the choice goes in, so that the choice is added to the current
        // settings and not to an empty set.
        IniFile ini = SettingsIniFile(iniPath_);
        ini.load();
        logic_.SaveDebuggerChoice(ini);
        // Not saved: the user is told; the list keeps the choice for this session.
        SaveSettingsOrTell(ini, OnMessage);
        // Reported last, so that a listener that starts a new session already finds the new
        // selection in the logic.
        if (OnDebuggerChanged) OnDebuggerChanged();
    });
    // Field 5 of a row is its hint text. Qt passes row -1 when the grid loses its current cell, so
    // GetRowField is asked for that row as well.
    connect(cfparams_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        cfhint_->setPlainText(QString::fromStdString(logic_.GetRowField(row, 5)));
    });
    connect(cfapply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cfabort_, &QPushButton::clicked, this, [this] { Abort(); });
    // Debug profiles: every debug window's settings in a ".dbg" file.
    connect(loadbtn_, &QToolButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(GetDebuggerProfilesDir()),
                                         QStringLiteral("Debug Profiles (*.dbg)"));
        // An empty name means the dialog was cancelled. Without a controller nothing is loaded,
        // and OnProfileLoaded is not told of a load either.
        if (file.isEmpty() || !controller_) return;
        controller_->LoadSettingsFrom(file.toStdString());
        if (OnProfileLoaded) OnProfileLoaded(file.toStdString());
    });
    connect(saveprbtn_, &QToolButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(GetDebuggerProfilesDir()),
                                                    QStringLiteral("Debug Profiles (*.dbg)"));
        if (file.isEmpty() || !controller_) return;
        // The check ignores case: "a.DBG" stays as it is, "a" becomes "a.dbg" and "a.txt" becomes
        // "a.txt.dbg".
        if (!file.endsWith(QStringLiteral(".dbg"), Qt::CaseInsensitive)) file += QStringLiteral(".dbg");
        controller_->SaveSettingsTo(file.toStdString());
        if (OnProfileSaved) OnProfileSaved(file.toStdString());
    });
    connect(reloadbut_, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->ReloadTarget();
    });
    connect(configbtn_, &QToolButton::clicked, this, [this] {
        if (OnLaunchConfiguration) OnLaunchConfiguration();
    });
    IniFile ini = SettingsIniFile(iniPath_);
    ini.load();
    // No driver rows are known yet, so the first grid is built from the IDE's own rows and the
    // saved settings.
    logic_.RebuildRows({}, ini);
    ShowRows();
}

// The probe receives the local copy of the candidates and an empty list of names. Both then go on
// to SetDebuggers as the probe left them, with the settings that hold the saved choice.
void TDebugFormConfigure::RefreshDebuggerList(std::vector<std::string> candidates) {
    std::vector<std::string> names;
    ProbeDebuggerLibraries(candidates, names);
    IniFile ini = SettingsIniFile(iniPath_);
    ini.load();
    logic_.SetDebuggers(candidates, names, ini);
    ShowDebuggers();
}

// Without a controller driverRows stays empty and only the IDE's own rows are shown. The list and
// the grid are enabled at the end because both can be used between sessions.
void TDebugFormConfigure::ShowRowsWithoutSession() {
    std::vector<std::string> driverRows;
    if (controller_) controller_->OptionsWithoutSession(driverRows);
    IniFile ini(iniPath_);
    ini.load();
    ReportApply(logic_.RebuildRows(driverRows, ini));
    ShowRows();
    cfdebugger_->setEnabled(true);
    cfparams_->setEnabled(true);
}

// The entries keep the order of DebuggerNames, so the index that the list later hands to Select is
// a position in that same order.
void TDebugFormConfigure::ShowDebuggers() {
    cfdebugger_->clear();
    for (const std::string& name : logic_.DebuggerNames()) cfdebugger_->addItem(QString::fromStdString(name));
    cfdebugger_->setCurrentIndex(logic_.Selected());
}

// Replaces every editor in the grid, so text typed but not yet applied is lost: Apply has to read
// ShownValues first. The filling_ flag makes ItemChanged ignore signals raised during the rebuild.
void TDebugFormConfigure::ShowRows() {
    filling_ = true;
    cfparams_->clearContents();
    cfparams_->setRowCount(static_cast<int>(logic_.Rows().size()));
    for (int i = 0; i < static_cast<int>(logic_.Rows().size()); ++i) {
        const QString name = QString::fromStdString(logic_.GetRowField(i, 1));
        const std::string type = logic_.GetRowField(i, 2);
        const QString value = QString::fromStdString(logic_.GetRowField(i, 4));
        auto* caption = new QTableWidgetItem(name);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cfparams_->setItem(i, 0, caption);
        // This test comes before type[0] is read, so an empty type is never indexed. An R anywhere
        // in the type wins over the first letter: "BR" gives grey text, not a True/False box.
        if (type.find('R') != std::string::npos || type.empty()) {
            auto* item = new QTableWidgetItem(value);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setForeground(Qt::darkGray);
            cfparams_->setItem(i, 1, item);
            continue;
        }
        if (type[0] == 'B' || type[0] == 'L') {
            auto* box = new QComboBox(cfparams_);
            if (type[0] == 'B')
                box->addItems({QStringLiteral("True"), QStringLiteral("False")});
            else
                box->addItems(QString::fromStdString(logic_.GetRowField(i, 3)).split(QLatin1Char(',')));
            // This match ignores case, so a saved "fast" finds the choice "Fast".
            int at = box->findText(value, Qt::MatchFixedString);
            // For B the first letter alone decides: a value starting with a capital T selects
            // True, anything else False, so the index is never -1 here.
            if (type[0] == 'B') at = value.startsWith(QLatin1Char('T')) ? 0 : 1;
            // A value outside the choices is added at the end, so it is shown and handed back
            // unchanged by ShownValues. With the choices "a,b" and the value "c", findText gives
            // -1, the box grows to three entries and index 2 is selected.
            if (at < 0) {
                box->addItem(value);
                at = box->count() - 1;
            }
            box->setCurrentIndex(at);
            // Connected after the selection is set, so showing the stored value does not count as
            // an edit.
            connect(box, &QComboBox::currentIndexChanged, this, [this] { ItemChanged(); });
            cfparams_->setCellWidget(i, 1, box);
        } else {
            auto* edit = new QLineEdit(value, cfparams_);
            // Unlike textChanged, textEdited is raised by the user's typing and not by setText.
            connect(edit, &QLineEdit::textEdited, this, [this] { ItemChanged(); });
            cfparams_->setCellWidget(i, 1, edit);
        }
    }
    filling_ = false;
}

// Gives one value per grid row in row order, so the logic can match them by position. Rows without
// an editor return their stored field 4. This needs the grid and the logic to hold the same rows,
// so ShowRows has to follow each RebuildRows.
std::vector<std::string> TDebugFormConfigure::ShownValues() const {
    std::vector<std::string> values;
    for (int i = 0; i < cfparams_->rowCount(); ++i) {
        QWidget* w = cfparams_->cellWidget(i, 1);
        if (auto* box = qobject_cast<QComboBox*>(w))
            values.push_back(box->currentText().toStdString());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            values.push_back(edit->text().toStdString());
        else
            values.push_back(logic_.GetRowField(i, 4));
    }
    return values;
}

void TDebugFormConfigure::ItemChanged() {
    if (filling_) return;
    cfapply_->setEnabled(true);
    cfabort_->setEnabled(true);
}

// An empty message means there is nothing to report.
void TDebugFormConfigure::ReportApply(const std::string& message) {
    if (!message.empty() && OnMessage) OnMessage(message);
}

// The values are collected first, because ShowRows destroys the editors they come from. The
// closing redraw shows what the logic holds after applying, which need not be the text that was
// typed.
void TDebugFormConfigure::Apply() {
    IniFile ini = SettingsIniFile(iniPath_);
    ini.load();
    const std::string message = logic_.Apply(ShownValues(), ini);
    ReportApply(message);
    // Not saved: the user is told; the grid keeps the values applied for this session.
    SaveSettingsOrTell(ini, OnMessage);
    ShowRows();
    cfapply_->setEnabled(false);
    cfabort_->setEnabled(false);
}

// Drops the edits by building the rows again from the driver's present options and the saved
// settings.
void TDebugFormConfigure::Abort() {
    std::vector<std::string> driverRows;
    if (TDbgProxy* driver = controller_ ? controller_->GetDriverProxy() : nullptr) {
        // If the driver asks to be unloaded, the rebuild still goes on with the rows received so
        // far.
        try {
            driver->GetOptions(driverRows);
        } catch (const TRequestUnloadException&) {}
    } else {
        // Without a library the driver's rows cannot be asked for: they stay as they were shown.
        for (size_t i = ConfigureLogic::IdeRows().size(); i < logic_.Rows().size(); ++i)
            driverRows.push_back(logic_.Rows()[i]);
    }
    IniFile ini = SettingsIniFile(iniPath_);
    ini.load();
    ReportApply(logic_.RebuildRows(driverRows, ini));
    ShowRows();
    cfapply_->setEnabled(false);
    cfabort_->setEnabled(false);
}

// Needed apart from EnableReloadButtons because the two pairs are switched separately.
// SessionEnded turns both pairs off, while SessionStarted turns neither on.
void TDebugFormConfigure::EnableProfileButtons(bool on) {
    loadbtn_->setEnabled(on);
    saveprbtn_->setEnabled(on);
}

void TDebugFormConfigure::EnableReloadButtons(bool on) {
    reloadbut_->setEnabled(on);
    configbtn_->setEnabled(on);
}

// The two buttons are set after the base call, so they end up disabled whatever it did to the
// controls. The base answer is not passed on.
bool TDebugFormConfigure::SessionStarted() {
    TDebugDockForm::SessionStarted();
    cfapply_->setEnabled(false);
    cfabort_->setEnabled(false);
    return true;
}

bool TDebugFormConfigure::SessionEnded() {
    TDebugDockForm::SessionStarted();
    // The debugger and its options can still be changed between sessions, while the profile and
    // reload buttons wait for the caller to enable them again.
    cfdebugger_->setEnabled(true);
    cfparams_->setEnabled(true);
    EnableProfileButtons(false);
    EnableReloadButtons(false);
    cfapply_->setEnabled(false);
    cfabort_->setEnabled(false);
    return true;
}

}  // namespace zul
