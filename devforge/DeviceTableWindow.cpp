/*
 * Shows the record names of one list mode and turns clicks into commands of the DeviceTableEditor
 * it is given. The checked radio button is the only place the mode is kept, and each command reads
 * it afresh along with the current item's text. The editor does the file work and the asking; the
 * window then adjusts the one item concerned instead of reading the list again.
 */
#include "DeviceTableWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zul {

DeviceTableWindow::DeviceTableWindow(DeviceTableEditor& editor, std::function<void()> showSelectionTool,
                                     ListMode startMode, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    setWindowTitle(QStringLiteral("Device Table Editor"));
    list_ = new QListWidget(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, &DeviceTableWindow::EditSelected);

    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    select_ = new QPushButton(QStringLiteral("Select"), this);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    // Otherwise Enter in a QDialog could press one of these buttons, Delete among them.
    for (QPushButton* b : {edit_, delete_, copy_, select_, close_}) b->setAutoDefault(false);
    connect(edit_, &QPushButton::clicked, this, &DeviceTableWindow::EditSelected);
    connect(delete_, &QPushButton::clicked, this, &DeviceTableWindow::DeleteSelected);
    connect(copy_, &QPushButton::clicked, this, &DeviceTableWindow::CopySelected);
    // Captures a copy, since the constructor's parameter is gone by the time of a click.
    connect(select_, &QPushButton::clicked, this, [showSelectionTool] { showSelectionTool(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* modeGroup = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    modes_ = new QButtonGroup(this);
    const char* const captions[] = {"PIC Parts", "ICD Styles", "Memory"};
    // The button's id is the ListMode value, so the captions must stay in the order of the
    // enumeration.
    for (int k = 0; k < 3; ++k) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[k]), modeGroup);
        modes_->addButton(button, k);
        modeLayout->addWidget(button);
    }
    // Must precede LoadList below, which asks the group for the mode.
    modes_->button(int(startMode))->setChecked(true);
    connect(modes_, &QButtonGroup::idClicked, this, &DeviceTableWindow::LoadList);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {edit_, delete_, copy_, select_}) buttons->addWidget(b);
    buttons->addWidget(modeGroup);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* whole = new QHBoxLayout(this);
    whole->addWidget(list_, 1);
    whole->addLayout(buttons);
    resize(360, 420);
    LoadList();
}

// checkedId() is -1 when no button is checked; that counts as 0, the parts list.
ListMode DeviceTableWindow::mode() const { return static_cast<ListMode>(std::max(0, modes_->checkedId())); }

QRadioButton* DeviceTableWindow::modeButton(ListMode mode) const {
    return static_cast<QRadioButton*>(modes_->button(int(mode)));
}

void DeviceTableWindow::SetMode(ListMode mode) {
    modes_->button(int(mode))->setChecked(true);
    // Needed here because idClicked is sent for the user's clicks, not for setChecked.
    LoadList();
}

void DeviceTableWindow::LoadList() {
    list_->clear();
    for (const std::string& item : editor_.List(mode())) list_->addItem(QString::fromStdString(item));
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void DeviceTableWindow::EditSelected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    // The list stays where it was: the same item selected, the same items in view.
    const int row = list_->currentRow();
    const int scrolled = list_->verticalScrollBar()->value();
    // The dialog may have renamed the record, so the item takes the name that comes back. The item
    // pointer is held while the dialog runs; the list must not be reloaded in that time.
    item->setText(QString::fromStdString(editor_.Edit(mode(), item->text().toStdString())));
    list_->setCurrentRow(row);
    list_->verticalScrollBar()->setValue(scrolled);
}

void DeviceTableWindow::DeleteSelected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    // Deleting a QListWidgetItem also takes it out of its list. After a "No" or a failure the item
    // stays.
    if (editor_.Delete(mode(), item->text().toStdString())) delete item;
}

void DeviceTableWindow::CopySelected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    if (const std::optional<std::string> added = editor_.Copy(mode(), item->text().toStdString())) {
        // The copy goes to the end of the list and becomes the current item; a reload shows it at
        // its place in the file.
        list_->addItem(QString::fromStdString(*added));
        list_->setCurrentRow(list_->count() - 1);
    }
}

}  // namespace zul
