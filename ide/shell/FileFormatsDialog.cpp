/*
 * Builds both tabs in code and keeps formats_ and the controls in step. A user's change goes
 * through fromControls into formats_, and a load from the settings goes through toControls to the
 * controls, with updating_ set so that the signals this raises are ignored. The error format and
 * its two check boxes go through erroroptionchange, which applies their rule and shows the
 * outcome. The association rows stand apart: they are filled on show and compared with associated_
 * on OK.
 */
#include "FileFormatsDialog.h"

#include "FileAssociations.h"
#include "Messages.h"
#include "SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zul {

namespace {

// The object name is the key by which combo() finds the box. Items are added in array order, so a
// box's current index is the very number FileFormats stores.
template <size_t N>
QComboBox* comboOf(QWidget* parent, const char* name, const std::array<const char*, N>& choices) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const char* choice : choices) box->addItem(QString::fromLatin1(choice));
    return box;
}

QCheckBox* checkOf(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

FileFormatsDialog::FileFormatsDialog(SettingsFile& settings, FileAssociations* associations,
                                     MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent), settings_(settings), associations_(associations), presenter_(presenter) {
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(QStringLiteral("File Formats"));
    tabs_ = new QTabWidget(this);

    auto* compiler = new QWidget;
    auto* otherFiles = new QGroupBox(QStringLiteral("Other Files"), compiler);
    keepScratch_ = checkOf(otherFiles, "keepscratch", "Scrach files");
    keepTre_ = checkOf(otherFiles, "keeptre", "Call tree file");
    keepSta_ = checkOf(otherFiles, "keepsta", "Statistics file");
    auto* otherLayout = new QVBoxLayout(otherFiles);
    for (QCheckBox* box : {keepScratch_, keepTre_, keepSta_}) otherLayout->addWidget(box);

    debug_ = comboOf(compiler, "debug_format", FileFormats::kDebugChoices);
    list_format_ = comboOf(compiler, "list_format", FileFormats::kListChoices);
    object_ = comboOf(compiler, "object_format", FileFormats::kObjectChoices);
    error_ = comboOf(compiler, "error_format", FileFormats::kErrorChoices);
    errorsAll_ = checkOf(compiler, "errors_all", "Show All errors");
    warningsAll_ = checkOf(compiler, "warnings_all", "Show Warnings");
    auto* formatsForm = new QFormLayout;
    formatsForm->addRow(QStringLiteral("Debug File"), debug_);
    formatsForm->addRow(QStringLiteral("List File"), list_format_);
    formatsForm->addRow(QStringLiteral("Object File"), object_);
    formatsForm->addRow(QStringLiteral("Error File"), error_);
    formatsForm->addRow(QString(), errorsAll_);
    formatsForm->addRow(QString(), warningsAll_);

    auto* windowUp = new QGroupBox(QStringLiteral("Compile Window Up"), compiler);
    noErrors_ = comboOf(windowUp, "noerrors", FileFormats::kNoErrorsChoices);
    onError_ = comboOf(windowUp, "onerror", FileFormats::kOnErrorChoices);
    auto* upForm = new QFormLayout(windowUp);
    upForm->addRow(QStringLiteral("No Errors:"), noErrors_);
    upForm->addRow(QStringLiteral("On Error:"), onError_);

    auto* left = new QVBoxLayout;
    left->addWidget(otherFiles);
    left->addWidget(windowUp);
    left->addStretch();
    auto* compilerLayout = new QHBoxLayout(compiler);
    compilerLayout->addLayout(left);
    compilerLayout->addLayout(formatsForm);
    // addTab takes over the page, which was created without a parent.
    tabs_->addTab(compiler, QStringLiteral("Compiler"));

    auto* system = new QWidget;
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->addWidget(new QLabel(QStringLiteral("Assosiate the follwing file extensions with QEV:"), system));
    list_ = new QListWidget(system);
    list_->setObjectName(QStringLiteral("lstFileFormats"));
    systemLayout->addWidget(list_);
    systemLayout->addWidget(new QLabel(QStringLiteral("NOTE: Modifying these system options will affect all \n"
                                                      "users who log on this computer."),
                                       system));
    tabs_->addTab(system, QStringLiteral("System"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FileFormatsDialog::OKBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileFormatsDialog::CancelBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    // Connected only now because adding the first item to a combo box already emits
    // currentIndexChanged, and fromControls would then read controls that do not exist yet.
    for (QComboBox* box : {debug_, list_format_, object_, noErrors_, onError_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { fromControls(); });
    for (QCheckBox* box : {keepScratch_, keepTre_, keepSta_})
        connect(box, &QCheckBox::toggled, this, [this] { fromControls(); });
    // These three need erroroptionchange instead of fromControls, since a change in one of them
    // can check, clear or disable the others.
    connect(error_, &QComboBox::currentIndexChanged, this, &FileFormatsDialog::erroroptionchange);
    for (QCheckBox* box : {errorsAll_, warningsAll_})
        connect(box, &QCheckBox::toggled, this, &FileFormatsDialog::erroroptionchange);
    // Comes last, as toControls needs all the controls in place.
    load();
}

// Searches the whole tree of child widgets; a name that belongs to no combo box gives null. The
// same holds for check() and its check boxes.
QComboBox* FileFormatsDialog::combo(const char* name) const { return findChild<QComboBox*>(QLatin1String(name)); }

QCheckBox* FileFormatsDialog::check(const char* name) const { return findChild<QCheckBox*>(QLatin1String(name)); }

// FileFormats::Load assigns every field, so no unsaved choice survives this.
void FileFormatsDialog::load() {
    formats_.Load(settings_.read());
    toControls();
}

void FileFormatsDialog::toControls() {
    // Without the flag the first setter that changes a control would emit its signal, and
    // fromControls would copy the old state of the remaining controls over values in formats_ that
    // have not been shown yet.
    updating_ = true;
    keepScratch_->setChecked(formats_.keepScratch);
    keepTre_->setChecked(formats_.keepTre);
    keepSta_->setChecked(formats_.keepSta);
    debug_->setCurrentIndex(formats_.debugFormat);
    list_format_->setCurrentIndex(formats_.listFormat);
    object_->setCurrentIndex(formats_.objectFormat);
    error_->setCurrentIndex(formats_.errorFormat);
    errorsAll_->setChecked(formats_.errorsAll);
    warningsAll_->setChecked(formats_.warningsAll);
    errorsAll_->setEnabled(formats_.errorChecksEnabled());
    warningsAll_->setEnabled(formats_.errorChecksEnabled());
    noErrors_->setCurrentIndex(formats_.noErrors);
    onError_->setCurrentIndex(formats_.onError);
    updating_ = false;
}

// Copies all the controls whichever one changed, so it must not run while they are only partly
// filled.
void FileFormatsDialog::fromControls() {
    if (updating_) return;
    formats_.keepScratch = keepScratch_->isChecked();
    formats_.keepTre = keepTre_->isChecked();
    formats_.keepSta = keepSta_->isChecked();
    formats_.debugFormat = debug_->currentIndex();
    formats_.listFormat = list_format_->currentIndex();
    formats_.objectFormat = object_->currentIndex();
    formats_.errorFormat = error_->currentIndex();
    formats_.errorsAll = errorsAll_->isChecked();
    formats_.warningsAll = warningsAll_->isChecked();
    formats_.noErrors = noErrors_->currentIndex();
    formats_.onError = onError_->currentIndex();
}

void FileFormatsDialog::erroroptionchange() {
    // toControls below toggles the very controls that are connected to this slot; the guard keeps
    // those signals from applying the rule to a half-updated dialog.
    if (updating_) return;
    fromControls();
    // Going from "Standard" to "Multi-Lines", both flags arrive here as false, the rule sets both,
    // and toControls then checks and enables the two boxes. Going back clears and disables them.
    formats_.ErrorOptionChange();
    toControls();
}

void FileFormatsDialog::showEvent(QShowEvent* event) {
    // The rows are read anew on show, so the comparison on OK starts from what the user was shown.
    fillAssociations();
    QDialog::showEvent(event);
}

void FileFormatsDialog::fillAssociations() {
    list_->clear();
    // Either way there is one bool for each table row, which the indexing below relies on. Without
    // an associations object the rows still appear, but unchecked and disabled.
    associated_ = associations_ ? associations_->States() : std::vector<bool>(g_QevFiles.size(), false);
    for (size_t i = 0; i < g_QevFiles.size(); ++i) {
        // Passing the list as parent also appends the item to it, so item i is table row i.
        auto* item = new QListWidgetItem(QString::fromStdString(FileAssociations::RowText(g_QevFiles[i])), list_);
        item->setFlags(associations_ ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::NoItemFlags);
        item->setCheckState(associated_[i] ? Qt::Checked : Qt::Unchecked);
    }
}

void FileFormatsDialog::OKBtnClick() {
    fromControls();
    std::string error;
    // A failed write is reported but does not stop OK: the rows are still applied, the dialog
    // closes, and formats_ keeps the choices for the next compile.
    if (!settings_.update([this](IniFile& ini) { formats_.Save(ini); }, &error)) ShowErrorMessage(presenter_, error);
    // Save is const and only reads this flag, so it is cleared here; a later OK then does not
    // write "forcecoff" again.
    formats_.forceCoffRead = false;
    // Apply pairs the two vectors by index, so their lengths must agree. If the dialog was never
    // shown both are empty, and Apply finds nothing to change.
    if (associations_ && list_->count() == int(associated_.size())) {
        std::vector<bool> now;
        for (int i = 0; i < list_->count(); ++i) now.push_back(list_->item(i)->checkState() == Qt::Checked);
        if (!associations_->Apply(associated_, now, &error))
            ShowErrorMessage(presenter_, "The file associations could not be changed: " + error);
    }
    accept();
}

void FileFormatsDialog::CancelBtnClick() { reject(); }

void FileFormatsDialog::reject() {
    // Cancel, Escape and the close box all leave the settings as the file has them.
    load();
    // The association rows need no reset here, because the next show fills them from the file
    // again.
    QDialog::reject();
}

}  // namespace zul
