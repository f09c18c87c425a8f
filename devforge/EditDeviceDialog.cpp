// Edit Device's controls: built once, filled from PartValues on every opening, read back on Save.
#include "EditDeviceDialog.h"

#include "CellDelegate.h"
#include "FileDialogs.h"
#include "FormRules.h"
#include "FormWidgets.h"
#include "HexEdit.h"
#include "InterruptLists.h"
#include "Messages.h"
#include "NumericEdit.h"
#include "ScreenFit.h"

#include "IniFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zul {

namespace {

// Shows one device record in a modal form and moves its values between the controls and the
// PartValues held in form_. The constructor creates the controls; Open reads a record into form_
// and fills them; Save and SaveAs gather them with Collect and pass form_ to SavePartForm. The
// vectors plain_ and plainLabels_ run parallel to PartPlainFields() and to PartValues::plain, so
// one index means the same field in all four. While form_ is empty, before a successful Open, both
// saves return false. The family decides captions and which controls are visible, through
// applyLayout, on filling and on a click.
constexpr int kSlotNameColumn = 0, kMaskColumn = 1, kValueColumn = 2, kWordColumn = 3;
constexpr int kRamRows = 32, kRamColumns = 16;
constexpr int kCellHeight = 18;
constexpr int kRamCellWidth = 22;

QTableWidgetItem* textItem(const QString& text) { return new QTableWidgetItem(text); }

// A cell that has no item reads as empty text, which the number conversions in Collect turn into
// 0.
QString cellText(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// A drop-down list as wide as ten characters, whatever its longest entry (its list opens wider), so
// that the dialog's columns fit a small screen.
QComboBox* narrowList(QComboBox* list) {
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(10);
    return list;
}

// The minimum size is set along with the default, so that a larger minimum from the style cannot
// keep the rows taller than kCellHeight.
void compactRows(QTableWidget* table) {
    table->verticalHeader()->setDefaultSectionSize(kCellHeight);
    table->verticalHeader()->setMinimumSectionSize(kCellHeight);
}

// The bytes of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes) {
    // Binary mode keeps the bytes as they are on disk; SaveAs writes them out again, and a
    // translated line end would alter the database.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

QStringList hexColumnLabels() {
    QStringList labels;
    for (int c = 0; c < kRamColumns; ++c) labels << QString::number(c, 16).toUpper();
    return labels;
}

}  // namespace

EditDeviceDialog::EditDeviceDialog(std::string deviceFile, MessagePresenter& presenter, FileDialogs& files,
                                   QWidget* parent)
    : QDialog(parent), database_(std::move(deviceFile)), presenter_(presenter), files_(files) {
    setWindowTitle(QStringLiteral("Edit Device"));
    setModal(true);
    // Sized before any group is built, because buildPlainField stores by field index and the
    // groups do not follow the order of the list. The label entry of a check box stays null, since
    // its caption is part of the box.
    plain_.assign(PartPlainFields().size(), nullptr);
    plainLabels_.assign(PartPlainFields().size(), nullptr);

    name_ = new QLabel(this);
    QFont big = name_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name_->setFont(big);

    // Specials that sit in groups beside the plain controls.
    maxCodeSize_ = NewNumberField(this);
    dataEeprom_ = NewNumberField(this);
    idAddress_ = new HexEdit(4, this);
    idLabel_ = new QLabel(this);
    pinout_ = new QLineEdit(this);
    pinout_->setMaxLength(1);
    pinout_->setFixedWidth(30);

    auto* identification = buildGroup(PartGroup::Identification, QStringLiteral("Device Identification"));
    // The cast relies on buildGroup giving its box a QFormLayout; the same holds for the two
    // groups below.
    static_cast<QFormLayout*>(identification->layout())->addRow(QStringLiteral("Pinout:"), pinout_);
    auto* special = buildGroup(PartGroup::SpecialAddresses, QStringLiteral("Special Addresses"));
    static_cast<QFormLayout*>(special->layout())->addRow(idLabel_, idAddress_);
    auto* memory = buildGroup(PartGroup::Memory, QStringLiteral("Memory"));
    // Rows 0 and 1 put these two above the plain memory fields, which buildGroup has already
    // added.
    static_cast<QFormLayout*>(memory->layout())->insertRow(0, QStringLiteral("Program words:"), maxCodeSize_);
    static_cast<QFormLayout*>(memory->layout())->insertRow(1, QStringLiteral("Data EEPROM:"), dataEeprom_);
    adGroup_ = buildGroup(PartGroup::AdConverter, QStringLiteral("A/D Converter"));
    auto* internalRc = buildGroup(PartGroup::InternalRc, QStringLiteral("Internal RC"));

    auto* uarts = new QGroupBox(QStringLiteral("UARTs"), this);
    auto* uartLayout = new QFormLayout(uarts);
    // The order of the captions is the index into uartPins_, which fill and Collect use for
    // PartValues::uartPins as well. The lists stay empty until fill gives them their entries.
    for (const char* caption : {"RCV#1", "XMIT#1", "RCV#2", "XMIT#2"}) {
        auto* list = narrowList(new QComboBox(uarts));
        uartPins_.push_back(list);
        uartLayout->addRow(QString::fromLatin1(caption), list);
    }

    auto* portsGroup = new QGroupBox(QStringLiteral("I/O Ports"), this);
    auto* portLayout = new QGridLayout(portsGroup);
    for (int p = 0; p < kPortCount; ++p) {
        auto* field = new HexEdit(2, portsGroup);
        ports_.push_back(field);
        // Five ports share a pair of grid rows, the letter above its field. Port 6 goes to column
        // 1, with its letter in row 2 and its field in row 3.
        portLayout->addWidget(new QLabel(QString(QLatin1Char(kPortLetters[p])), portsGroup), p / 5 * 2, p % 5);
        portLayout->addWidget(field, p / 5 * 2 + 1, p % 5);
    }

    // Features: the check boxes in three columns, then the CCP/PWM count.
    featuresGroup_ = new QGroupBox(QStringLiteral("Features"), this);
    auto* featureLayout = new QGridLayout(featuresGroup_);
    featureLayout->setVerticalSpacing(2);
    // Counts the check boxes placed so far, which gives the next one its row and column: box 7
    // lands in row 2, column 1.
    int box = 0;
    for (size_t i = 0; i < PartPlainFields().size(); ++i) {
        const PlainField& field = PartPlainFields()[i];
        if (field.group != PartGroup::Features) continue;
        QWidget* control = buildPlainField(field);
        if (field.show == FieldShow::Check || field.show == FieldShow::CheckInverted) {
            featureLayout->addWidget(control, box / 3, box % 3);
            ++box;
        } else {
            // Any other control gets a line of its own below the boxes placed so far: after 7
            // boxes, which fill rows 0 to 2, it goes to row 3. This placement relies on such a
            // field coming after the check boxes in PartPlainFields(), since a later box could
            // land in the same row.
            auto* row = new QHBoxLayout;
            row->addWidget(plainLabels_[i]);
            row->addWidget(control);
            row->addStretch();
            featureLayout->addLayout(row, box / 3 + 1, 0, 1, 3);
        }
    }

    errata_ = new QListWidget(this);
    interrupts_ = new QListWidget(this);
    auto* errataGroup = new QGroupBox(QStringLiteral("Errata"), this);
    (new QVBoxLayout(errataGroup))->addWidget(errata_);
    auto* interruptGroup = new QGroupBox(QStringLiteral("Interrupts"), this);
    (new QVBoxLayout(interruptGroup))->addWidget(interrupts_);

    // Has to run before the layouts below, which take the tables and the legend it creates.
    buildTables();

    pdfFile_ = new QLineEdit(this);
    pdfButton_ = new QPushButton(QStringLiteral("..."), this);
    pdfButton_->setFixedWidth(30);
    connect(pdfButton_, &QPushButton::clicked, this, &EditDeviceDialog::choosePdfFile);
    // The bottom line has a place for one control of the Document group; with several such fields,
    // the last one built would be the one placed.
    QWidget* obsolete = nullptr;
    for (size_t i = 0; i < PartPlainFields().size(); ++i)
        if (PartPlainFields()[i].group == PartGroup::Document) obsolete = buildPlainField(PartPlainFields()[i]);

    save_ = new QPushButton(QStringLiteral("Save"), this);
    saveAs_ = new QPushButton(QStringLiteral("Save &As..."), this);
    quit_ = new QPushButton(QStringLiteral("Quit"), this);
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs_, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(quit_, &QPushButton::clicked, this, &QDialog::reject);

    auto* column0 = new QVBoxLayout;
    column0->addWidget(buildFamilyGroup());
    column0->addWidget(identification);
    column0->addWidget(special);
    column0->addWidget(internalRc);
    column0->addStretch();
    auto* column1 = new QVBoxLayout;
    column1->addWidget(memory);
    column1->addWidget(adGroup_);
    column1->addWidget(uarts);
    column1->addWidget(portsGroup);
    column1->addStretch();
    auto* column2 = new QVBoxLayout;
    column2->addWidget(featuresGroup_);
    column2->addWidget(errataGroup, 1);
    column2->addWidget(interruptGroup, 1);
    // The keyword slots above the RAM map (or the RAM banks): the five columns fit a 1366 x 768 screen.
    auto* tableColumn = new QVBoxLayout;
    tableColumn->addWidget(new QLabel(QStringLiteral("Fuses"), this));
    tableColumn->addWidget(slots_, 1);
    tableColumn->addWidget(legend_);
    tableColumn->addWidget(ramMap_, 1);
    tableColumn->addWidget(banks_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(column0);
    columns->addLayout(column1);
    columns->addLayout(column2);
    columns->addLayout(tableColumn);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("PDF File:"), this));
    bottom->addWidget(pdfFile_, 1);
    bottom->addWidget(pdfButton_);
    bottom->addSpacing(20);
    bottom->addWidget(obsolete);
    bottom->addStretch(1);
    bottom->addWidget(save_);
    bottom->addWidget(saveAs_);
    bottom->addWidget(quit_);

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(name_);
    // The record's controls scroll where the screen is too small for them; the buttons stay in view.
    whole->addWidget(ScrollingContent(columns, this), 1);
    whole->addLayout(bottom);

    // Connected at the end because Field finds a control only once its group has been built. The
    // cast also requires Scratch_start to be shown as a Hex field. From here on, typing an address
    // recolours the RAM map at once.
    connect(static_cast<HexEdit*>(Field("Scratch_start")), &QLineEdit::textChanged, this,
            &EditDeviceDialog::colourScratch);
}

QWidget* EditDeviceDialog::buildPlainField(const PlainField& field) {
    // The index comes from the address of the field, so the argument must be a reference into
    // PartPlainFields() itself; a copy of an entry would give a meaningless index.
    const size_t index = size_t(&field - PartPlainFields().data());
    QWidget* control = nullptr;
    switch (field.show) {
    case FieldShow::Decimal:
        control = NewNumberField(this);
        break;
    case FieldShow::Hex:
        control = new HexEdit(field.digits, this);
        break;
    case FieldShow::List:
        control = narrowList(new QComboBox(this));
        break;
    case FieldShow::Check:
    case FieldShow::CheckInverted:
        control = new QCheckBox(QString::fromLatin1(field.caption), this);
        break;
    }
    control->setObjectName(QString::fromLatin1(field.name));
    plain_[index] = control;
    if (field.show != FieldShow::Check && field.show != FieldShow::CheckInverted)
        plainLabels_[index] = new QLabel(QString::fromLatin1(field.caption), this);
    return control;
}

QGroupBox* EditDeviceDialog::buildGroup(PartGroup group, const QString& title) {
    auto* box = new QGroupBox(title, this);
    auto* layout = new QFormLayout(box);
    layout->setVerticalSpacing(3);
    for (size_t i = 0; i < PartPlainFields().size(); ++i) {
        const PlainField& field = PartPlainFields()[i];
        if (field.group != group) continue;
        QWidget* control = buildPlainField(field);
        // The label is null for a check box, which leaves the label column of its row empty.
        layout->addRow(plainLabels_[i], control);
    }
    return box;
}

QGroupBox* EditDeviceDialog::buildFamilyGroup() {
    auto* box = new QGroupBox(QStringLiteral("Opcode"), this);
    auto* layout = new QGridLayout(box);
    familyGroup_ = new QButtonGroup(this);
    for (int b = 0; b < FamilyButtons::kCount; ++b) {
        auto* button = new QRadioButton(QString::fromStdString(captions_.Caption(b)), box);
        familyButtons_.push_back(button);
        // The button's index doubles as its id in the group, so that checkedId gives the number
        // FamilyOf expects.
        familyGroup_->addButton(button, b);
        layout->addWidget(button, b / 2, b % 2);
    }
    familyButtons_[6]->setEnabled(false);  // dsPIC parts are not edited here
    // The signal idClicked comes from a click and not from setChecked, so fill has to call
    // applyLayout itself.
    connect(familyGroup_, &QButtonGroup::idClicked, this,
            [this](int button) { applyLayout(captions_.FamilyOf(button)); });
    return box;
}

void EditDeviceDialog::buildTables() {
    // The table has rows for the largest family from the start; applyLayout hides those the
    // current family does not use.
    slots_ = new QTableWidget(kPic18Slots, 4, this);
    slots_->setHorizontalHeaderLabels(
        {QStringLiteral("#FUSE id"), QStringLiteral("Mask"), QStringLiteral("Value"), QStringLiteral("CW")});
    // One rule for each column, in column order: name, mask, value, word. The hex limit of 4
    // digits keeps the mask and value within the 16 bits Collect stores.
    slots_->setItemDelegate(new CellDelegate(
        {{CellRule::Text, 15}, {CellRule::Hex, 4}, {CellRule::Hex, 4}, {CellRule::Decimal, 3}}, slots_));
    compactRows(slots_);
    for (int c : {kMaskColumn, kValueColumn}) slots_->setColumnWidth(c, 50);
    slots_->setColumnWidth(kWordColumn, 34);
    slots_->horizontalHeader()->setSectionResizeMode(kSlotNameColumn, QHeaderView::Stretch);
    slots_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    slots_->setMinimumWidth(130 + 50 + 50 + 34 + 60);

    ramMap_ = new QTableWidget(kRamRows, kRamColumns, this);
    ramMap_->setHorizontalHeaderLabels(hexColumnLabels());
    QStringList rowLabels;
    // A row's label is the address of its first byte: row 31 starts at 31 * 16 = 496, shown as
    // "1F0:".
    for (int r = 0; r < kRamRows; ++r) rowLabels << HexEdit::Format(uint32_t(r * kRamColumns), 3) + QLatin1Char(':');
    ramMap_->setVerticalHeaderLabels(rowLabels);
    ramMap_->setItemDelegate(new CellDelegate(std::vector<CellRule>(kRamColumns, {CellRule::Hex, 2}), ramMap_));
    compactRows(ramMap_);
    ramMap_->horizontalHeader()->setDefaultSectionSize(kRamCellWidth);
    ramMap_->horizontalHeader()->setMinimumSectionSize(kRamCellWidth);
    ramMap_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ramMap_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measures the label of the last row as the sample for the width of the row header.
    const int rowLabelWidth = fontMetrics().horizontalAdvance(QStringLiteral("1F0:")) + 16;
    // The horizontal scroll bar is off, so the minimum width has to hold the row labels, 16 cells
    // of 22 pixels (352), the vertical scroll bar and the frame; otherwise columns would be
    // squeezed.
    ramMap_->setMinimumWidth(rowLabelWidth + kRamCellWidth * kRamColumns +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * ramMap_->frameWidth() + 8);

    banks_ = new QTableWidget(1, kRamBanks, this);
    banks_->setHorizontalHeaderLabels(hexColumnLabels());
    banks_->verticalHeader()->hide();
    banks_->horizontalHeader()->setDefaultSectionSize(kRamCellWidth);
    banks_->horizontalHeader()->setMinimumSectionSize(kRamCellWidth);
    banks_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // 16 cells of the fixed width
    banks_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    banks_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    compactRows(banks_);
    banks_->setFixedSize(kRamCellWidth * kRamBanks + 2 * banks_->frameWidth(),
                         kCellHeight + banks_->horizontalHeader()->sizeHint().height() + 2 * banks_->frameWidth());
    // The bank items are made once and kept. Both fillRamTables and Collect use item(0, b) without
    // testing for null, so all of them must exist before the first Open.
    for (int b = 0; b < kRamBanks; ++b) {
        auto* item = new QTableWidgetItem;
        // Without the editable flag a cell takes no text; the user can just tick it or clear it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        banks_->setItem(0, b, item);
    }
    legend_ = new QLabel(this);
}

void EditDeviceDialog::showEvent(QShowEvent* event) {
    // The fitting is done at the first showing only, so a size the user gives the window is not
    // undone at the next opening.
    if (!fitted_) {
        FitToScreen(*this);
        fitted_ = true;
    }
    QDialog::showEvent(event);
    // Starting on Quit means that a key typed right after opening does not land in a field of the
    // record.
    quit_->setFocus();
}

// Returns null for a name that is not in the list. The caller casts the result to the control type
// that belongs to the field's show kind.
QWidget* EditDeviceDialog::Field(std::string_view name) const {
    for (size_t i = 0; i < PartPlainFields().size(); ++i)
        if (PartPlainFields()[i].name == name) return plain_[i];
    return nullptr;
}

// The name comes back whether the user saved, quit or the record could not be opened, so the
// result does not tell these cases apart.
std::string EditDeviceDialog::Edit(const std::string& name) {
    if (Open(name)) exec();
    return name;
}

bool EditDeviceDialog::Open(const std::string& name) {
    // Cleared first, so that after a failed Open the saves have no form and cannot write the
    // record of an earlier opening.
    form_.reset();
    try {
        DEVICE_RECORD record;
        if (!database_.FindDeviceRecord(name, record)) {
            ShowErrorMessage(presenter_, RecordNotFoundText(name, database_.deviceFile()));
            return false;
        }
        // The keyword text is read inside the try block as well, so a database error there is
        // reported and leaves form_ empty.
        form_.emplace(record, database_.keywordText());
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter_, e.what());
        return false;
    }
    fill(form_->values);
    return true;
}

void EditDeviceDialog::fill(const PartValues& v) {
    name_->setText(QString::fromStdString(v.name));
    // An exclusive group does not let its checked button be cleared. Without this switch, a record
    // whose family has no button would still show the button of the record before it.
    familyGroup_->setExclusive(false);
    for (QRadioButton* button : familyButtons_) button->setChecked(false);
    familyGroup_->setExclusive(true);
    // ShowFamily comes before the caption is read, since the text of the kRecaptioned button
    // depends on the family shown. A negative result means no button fits; then none is checked,
    // and Collect keeps the record's own family.
    const int button = captions_.ShowFamily(v.family);
    familyButtons_[FamilyButtons::kRecaptioned]->setText(
        QString::fromStdString(captions_.Caption(FamilyButtons::kRecaptioned)));
    if (button >= 0) familyButtons_[size_t(button)]->setChecked(true);

    for (size_t i = 0; i < PartPlainFields().size(); ++i) {
        const PlainField& field = PartPlainFields()[i];
        const long long value = v.plain[i];
        switch (field.show) {
        case FieldShow::Decimal:
            SetNumber(static_cast<NumericEdit*>(plain_[i]), value);
            break;
        case FieldShow::Hex:
            static_cast<HexEdit*>(plain_[i])->setValue(uint32_t(value));
            break;
        case FieldShow::List:
            FillValueList(static_cast<QComboBox*>(plain_[i]), field.names, unsigned(value));
            break;
        case FieldShow::Check:
        case FieldShow::CheckInverted:
            // Both kinds of check box are treated alike here and in Collect: the value in plain is
            // the state of the box as shown, with no inversion at this point.
            static_cast<QCheckBox*>(plain_[i])->setChecked(value != 0);
            break;
        }
    }
    SetNumber(maxCodeSize_, v.maxCodeSize);
    SetNumber(dataEeprom_, v.dataEeprom);
    idAddress_->setValue(uint32_t(v.idAddress));
    pinout_->setText(RecordText(v.pinout));
    for (int k = 0; k < kUartPins; ++k) FillValueList(uartPins_[size_t(k)], UartPinNames(), v.uartPins[size_t(k)]);
    for (int p = 0; p < kPortCount; ++p) ports_[size_t(p)]->setValue(v.ports[size_t(p)]);
    pdfFile_->setText(RecordText(v.pdfFile));

    std::vector<QString> errata;
    for (const char* name : ErrataNames()) errata.push_back(QString::fromLatin1(name));
    // The last argument, 0 here and 1 for the interrupts, must match the one Collect passes to
    // CheckListBits for the same list, or the bits would shift on saving.
    FillCheckList(errata_, errata, v.errata, 0);
    // The interrupt names of the family the record has on opening; a position the family's list
    // does not name shows its number.
    std::vector<QString> interrupts;
    for (int position = 1; position <= kInterruptChecks; ++position) {
        // A position without a name still gets an entry, such as "(5)", so that list entry k keeps
        // standing for position k + 1.
        const std::string name = InterruptName(InterruptTableLetter(v.family), position);
        interrupts.push_back(name.empty() ? QStringLiteral("(%1)").arg(position) : QString::fromStdString(name));
    }
    FillCheckList(interrupts_, interrupts, v.interrupts, 1);

    fillSlots(v);
    fillRamTables(v);
    applyLayout(v.family);
}

// Fills the hidden rows too, because Collect reads all kPic18Slots rows whatever the family. Each
// setItem replaces the item of the record shown before, which the table deletes.
void EditDeviceDialog::fillSlots(const PartValues& v) {
    for (int row = 0; row < kPic18Slots; ++row) {
        const SlotRow& slot = v.keywordSlots[size_t(row)];
        slots_->setItem(row, kSlotNameColumn, textItem(RecordText(slot.name)));
        slots_->setItem(row, kMaskColumn, textItem(HexEdit::Format(slot.mask, 4)));
        slots_->setItem(row, kValueColumn, textItem(HexEdit::Format(slot.value, 4)));
        slots_->setItem(row, kWordColumn, textItem(QString::number(slot.word)));
    }
}

// Byte a of the map sits in row a / 16 and column a % 16: address 0x25, or 37, is row 2, column 5.
// The new items have no background, so the colouring has to be done again after they are set.
void EditDeviceDialog::fillRamTables(const PartValues& v) {
    for (int a = 0; a < kRamMapBytes; ++a)
        ramMap_->setItem(a / kRamColumns, a % kRamColumns, textItem(HexEdit::Format(v.ramMap[size_t(a)], 2)));
    for (int b = 0; b < kRamBanks; ++b)
        banks_->item(0, b)->setCheckState(v.banks[size_t(b)] ? Qt::Checked : Qt::Unchecked);
    colourScratch();
}

// Changes captions and visibility but no values. A hidden control keeps what it holds and Collect
// still reads it, so switching the family back and forth loses nothing.
void EditDeviceDialog::applyLayout(uint8_t family) {
    const PartLayout layout = LayoutOf(family);
    idLabel_->setText(QString::fromStdString(layout.idCaption));
    for (size_t i = 0; i < PartPlainFields().size(); ++i)
        if (std::string_view(PartPlainFields()[i].name) == "mplabn")
            plainLabels_[i]->setText(QString::fromStdString(layout.processorIdCaption) + QLatin1Char(':'));
    adGroup_->setVisible(layout.adGroupShown);
    // SX parts: the Features group is cut to its first row, Timer1.
    for (size_t i = 0; i < PartPlainFields().size(); ++i) {
        const PlainField& field = PartPlainFields()[i];
        if (field.group != PartGroup::Features) continue;
        const bool timer1 = std::string_view(field.name) == "HAS_TIMER1";
        plain_[i]->setVisible(!layout.featuresOneRow || timer1);
        // Check boxes have no label, hence the test for null.
        if (plainLabels_[i]) plainLabels_[i]->setVisible(!layout.featuresOneRow);
    }
    ramMap_->setVisible(!layout.banksShown);
    banks_->setVisible(layout.banksShown);
    legend_->setText(QString::fromStdString(layout.legend));
    // Rows below kPartSlots are shown for every family; a later row is hidden when its index is
    // not below the family's row count.
    for (int row = kPartSlots; row < kPic18Slots; ++row) slots_->setRowHidden(row, SlotRowsOf(family) <= row);
}

// With scratch address 0x77 the bytes 0x77 and 0x78 turn red and 0x79 to 0x7B yellow. The other
// cells get an empty brush, which clears the colours left by the previous address.
void EditDeviceDialog::colourScratch() {
    const int scratch = int(static_cast<HexEdit*>(Field("Scratch_start"))->value());
    for (int a = 0; a < kRamMapBytes; ++a) {
        QTableWidgetItem* item = ramMap_->item(a / kRamColumns, a % kRamColumns);
        // On the first Open, fill sets the Scratch_start field, and so triggers this method,
        // before fillRamTables has created any items.
        if (!item) continue;
        // The two bytes at the C scratch address red, the three after them yellow.
        if (a >= scratch && a < scratch + 2)
            item->setBackground(QColor(Qt::red));
        else if (a >= scratch + 2 && a < scratch + 5)
            item->setBackground(QColor(Qt::yellow));
        else
            item->setBackground(QBrush());
    }
}

void EditDeviceDialog::choosePdfFile() {
    const std::optional<OpenChoice> choice = files_.askOpenFile("PDF Files|*.pdf|All Files|*.*", 1, "");
    // The folder is dropped and the file name alone goes into the field: "/docs/part.pdf" becomes
    // "part.pdf". A cancelled choice leaves the field as it was.
    if (choice) pdfFile_->setText(QFileInfo(QString::fromStdString(choice->path)).fileName());
}

std::optional<uint8_t> EditDeviceDialog::checkedFamily() const {
    const int button = familyGroup_->checkedId();
    // No button is checked when the record's family has none; the empty result lets Collect tell
    // this from a real choice.
    if (button < 0) return std::nullopt;
    return captions_.FamilyOf(button);
}

// Starts from a copy of the opened values, so whatever has no control, such as the name, is
// carried over unchanged. Clearing the current cell of the two text tables makes them commit an
// open editor; the cell texts read further down would otherwise miss the last typing. With no form
// the result is a default PartValues.
PartValues EditDeviceDialog::Collect() {
    PartValues v = form_ ? form_->values : PartValues{};
    if (!form_) return v;
    // A cell being edited is taken as typed.
    slots_->setCurrentIndex(QModelIndex());
    ramMap_->setCurrentIndex(QModelIndex());
    if (const std::optional<uint8_t> family = checkedFamily()) v.family = *family;
    for (size_t i = 0; i < PartPlainFields().size(); ++i) {
        switch (PartPlainFields()[i].show) {
        case FieldShow::Decimal:
            v.plain[i] = NumberOf(static_cast<NumericEdit*>(plain_[i]));
            break;
        case FieldShow::Hex:
            v.plain[i] = static_cast<HexEdit*>(plain_[i])->value();
            break;
        case FieldShow::List:
            v.plain[i] = ValueListValue(static_cast<QComboBox*>(plain_[i]));
            break;
        case FieldShow::Check:
        case FieldShow::CheckInverted:
            v.plain[i] = static_cast<QCheckBox*>(plain_[i])->isChecked();
            break;
        }
    }
    v.maxCodeSize = NumberOf(maxCodeSize_);
    v.dataEeprom = NumberOf(dataEeprom_);
    v.idAddress = idAddress_->value();
    v.pinout = RecordBytes(pinout_->text());
    for (int k = 0; k < kUartPins; ++k) v.uartPins[size_t(k)] = uint8_t(ValueListValue(uartPins_[size_t(k)]));
    for (int p = 0; p < kPortCount; ++p) v.ports[size_t(p)] = uint8_t(ports_[size_t(p)]->value());
    v.pdfFile = RecordBytes(pdfFile_->text());
    v.errata = uint32_t(CheckListBits(errata_, 0));
    v.interrupts = CheckListBits(interrupts_, 1);
    // Reads the rows in the order fillSlots wrote them, hidden ones included. The mask and value
    // are parsed as hex and the word as decimal; text that is no number, or none at all, gives 0.
    for (int row = 0; row < kPic18Slots; ++row) {
        SlotRow& slot = v.keywordSlots[size_t(row)];
        slot.name = RecordBytes(cellText(slots_, row, kSlotNameColumn));
        slot.mask = uint16_t(cellText(slots_, row, kMaskColumn).toUInt(nullptr, 16));
        slot.value = uint16_t(cellText(slots_, row, kValueColumn).toUInt(nullptr, 16));
        slot.word = cellText(slots_, row, kWordColumn).toInt();
    }
    for (int a = 0; a < kRamMapBytes; ++a)
        v.ramMap[size_t(a)] = uint8_t(cellText(ramMap_, a / kRamColumns, a % kRamColumns).toUInt(nullptr, 16));
    for (int b = 0; b < kRamBanks; ++b) v.banks[size_t(b)] = banks_->item(0, b)->checkState() == Qt::Checked;
    return v;
}

bool EditDeviceDialog::Save() {
    if (!form_) return false;
    // The form takes the edited values before the save, as SavePartForm works on the form. If the
    // save fails, the dialog stays open with the user's input still in the controls.
    form_->values = Collect();
    quit_->setFocus();
    if (!SavePartForm(database_, *form_, presenter_)) return false;
    accept();
    return true;
}

bool EditDeviceDialog::SaveAs() {
    if (!form_) return false;
    // Shows the text and returns false, so that an error can be reported and the method left in
    // one statement.
    auto fail = [&](const std::string& text) {
        ShowErrorMessage(presenter_, text);
        return false;
    };
    form_->values = Collect();
    // The values are checked before a file is asked for, so the user does not pick a target for a
    // record that cannot be saved.
    if (const std::vector<std::string> problems = form_->Problems(); !problems.empty())
        return fail(NotSavedText(form_->values.name, problems));
    const std::string original = database_.deviceFile();
    // A database the save would refuse is not copied either; the user hears why before choosing a file.
    try {
        database_.CheckWritable();
    } catch (const DeviceDatabaseError& e) {
        return fail(e.what());
    }
    const std::optional<std::string> chosen =
        files_.askSaveFile("Device database|*.dat|All files|*.*", 1, "", "devices.dat");
    if (!chosen) return false;
    std::error_code ec;
    // Compares the files themselves and not their paths, so another spelling of the path or a link
    // to the open database also becomes a plain Save. With the error code it does not throw: a
    // chosen file that does not exist yet gives false, and the copying goes on.
    if (std::filesystem::equivalent(*chosen, original, ec)) return Save();
    // The record is saved into a copy of its own first; only a copy saved whole then replaces the
    // chosen file, in one step, so a failure leaves the chosen file as it was.
    const QTemporaryDir work(QDir::tempPath() + QStringLiteral("/devforge-XXXXXX"));
    // The folder is removed together with its contents when work goes out of scope, on whichever
    // return the method takes.
    if (!work.isValid()) return fail("cannot create a temporary folder for a copy of " + original);
    const std::string copy = work.filePath(QStringLiteral("devices.dat")).toStdString();
    std::string bytes, error;
    if (!readWholeFile(original, bytes)) return fail("cannot read " + original);
    if (!writeFileAtomically(copy, bytes, &error)) return fail(error);
    // A second database object works on the copy, so database_ keeps pointing at the original
    // until the whole operation has succeeded.
    DeviceDatabase copied(copy);
    DEVICE_RECORD record;
    bool found = false;
    try {
        // The lookup just confirms that the copy has the record; what it reads is not used
        // further. A database error here counts as not found and gives the same message.
        found = copied.FindDeviceRecord(form_->values.name, record);
    } catch (const DeviceDatabaseError&) {}
    if (!found) return fail(RecordNotFoundText(form_->values.name, original));
    if (!SavePartForm(copied, *form_, presenter_)) return false;
    // The buffer is reused: it held the original until now, and from here on the copy with the
    // saved record.
    if (!readWholeFile(copy, bytes)) return fail("cannot read " + copy);
    if (!writeFileAtomically(*chosen, bytes, &error)) return fail(error);
    // The switch comes after the chosen file has been written, so a failure above leaves the
    // dialog on the database it had.
    database_.SetDeviceFile(*chosen);
    // The callback is optional, and calling an empty std::function would throw.
    if (deviceFileChanged) deviceFileChanged(*chosen);
    quit_->setFocus();
    accept();
    return true;
}

}  // namespace zul
