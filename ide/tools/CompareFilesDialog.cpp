/*
 * Builds the file comparison dialog and runs the comparison when Compare is clicked. The
 * constructor creates the widgets and wires their signals; CompareClick reads them into
 * CompareOptions, calls CompareFiles and waits for it to return. The caller learns the outcome
 * from the dialog's result code, while output_ only names the path. A click closes the dialog in
 * each case, after a message if there is an error to tell.
 */
#include "CompareFilesDialog.h"

#include "FileCompare.h"
#include "Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zul {

namespace {

QCheckBox* checkBox(const char* caption, const char* name, QWidget* parent, QLayout* layout) {
    auto* box = new QCheckBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

}  // namespace

CompareFilesDialog::CompareFilesDialog(MessagePresenter& presenter, QString outputFolder, QWidget* parent)
    : QDialog(parent), presenter_(presenter), outputFolder_(std::move(outputFolder)) {
    setObjectName(QStringLiteral("fqevfcd"));
    setWindowTitle(QStringLiteral("Compare Files"));
    auto* layout = new QGridLayout(this);
    // Builds one file row and returns its edit field. It captures by reference, which is sound
    // because it is called only while the constructor runs.
    const auto fileRow = [&](int row, const char* caption, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setFixedWidth(32);
        layout->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        layout->addWidget(edit, row, 1, 1, 2);
        layout->addWidget(browse, row, 3);
        // The edit field is captured by value: the click comes after fileRow has returned, when
        // its local variable is gone.
        connect(browse, &QPushButton::clicked, this, [this, edit] {
            const QString name = QFileDialog::getOpenFileName(this, QString(), edit->text());
            // A cancelled file dialog returns an empty string, and the field then keeps its text.
            if (!name.isEmpty()) edit->setText(name);
        });
        return edit;
    };
    file1_ = fileRow(0, "File #1:", "file1");
    file2_ = fileRow(1, "File #2:", "file2");

    auto* type = new QGroupBox(QStringLiteral("File Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    source_ = new QRadioButton(QStringLiteral("Source or Text"), type);
    listing_ = new QRadioButton(QStringLiteral("Listing"), type);
    typeLayout->addWidget(source_);
    typeLayout->addWidget(listing_);
    source_->setChecked(true);
    ignore_ = new QGroupBox(QStringLiteral("Ignore"), this);
    auto* ignoreLayout = new QVBoxLayout(ignore_);
    rom_ = checkBox("ROM addresses", "romcheck", ignore_, ignoreLayout);
    ram_ = checkBox("RAM addresses", "ramcheck", ignore_, ignoreLayout);
    movlb_ = checkBox("MOVLB opcode", "IgnoreMOVLB", ignore_, ignoreLayout);
    // Matches the source type checked above. The toggled signal connected below reports changes
    // only, so the starting state has to be set here.
    ignore_->setVisible(false);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    case_ = checkBox("Ignore case", "IgnoreCase", options, optionsLayout);
    case_->setChecked(true);
    layout->addWidget(type, 2, 0, 1, 2);
    layout->addWidget(ignore_, 2, 2, 2, 2, Qt::AlignTop);
    layout->addWidget(options, 3, 0, 1, 2);
    compare_ = new QPushButton(QStringLiteral("Compare"), this);
    compare_->setDefault(true);
    layout->addWidget(compare_, 4, 3);
    layout->setColumnStretch(1, 1);
    // The grid gives a hidden group no space, so this width holds room for the Ignore choices
    // while they are hidden.
    layout->setColumnMinimumWidth(2, 140);

    // The Ignore choices keep their state, and apply, when the type goes back to source.
    connect(listing_, &QRadioButton::toggled, ignore_, &QWidget::setVisible);
    connect(compare_, &QPushButton::clicked, this, &CompareFilesDialog::CompareClick);
}

void CompareFilesDialog::CompareClick() {
    const QFileInfo one(file1_->text()), two(file2_->text());
    // An empty field or a folder fails this test as well. The return comes before output_ is set,
    // so it keeps its earlier value.
    if (!one.isFile() || !two.isFile()) {
        presenter_.show("File not found", "", MessageKind::Error, ButtonSet::Ok);
        reject();
        return;
    }
    // Set before the comparison runs, so it names the path even when nothing gets written.
    output_ = outputFolder_ + QStringLiteral("/compare.$$$");
    CompareOptions options;
    options.ignoreCase = case_->isChecked();
    options.ignoreMovlb = movlb_->isChecked();
    options.ramAddresses = ram_->isChecked();
    options.romAddresses = rom_->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CompareResult result =
        CompareFiles(file1_->text().toStdString(), file2_->text().toStdString(), output_.toStdString(), options);
    // Each override cursor needs its own restore. Doing it before the message keeps the wait
    // cursor off the error box.
    QApplication::restoreOverrideCursor();
    if (!result.error.empty()) presenter_.show(result.error, "", MessageKind::Error, ButtonSet::Ok);
    // Only a comparison that wrote its output is one to show: an older "compare.$$$" is not its result.
    if (result.written)
        accept();
    else
        reject();
}

}  // namespace zul
