/*
 * Builds a three-page dialog once and refills it from a report. The constructor creates the
 * widgets and fixes the tab order; Fill replaces the contents, hides pages without rows and picks
 * the page to open; ShowResults fills first and then blocks until the dialog is closed. A window
 * can be filled again, since the lists are cleared and the memo texts replaced each time.
 */
#include "VerificationWindow.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zul {

namespace {

QTreeWidget* MemoryList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(4);
    list->setHeaderLabels({"Address", "Actual", "Expected", ""});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    return list;
}

void FillMemory(QTreeWidget* list, const std::vector<VerificationRow>& rows) {
    list->clear();
    for (const VerificationRow& r : rows) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(r.address));
        item->setText(1, QString::fromStdString(r.actual));
        item->setText(2, QString::fromStdString(r.expected));
        item->setText(3, QString::fromStdString(r.note));
        // Fits the last column to the note in the list's font plus 20 pixels. The width is
        // measured from the item's own text, so that must be set first; a row without a note
        // leaves the column as it is.
        if (!r.note.empty()) list->setColumnWidth(3, QFontMetrics(list->font()).horizontalAdvance(item->text(3)) + 20);
    }
}

}  // namespace

VerificationWindow::VerificationWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Verification Results");
    resize(460, 380);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    // The pages start without a parent; addTab hands them to the tab widget, a child of the
    // dialog, so they're deleted with it.
    programPage_ = new QWidget;
    program_ = MemoryList(programPage_);
    (new QVBoxLayout(programPage_))->addWidget(program_);
    dataPage_ = new QWidget;
    data_ = MemoryList(dataPage_);
    (new QVBoxLayout(dataPage_))->addWidget(data_);
    configurationPage_ = new QWidget;
    auto* grid = new QGridLayout(configurationPage_);
    actual_ = new QPlainTextEdit(configurationPage_);
    expected_ = new QPlainTextEdit(configurationPage_);
    for (QPlainTextEdit* memo : {actual_, expected_}) {
        memo->setReadOnly(true);
        memo->setMaximumHeight(60);
    }
    fuses_ = new QTreeWidget(configurationPage_);
    fuses_->setColumnCount(2);
    fuses_->setHeaderLabels({"Actual", "Expected"});
    fuses_->setRootIsDecorated(false);
    grid->addWidget(new QLabel("Actual Data (Hex)"), 0, 0);
    grid->addWidget(new QLabel("Expected Data (Hex)"), 0, 1);
    grid->addWidget(actual_, 1, 0);
    grid->addWidget(expected_, 1, 1);
    grid->addWidget(fuses_, 2, 0, 1, 2);
    // The order of these calls fixes the indexes 0, 1 and 2 that Fill uses.
    pages_->addTab(programPage_, "Program Memory");
    pages_->addTab(dataPage_, "Data EEPROM");
    pages_->addTab(configurationPage_, "Configuration");
    layout->addWidget(pages_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void VerificationWindow::Fill(const VerificationReport& report) {
    FillMemory(program_, report.program);
    FillMemory(data_, report.data);
    actual_->setPlainText(QString::fromStdString(report.actualMemo));
    expected_->setPlainText(QString::fromStdString(report.expectedMemo));
    fuses_->clear();
    for (const FusePair& f : report.fuses) {
        auto* item = new QTreeWidgetItem(fuses_);
        item->setText(0, QString::fromStdString(f.actual));
        // A fuse without an expected value leaves the second cell empty and keeps the default
        // colour.
        if (f.hasExpected) {
            item->setText(1, QString::fromStdString(f.expected));
            item->setForeground(0, f.Mismatch() ? QColor(Qt::red) : fuses_->palette().color(QPalette::Text));
        }
    }
    // Hiding the current tab makes Qt move to another one, so the page is chosen after visibility
    // is set. The configuration tab depends on the fuse rows alone: memo text without fuses stays
    // hidden.
    pages_->setTabVisible(0, !report.program.empty());
    pages_->setTabVisible(1, !report.data.empty());
    pages_->setTabVisible(2, !report.fuses.empty());
    pages_->setCurrentIndex(report.page == VerificationReport::ProgramPage ? 0
                            : report.page == VerificationReport::DataPage  ? 1
                                                                           : 2);
}

void VerificationWindow::ShowResults(const VerificationReport& report) {
    Fill(report);
    exec();
}

}  // namespace zul
