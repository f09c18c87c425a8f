/*
 * Lets the user edit the defines in a grid that is itself the working copy, as no GlobalDefines
 * object is kept between calls. toGrid writes a whole set into the cells and defines reads them
 * back; the buttons and the compiler text go through this pair. Settings are read in the
 * constructor and written on OK, so edits not yet stored already count for the compiler text when
 * the box is checked.
 */
#include "GlobalDefinesDialog.h"

#include "FileDialogs.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "TextFileLines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zul {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default off, Enter goes to OK, the button made default, even while another one has
    // the focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The start folder is kept as a function and asked anew for each file dialog, so it can change
// during the dialog's life.
GlobalDefinesDialog::GlobalDefinesDialog(SettingsFile& settings, FileDialogs& dialogs, MessagePresenter& presenter,
                                         FolderQuery startFolder, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      dialogs_(dialogs),
      presenter_(presenter),
      startFolder_(std::move(startFolder)) {
    setObjectName(QStringLiteral("fqevdef"));
    setWindowTitle(QStringLiteral("Global Defines"));

    // The headings are the grid's first row; the nine rows below it hold the defines.
    grid_ = new QTableWidget(GlobalDefines::kRows, 2, this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Identifier"), QStringLiteral("Value")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // Uses the row height set just above, so that line must come first. With a heading of 25 and
    // rows of 20 this gives 25 + 180 + 4 = 209 pixels, enough to show all nine rows without
    // scrolling.
    grid_->setFixedHeight(grid_->horizontalHeader()->sizeHint().height() +
                          GlobalDefines::kRows * grid_->verticalHeader()->defaultSectionSize() + 4);
    grid_->setMinimumWidth(320);

    enabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
    enabled_->setObjectName(QStringLiteral("enablegdefines"));
    auto* note = new QLabel(QStringLiteral("NOTE:  The above defines apply only to compiles done\n"
                                           "within QEV when ENABLED is checked.  \n"
                                           "These defines do NOT apply to MPLAB compiles."),
                            this);

    QPushButton* load = button(this, "BitBtn1", QStringLiteral("Load"));
    QPushButton* save = button(this, "BitBtn2", QStringLiteral("Save"));
    QPushButton* clear = button(this, "BitBtn3", QStringLiteral("Clear"));
    QPushButton* ok = button(this, "BitBtn4", QStringLiteral("OK"));
    ok->setDefault(true);
    connect(load, &QPushButton::clicked, this, &GlobalDefinesDialog::LoadClick);
    connect(save, &QPushButton::clicked, this, &GlobalDefinesDialog::SaveClick);
    connect(clear, &QPushButton::clicked, this, &GlobalDefinesDialog::ClearClick);
    connect(ok, &QPushButton::clicked, this, &GlobalDefinesDialog::OKClick);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {load, save, clear}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(enabled_);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Load fills the rows only, so the Enabled box starts unchecked whatever the settings hold.
    GlobalDefines stored;
    stored.Load(settings_.read());
    toGrid(stored);
}

// Replaces every cell, so rows that are free in the set become blank. The table owns the new items
// and deletes the ones they replace. The Enabled box is not touched, so Load and Clear leave it as
// the user set it.
void GlobalDefinesDialog::toGrid(const GlobalDefines& defines) {
    for (int row = 0; row < GlobalDefines::kRows; ++row) {
        const DefineRow& d = defines.rows[size_t(row)];
        grid_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(d.identifier)));
        grid_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(d.value)));
    }
}

// A cell without an item gives null and is read as empty text. Names are taken as typed and tidied
// later by GlobalDefines, so the grid can show "my var" while the compiler gets "myvar".
GlobalDefines GlobalDefinesDialog::defines() const {
    GlobalDefines d;
    d.enabled = enabled_->isChecked();
    for (int row = 0; row < GlobalDefines::kRows; ++row) {
        const QTableWidgetItem* identifier = grid_->item(row, 0);
        const QTableWidgetItem* value = grid_->item(row, 1);
        d.rows[size_t(row)] = {identifier ? identifier->text().toStdString() : std::string(),
                               value ? value->text().toStdString() : std::string()};
    }
    return d;
}

std::string GlobalDefinesDialog::GetGlobalDefines() const { return defines().GetGlobalDefines(); }

void GlobalDefinesDialog::ClearClick() { toGrid(GlobalDefines()); }

// The dialog closes even when the write fails and is reported; the edits remain in the grid.
void GlobalDefinesDialog::OKClick() {
    const GlobalDefines d = defines();
    std::string error;
    if (!settings_.update([&](IniFile& ini) { d.Save(ini); }, &error)) ShowErrorMessage(presenter_, error);
    accept();
}

// Writes the used rows only, so an empty grid gives an empty file. The Enabled state is not part
// of it.
void GlobalDefinesDialog::SaveClick() {
    const auto path = dialogs_.askSaveFile("Global defines|*.def", 1, startFolder_(), {});
    if (!path) return;
    std::string text;
    for (const std::string& line : defines().DefFileLines()) text += line + "\n";
    std::string error;
    if (!writeFileAtomically(*path, text, &error)) ShowErrorMessage(presenter_, "Cannot write " + *path + ": " + error);
}

void GlobalDefinesDialog::LoadClick() {
    const auto choice = dialogs_.askOpenFile("Global Defines|*.def", 1, startFolder_());
    if (!choice) return;
    std::string error;
    const auto lines = ReadTextFileLines(choice->path, &error);
    // Leaving here keeps the grid as it was when the file cannot be read.
    if (!lines) {
        ShowErrorMessage(presenter_, error);
        return;
    }
    // Filled apart from the grid and then shown as a whole: a file with two defines leaves the
    // other seven rows empty.
    GlobalDefines loaded;
    loaded.LoadDefFile(*lines);
    toGrid(loaded);
}

}  // namespace zul
