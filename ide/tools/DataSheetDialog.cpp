/*
 * Lets the user pick a part's data sheet or another PDF from a folder and hands the file to the
 * URL opener. The text of path_ is the shared state: each edit refills the list of other PDFs, and
 * both View handlers read the folder from it. Each handler stores a changed folder, closes the
 * dialog and then looks for the file, so later messages appear after the dialog has closed.
 */
#include "DataSheetDialog.h"

#include "DataSheets.h"
#include "DeviceDatabase.h"
#include "IniFile.h"
#include "Messages.h"
#include "SettingsFile.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace zul {

DataSheetDialog::DataSheetDialog(const DataSheetEnvironment& environment, const std::string& projectFile,
                                 QWidget* parent)
    : QDialog(parent), env_(environment) {
    setObjectName(QStringLiteral("fqevpdf"));
    setWindowTitle(QStringLiteral("View Data Sheet"));
    auto* layout = new QGridLayout(this);
    target_ = new QComboBox(this);
    target_->setObjectName(QStringLiteral("target"));
    viewPart_ = new QPushButton(QStringLiteral("View"), this);
    viewPart_->setObjectName(QStringLiteral("BitBtn1"));
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("path"));
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("Button1"));
    otherList_ = new QListWidget(this);
    otherList_->setObjectName(QStringLiteral("otherlist"));
    viewOther_ = new QPushButton(QStringLiteral("View"), this);
    viewOther_->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(new QLabel(QStringLiteral("Microchip Device:"), this), 0, 0);
    layout->addWidget(target_, 0, 1);
    layout->addWidget(viewPart_, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Dir:"), this), 1, 0);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Other PDFs"), this), 2, 0, Qt::AlignTop);
    layout->addWidget(otherList_, 2, 1);
    layout->addWidget(viewOther_, 2, 2, Qt::AlignTop);
    layout->setColumnStretch(1, 1);

    // Kept as read, so that storeFolder can tell whether the user changed the folder.
    remembered_ = DataSheetFolder(env_.settings->read(), env_.installDir);
    path_->setText(QString::fromStdString(remembered_));
    // A database error is shown but does not stop the dialog: the part list may stay empty, and
    // the other PDFs can still be viewed.
    try {
        DeviceDatabase database(env_.deviceDatabase);
        const DataSheetParts parts = DataSheetPartList(database, env_.withSx, DataSheetProcessor(projectFile));
        for (const std::string& name : parts.names) target_->addItem(QString::fromStdString(name));
        if (!parts.names.empty()) target_->setCurrentIndex(int(parts.selected));
    } catch (const DeviceDatabaseError& error) {
        ShowErrorMessage(*env_.presenter, error.what());
    }
    // Called directly because the path was set before textChanged was connected.
    fillOtherList();

    connect(path_, &QLineEdit::textChanged, this, &DataSheetDialog::fillOtherList);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Select a Folder"), path_->text());
        // An empty result means the user cancelled. Setting the text fires textChanged, which
        // refills the list for the new folder.
        if (!folder.isEmpty()) path_->setText(folder + QLatin1Char('/'));
    });
    connect(viewPart_, &QPushButton::clicked, this, &DataSheetDialog::ViewPartClick);
    connect(viewOther_, &QPushButton::clicked, this, &DataSheetDialog::ViewOtherClick);
}

// Runs at each change of the path, so also for half-typed folders. The first entry is selected so
// that View has a current item whenever the list is not empty.
void DataSheetDialog::fillOtherList() {
    otherList_->clear();
    for (const std::string& name : OtherPdfNames(WithFolderEnd(path_->text().toStdString())))
        otherList_->addItem(QString::fromStdString(name));
    if (otherList_->count() > 0) otherList_->setCurrentRow(0);
}

// Compares the plain text, so even a removed final slash counts as a change. A failed write is
// reported, and the caller still goes on to open the file.
void DataSheetDialog::storeFolder() {
    const std::string folder = path_->text().toStdString();
    if (folder == remembered_) return;
    std::string error;
    if (!env_.settings->update([&](IniFile& settings) { WriteDataSheetFolder(settings, folder); }, &error))
        ShowErrorMessage(*env_.presenter, error);
}

void DataSheetDialog::ViewPartClick() {
    storeFolder();
    // Closing only hides the dialog and sets its result. The object lives on until exec returns,
    // which is after this handler ends, so the widgets can still be read below.
    accept();
    // With no part selected, as when the database could not be read, the click only stores the
    // folder and closes.
    if (target_->currentIndex() < 0) return;
    std::string file;
    try {
        DeviceDatabase database(env_.deviceDatabase);
        file = PartDataSheetPath(database, path_->text().toStdString(), target_->currentText().toStdString());
    } catch (const DeviceDatabaseError& error) {
        ShowErrorMessage(*env_.presenter, error.what());
        return;
    }
    if (file.empty()) {
        ShowErrorMessage(*env_.presenter,
                         "The device database names no data sheet for " + target_->currentText().toStdString());
        return;
    }
    // Retry tests the same path again, so a file put in place meanwhile is found. Any other answer
    // ends without opening anything.
    while (!QFileInfo(QString::fromStdString(file)).isFile())
        if (env_.presenter->show("Not Found: " + file, "", MessageKind::Warning, ButtonSet::RetryCancel) !=
            MessageAnswer::Retry)
            return;
    open(file);
}

void DataSheetDialog::ViewOtherClick() {
    storeFolder();
    // The result differs from that of ViewPartClick, where accept gives 1.
    done(6);
    if (QListWidgetItem* item = otherList_->currentItem())
        open(OtherPdfPath(path_->text().toStdString(), item->text().toStdString()));
    else
        ShowErrorMessage(*env_.presenter, "There is no other PDF file in " + path_->text().toStdString());
}

// A file gone since the list was made, or no program to show it, is said in an error box.
void DataSheetDialog::open(const std::string& path) {
    // fromLocalFile treats the whole string as a path, so a "#" in a file name is not taken for
    // the start of a URL fragment.
    OpenOrSay(env_.openDocument, *env_.presenter, QUrl::fromLocalFile(QString::fromStdString(path)));
}

void ShowDataSheetDialog(QWidget* parent, const DataSheetEnvironment& environment, const std::string& projectFile) {
    // The dialog lives on the stack, so it is destroyed with its widgets once the modal loop has
    // ended.
    DataSheetDialog dialog(environment, projectFile, parent);
    dialog.exec();
}

}  // namespace zul
