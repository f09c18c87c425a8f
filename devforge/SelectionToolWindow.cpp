/*
 * Builds a dialog of filter controls beside a result table and reruns the selection whenever a
 * control changes. Control changes lead to Refilter, which reads the controls through Filter,
 * opens the database, stores the outcome in result_ and rebuilds the table from it. Table rows and
 * result_.rows share their index, and RecordNameOf and OpenRow depend on that to get from a
 * clicked row to its record. Nothing is filtered while the window is hidden, so showEvent brings
 * the table up to date.
 */
#include "SelectionToolWindow.h"

#include "DeviceDatabase.h"
#include "FormWidgets.h"
#include "NumericEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zul {

namespace {

// The order is fixed: the position here becomes the index in features_, and Filter reads that
// vector by number.
const char* const kFeatureCaptions[] = {"UART", "EEPROM", "A/D", "H/W SPI", "Flash", "ICD Debug"};
// The position is the button's id, which Filter casts to PinRange, so the order must match that
// enum.
const char* const kPinCaptions[] = {"Any", "1-7", "8-14", "15-23", "24-34", "35 and up"};

}  // namespace

SelectionToolWindow::SelectionToolWindow(std::string deviceFile, std::function<void(const std::string&)> editPart,
                                         QWidget* parent)
    : QDialog(parent), deviceFile_(std::move(deviceFile)), editPart_(std::move(editPart)) {
    setWindowTitle(QStringLiteral("Device Selection Tool"));

    auto* familyGroup = new QGroupBox(QStringLiteral("Family"), this);
    auto* familyLayout = new QVBoxLayout(familyGroup);
    // The starting states repeat the defaults of SelectionFilter; a change to one needs the same
    // change in the other.
    family12_ = addBox(familyGroup, QStringLiteral("QOA 12 Bit"), true);
    family14_ = addBox(familyGroup, QStringLiteral("QOE 14 Bit"), true);
    familyPic18_ = addBox(familyGroup, QStringLiteral("QOI PIC18"), true);
    familyDsPic_ = addBox(familyGroup, QStringLiteral("QOUXA dsPIC"), false);
    // The user cannot check this box, but Filter still reads it, so setting it through familyBox
    // takes effect.
    familyDsPic_->setEnabled(false);
    familySx_ = addBox(familyGroup, QStringLiteral("QOW"), false);
    for (QCheckBox* box : {family12_, family14_, familyPic18_, familyDsPic_, familySx_}) familyLayout->addWidget(box);

    auto* pinsGroup = new QGroupBox(QStringLiteral("I/O Pins"), this);
    auto* pinsLayout = new QVBoxLayout(pinsGroup);
    pins_ = new QButtonGroup(this);
    for (int k = 0; k < 6; ++k) {
        auto* button = new QRadioButton(QString::fromLatin1(kPinCaptions[k]), pinsGroup);
        pins_->addButton(button, k);
        pinsLayout->addWidget(button);
    }
    pins_->button(0)->setChecked(true);
    // idClicked comes from clicks only. Checking a pin button from code changes what Filter
    // returns but does not refresh the table; Refilter has to be called then.
    connect(pins_, &QButtonGroup::idClicked, this, &SelectionToolWindow::Refilter);

    minimumRam_ = NewNumberField(this);
    minimumRom_ = NewNumberField(this);
    // textChanged fires on each edit of the text, so typing 256 into a field runs the filter three
    // times.
    for (NumericEdit* field : {minimumRam_, minimumRom_})
        connect(field, &QLineEdit::textChanged, this, &SelectionToolWindow::Refilter);
    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral("Minimum RAM:"), this), 0, 0);
    sizes->addWidget(minimumRam_, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Minimum ROM"), this), 1, 0);
    sizes->addWidget(minimumRom_, 1, 1);

    auto* featureGroup = new QGroupBox(QStringLiteral("Features"), this);
    auto* featureLayout = new QGridLayout(featureGroup);
    for (int k = 0; k < 6; ++k) {
        QCheckBox* box = addBox(featureGroup, QString::fromLatin1(kFeatureCaptions[k]), false);
        features_.push_back(box);
        // Two boxes to a row: k = 3 lands in row 1, column 1.
        featureLayout->addWidget(box, k / 2, k % 2);
    }
    skipRevisions_ = addBox(this, QStringLiteral("Skip Revisions"), true);
    skipObsolete_ = addBox(this, QStringLiteral("Skip Obsolete"), true);

    table_ = new QTableWidget(0, 6, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Family"), QStringLiteral("I/O"),
                                       QStringLiteral("ROM"), QStringLiteral("RAM"), QStringLiteral("Features")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 110);
    for (int c = 1; c < 5; ++c) table_->setColumnWidth(c, 60);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenRow(row); });
    selected_ = new QLabel(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* filters = new QVBoxLayout;
    filters->addWidget(familyGroup);
    filters->addWidget(pinsGroup);
    filters->addLayout(sizes);
    filters->addWidget(featureGroup);
    filters->addWidget(skipRevisions_);
    filters->addWidget(skipObsolete_);
    filters->addStretch();
    filters->addWidget(ok);
    auto* results = new QVBoxLayout;
    results->addWidget(table_, 1);
    results->addWidget(selected_);
    auto* whole = new QHBoxLayout(this);
    whole->addLayout(filters);
    whole->addLayout(results, 1);
    resize(1100, 640);
}

QCheckBox* SelectionToolWindow::addBox(QWidget* parent, const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    // The state is set before the signal is connected, so building the window does not call
    // Refilter through a box.
    box->setChecked(checked);
    connect(box, &QCheckBox::toggled, this, &SelectionToolWindow::Refilter);
    return box;
}

// Gives null for a family code without a box, so callers with an arbitrary code must check the
// result.
QCheckBox* SelectionToolWindow::familyBox(int family) const {
    switch (family) {
    case Family12Bit:
        return family12_;
    case Family14Bit:
        return family14_;
    case FamilyPic18:
        return familyPic18_;
    case FamilySX:
        return familySx_;
    case FamilyDsPIC:
        return familyDsPic_;
    default:
        return nullptr;
    }
}

// The caption must match exactly, for example "H/W SPI"; otherwise the result is null.
QCheckBox* SelectionToolWindow::featureBox(const QString& caption) const {
    for (QCheckBox* box : features_)
        if (box->text() == caption) return box;
    return nullptr;
}

void SelectionToolWindow::showEvent(QShowEvent* event) {
    // Qt has already marked the widget visible when this event arrives, so the isVisible test in
    // Refilter lets the call through.
    QDialog::showEvent(event);
    Refilter();
}

SelectionFilter SelectionToolWindow::Filter() const {
    SelectionFilter f;
    f.family12Bit = family12_->isChecked();
    f.family14Bit = family14_->isChecked();
    f.familyPic18 = familyPic18_->isChecked();
    f.familyDsPic = familyDsPic_->isChecked();
    f.familySX = familySx_->isChecked();
    // checkedId is -1 when no button is checked; the max turns that into 0, which is
    // PinRange::Any.
    f.pins = static_cast<PinRange>(std::max(0, pins_->checkedId()));
    f.minimumRam = NumberOf(minimumRam_);
    f.minimumRom = NumberOf(minimumRom_);
    // The numbers follow kFeatureCaptions and not the field order of SelectionFilter: index 1 is
    // EEPROM and index 2 is A/D.
    f.uart = features_[0]->isChecked();
    f.eeprom = features_[1]->isChecked();
    f.ad = features_[2]->isChecked();
    f.spi = features_[3]->isChecked();
    f.flash = features_[4]->isChecked();
    f.icdDebug = features_[5]->isChecked();
    f.skipRevisions = skipRevisions_->isChecked();
    f.skipObsolete = skipObsolete_->isChecked();
    return f;
}

void SelectionToolWindow::Refilter() {
    // Changes made while hidden are not lost: the controls keep them, and the next show reads them
    // all at once.
    if (!isVisible()) return;
    std::string label;
    try {
        // The database is opened anew for each run, so records saved in the meantime and a path
        // changed by setDeviceFile are picked up here.
        DeviceDatabase database(deviceFile_);
        result_ = RunSelectionFilter(database, Filter());
        label = SelectedText(result_);
    } catch (const DeviceDatabaseError& e) {
        // The old rows must go as well, or a double-click could still open a record from the last
        // good run. The table ends up empty and the label carries the reason.
        result_ = {};
        label = e.what();
    }
    table_->clearContents();
    table_->setRowCount(int(result_.rows.size()));
    for (int row = 0; row < int(result_.rows.size()); ++row) {
        const SelectionRow& r = result_.rows[size_t(row)];
        const QString cells[] = {QString::fromStdString(r.device), QString::fromStdString(r.family),
                                 QString::number(r.ioPins),        QString::number(r.rom),
                                 QString::number(r.ram),           QString::fromStdString(r.features)};
        // The table takes ownership of each item and deletes it when the contents are cleared.
        for (int c = 0; c < 6; ++c) table_->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    selected_->setText(QString::fromStdString(label));
}

std::string SelectionToolWindow::RecordNameOf(int row) const {
    // A row outside the current result, including -1, gives an empty name, which OpenRow takes as
    // nothing to open.
    return row >= 0 && row < int(result_.rows.size()) ? result_.rows[size_t(row)].recordName : std::string();
}

void SelectionToolWindow::OpenRow(int row) {
    // The name is a copy, as it must be: Refilter below replaces result_ and with it the string
    // the row held.
    const std::string name = RecordNameOf(row);
    // Calling an empty std::function would throw, so a window made without a callback ignores the
    // double-click.
    if (name.empty() || !editPart_) return;
    editPart_(name);
    // The table shows what was saved, and stays where it was: the same record selected, the same rows in view.
    const int scrolled = table_->verticalScrollBar()->value();
    Refilter();
    // The row is searched by record name because an edit can move it or filter it out. When it no
    // longer passes, the loop selects nothing.
    for (int r = 0; r < int(result_.rows.size()); ++r)
        if (result_.rows[size_t(r)].recordName == name) {
            table_->setCurrentCell(r, 0);
            break;
        }
    // This comes after setCurrentCell, which may scroll the table to bring the cell into view and
    // would undo the restored position.
    table_->verticalScrollBar()->setValue(scrolled);
}

}  // namespace zul
