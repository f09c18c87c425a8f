/*
 * Builds two modal dialogs in code and the functions that run the first of them. The include
 * dialog keeps its entries in the list widget: setList splits the text into rows, the buttons
 * change the rows, and list() joins them again. EditIncludeDirList copies the result out only
 * after Save, and EditProjectIncludeDirs wraps it with reading and writing a project file. The
 * manual project dialog calls the same function for its own include list and leaves its fields for
 * the caller to read after Create.
 */
#include "ProjectDialogs.h"

#include "ProjectFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace zul {

namespace {

// Auto-default is off because push buttons in a QDialog have it on otherwise, and Enter in a line
// edit could then press Move Up or the browse button.
QPushButton* button(const QString& caption, QWidget* parent, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The dialog's closing buttons: `caption` accepts, Cancel rejects.
QDialogButtonBox* acceptOrCancel(QDialog* dialog, const QString& caption, const char* name) {
    // The box and its buttons belong to the dialog through their Qt parent, so nothing here needs
    // deleting.
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(caption, QDialogButtonBox::AcceptRole)->setObjectName(QLatin1String(name));
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

IncludeFilesDialog::IncludeFilesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fqevinc"));
    setWindowTitle(QStringLiteral("Include Files"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Include File Search Order:"), this), 0, 0, 1, 3);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list"));
    // The list covers rows 1 to 5 and two columns, which leaves column 2 free for the buttons
    // beside it.
    grid->addWidget(list_, 1, 0, 5, 2);
    QPushButton* up = button(QStringLiteral("Move Up"), this, "upbut");
    QPushButton* down = button(QStringLiteral("Move Dn"), this, "dnbut");
    QPushButton* remove = button(QStringLiteral("Delete"), this, "delbut");
    grid->addWidget(up, 1, 2);
    grid->addWidget(down, 2, 2);
    grid->addWidget(remove, 3, 2);
    newname_ = new QLineEdit(this);
    newname_->setObjectName(QStringLiteral("newname"));
    grid->addWidget(newname_, 6, 0);
    QPushButton* browse = button(QStringLiteral("..."), this, "dirbut");
    grid->addWidget(browse, 6, 1);
    QPushButton* add = button(QStringLiteral("Add"), this, "addbut");
    grid->addWidget(add, 6, 2);
    cbox_ = new QCheckBox(this);
    cbox_->setObjectName(QStringLiteral("cbox"));
    grid->addWidget(cbox_, 7, 0, 1, 3);
    grid->addWidget(acceptOrCancel(this, QStringLiteral("Save"), "savebut"), 8, 0, 1, 3);
    connect(up, &QPushButton::clicked, this, &IncludeFilesDialog::MoveUp);
    connect(down, &QPushButton::clicked, this, &IncludeFilesDialog::MoveDown);
    connect(remove, &QPushButton::clicked, this, &IncludeFilesDialog::Delete);
    connect(add, &QPushButton::clicked, this, &IncludeFilesDialog::Add);
    // The chosen folder only goes into the edit field; it joins the list when Add is pressed. An
    // empty name means the folder dialog was cancelled and keeps the typed text.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder"));
        if (!folder.isEmpty()) newname_->setText(folder);
    });
}

void IncludeFilesDialog::setList(const std::string& list) {
    list_->clear();
    for (const std::string& entry : SplitIncludeEntries(list)) list_->addItem(QString::fromStdString(entry));
}

// The order of the rows is the search order, so it is kept as it stands when the entries are
// joined.
std::string IncludeFilesDialog::list() const {
    std::vector<std::string> entries;
    for (int i = 0; i < list_->count(); ++i) entries.push_back(list_->item(i)->text().toStdString());
    return JoinIncludeEntries(entries);
}

void IncludeFilesDialog::MoveUp() {
    const int row = list_->currentRow();
    if (row <= 0) return;
    // The item is taken out before it is put back, so the rows below it close up first. With A, B,
    // C and row 2 current, taking C leaves A, B, and inserting at 1 gives A, C, B.
    list_->insertItem(row - 1, list_->takeItem(row));
    // The moved entry stays current, so pressing the button again moves it one step further.
    list_->setCurrentRow(row - 1);
}

void IncludeFilesDialog::MoveDown() {
    const int row = list_->currentRow();
    if (row < 0 || row >= list_->count() - 1) return;
    // After the item is taken out, its old neighbour sits at row, so row + 1 is the place just
    // behind it: A, B, C with row 0 current becomes B, A, C.
    list_->insertItem(row + 1, list_->takeItem(row));
    list_->setCurrentRow(row + 1);
}

void IncludeFilesDialog::Delete() {
    // takeItem hands the item over to the caller, so it has to be deleted here. With no current
    // row nothing happens.
    if (const int row = list_->currentRow(); row >= 0) delete list_->takeItem(row);
}

void IncludeFilesDialog::Add() {
    // Appends at the end, the last place in the search order, without looking for duplicates; an
    // empty field adds nothing.
    if (!newname_->text().isEmpty()) list_->addItem(newname_->text());
}

// The caller's list and flag are written only after Save, so callers may pass live settings by
// reference and rely on Cancel leaving them alone.
bool EditIncludeDirList(std::string& list, const QString& caption, bool& flag, QWidget* parent) {
    IncludeFilesDialog dialog(parent);
    dialog.checkBox()->setText(caption);
    dialog.checkBox()->setChecked(flag);
    dialog.newName()->clear();
    dialog.setList(list);
    if (dialog.exec() != QDialog::Accepted) return false;
    flag = dialog.checkBox()->isChecked();
    list = dialog.list();
    return true;
}

std::string EditProjectIncludeDirs(const std::string& projectFile, const QString& caption, bool& flag, QWidget* parent,
                                   std::string* errorText) {
    std::string list = ReadProjectIncludeList(projectFile);
    // The list is returned even when writing it fails; errorText is the only sign of that, so the
    // caller has to look at it.
    if (EditIncludeDirList(list, caption, flag, parent)) WriteProjectIncludeList(projectFile, list, errorText);
    return list;
}

ManualProjectDialog::ManualProjectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fqevmnew"));
    setWindowTitle(QStringLiteral("Manual Project Create"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Main File:"), this), 0, 0);
    mainFile_ = new QLineEdit(this);
    mainFile_->setObjectName(QStringLiteral("mainfile"));
    mainFile_->setMinimumWidth(260);
    grid->addWidget(mainFile_, 0, 1);
    QPushButton* browse = button(QStringLiteral("..."), this, "browsebut");
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Target Device:"), this), 1, 0);
    device_ = new QComboBox(this);
    device_->setObjectName(QStringLiteral("device"));
    grid->addWidget(device_, 1, 1);
    QPushButton* includes = button(QStringLiteral("Review/Edit Include File Dirs"), this, "incbut");
    grid->addWidget(includes, 2, 0, 1, 3);
    grid->addWidget(acceptOrCancel(this, QStringLiteral("Create"), "createbut"), 3, 0, 1, 3);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("C Files (*.c);;All Files (*)"));
        if (!file.isEmpty()) mainFile_->setText(file);
    });
    connect(includes, &QPushButton::clicked, this, [this] {
        // Starts unticked at each press. Cancel leaves both includeList and makeDefault as they
        // were.
        bool flag = false;
        if (EditIncludeDirList(includeList, QStringLiteral("Make this list the default for new projects"), flag,
                               this) &&
            flag)
            makeDefault = true;
    });
}

void ManualProjectDialog::setParts(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) device_->addItem(QString::fromStdString(part));
    // findText gives -1 when the part is missing; the box then shows no choice and its current
    // text is empty, instead of the first part that addItem had selected.
    device_->setCurrentIndex(device_->findText(QStringLiteral("PIC16C74"), Qt::MatchExactly));
}

bool ManualProjectDialog::hasParts() const { return device_->count() > 0; }

}  // namespace zul
