// ICD Information's controls. The read-algorithm table shows DebuggerForm's rows: a change of a
// "How" list or a "+" or "-" rebuilds it from the entries.
#include "IcdInformationDialog.h"

#include "AsciiCase.h"
#include "CellDelegate.h"
#include "FileDialogs.h"
#include "FormRules.h"
#include "FormWidgets.h"
#include "HexEdit.h"
#include "LoadDate.h"
#include "Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zul {

namespace {

// Column numbers of the read-algorithm table; the header labels and the delegate's rules in the
// constructor follow the same order.
constexpr int kStartColumn = 0, kLengthColumn = 1, kHowColumn = 2, kAliasColumn = 3;
constexpr int kCellHeight = 20;

QTableWidgetItem* hexItem(uint32_t value, int digits) { return new QTableWidgetItem(HexEdit::Format(value, digits)); }

// A cell that was never given an item, an empty one and one whose text is not hexadecimal all read
// as 0.
uint32_t hexCell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().toUInt(nullptr, 16) : 0;
}

QGroupBox* group(const QString& title, QWidget* parent) { return new QGroupBox(title, parent); }

}  // namespace

// Builds the controls once and leaves form_ empty; Open fills both for a record. Until then Save,
// the load command and the row commands return at their test of form_.
IcdInformationDialog::IcdInformationDialog(std::string deviceFile, MessagePresenter& presenter, FileDialogs& files,
                                           QWidget* parent)
    : QDialog(parent), database_(std::move(deviceFile)), presenter_(presenter), files_(files) {
    setWindowTitle(QStringLiteral("ICD Information "));
    setModal(true);

    name_ = new QLineEdit(this);
    name_->setMaxLength(14);
    name_->setFixedWidth(120);

    auto* debugger = group(QStringLiteral("Debugger"), this);
    auto* debuggerLayout = new QFormLayout(debugger);
    start_ = new HexEdit(6, debugger);
    size_ = new HexEdit(4, debugger);
    date_ = new QLabel(QStringLiteral("???"), debugger);
    count_ = new QLabel(debugger);
    auto* load = new QPushButton(QStringLiteral("Load from HEX file"), debugger);
    connect(load, &QPushButton::clicked, this, &IcdInformationDialog::LoadFromHexFile);
    debuggerLayout->addRow(QStringLiteral("Start Address:"), start_);
    debuggerLayout->addRow(QStringLiteral("Size:"), size_);
    auto* lastLoad = new QHBoxLayout;
    lastLoad->addWidget(date_);
    lastLoad->addSpacing(12);
    lastLoad->addWidget(count_);
    lastLoad->addStretch();
    debuggerLayout->addRow(QStringLiteral("Last Load:"), lastLoad);
    debuggerLayout->addRow(load);

    auto* reserved = group(QStringLiteral("Reserved"), this);
    auto* reservedLayout = new QFormLayout(reserved);
    romStart_ = new HexEdit(8, reserved);
    romEnd_ = new HexEdit(8, reserved);
    reservedRam_ = new QTableWidget(DEBUGGER_RECORD::kReservedRamCount, 1, reserved);
    reservedRam_->horizontalHeader()->hide();
    reservedRam_->verticalHeader()->setDefaultSectionSize(kCellHeight);
    reservedRam_->setColumnWidth(0, 60);
    reservedRam_->setFixedWidth(110);
    reservedRam_->setItemDelegate(new CellDelegate({{CellRule::Hex, 4}}, reservedRam_));
    reservedLayout->addRow(QStringLiteral("ROM Start:"), romStart_);
    reservedLayout->addRow(QStringLiteral("ROM End:"), romEnd_);
    reservedLayout->addRow(QStringLiteral("RAM:"), reservedRam_);

    auto* readGroup = group(QStringLiteral("Read Algorithm"), this);
    auto* readLayout = new QVBoxLayout(readGroup);
    readAlgorithm_ = new QTableWidget(0, 4, readGroup);
    readAlgorithm_->setHorizontalHeaderLabels(
        {QStringLiteral("Start"), QStringLiteral("Len"), QStringLiteral("How"), QString()});
    // One rule per column: four digits fit the 16-bit address and two the 8-bit count that
    // takeReadAlgorithm stores.
    readAlgorithm_->setItemDelegate(new CellDelegate(
        {{CellRule::Hex, 4}, {CellRule::Hex, 2}, {CellRule::Text, 0}, {CellRule::Hex, 4}}, readAlgorithm_));
    readAlgorithm_->verticalHeader()->setDefaultSectionSize(kCellHeight + 4);
    readAlgorithm_->setColumnWidth(kStartColumn, 56);
    readAlgorithm_->setColumnWidth(kLengthColumn, 40);
    readAlgorithm_->setColumnWidth(kHowColumn, 130);
    readAlgorithm_->setColumnWidth(kAliasColumn, 56);
    readAlgorithm_->horizontalHeader()->setStretchLastSection(true);
    readAlgorithm_->setMinimumWidth(56 + 40 + 130 + 56 + 60);
    wAddress_ = new HexEdit(4, readGroup);
    auto* plus = new QPushButton(QStringLiteral("+"), readGroup);
    auto* minus = new QPushButton(QStringLiteral("-"), readGroup);
    for (QPushButton* b : {plus, minus}) b->setFixedWidth(30);
    connect(plus, &QPushButton::clicked, this, &IcdInformationDialog::InsertRow);
    connect(minus, &QPushButton::clicked, this, &IcdInformationDialog::RemoveRow);
    auto* readButtons = new QHBoxLayout;
    readButtons->addWidget(new QLabel(QStringLiteral("W"), readGroup));
    readButtons->addWidget(wAddress_);
    readButtons->addStretch();
    readButtons->addWidget(plus);
    readButtons->addWidget(minus);
    readLayout->addWidget(readAlgorithm_);
    readLayout->addLayout(readButtons);

    chips_ = new QListWidget(this);
    // The list only shows the chips; Collect does not read it.
    chips_->setSelectionMode(QAbstractItemView::NoSelection);
    chips_->setFixedWidth(130);
    forcedFuses_ = new QLineEdit(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // The button does not close the dialog itself: Save calls accept() only after the record is
    // written, so a refused save leaves the window open with the user's input.
    connect(ok, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Name:"), this));
    top->addWidget(name_);
    top->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(debugger);
    left->addWidget(reserved, 1);
    auto* chipsColumn = new QVBoxLayout;
    chipsColumn->addWidget(new QLabel(QStringLiteral("Chips:"), this));
    chipsColumn->addWidget(chips_, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(readGroup, 1);
    columns->addLayout(chipsColumn);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Forced Fuses:"), this));
    bottom->addWidget(forcedFuses_, 1);
    bottom->addSpacing(20);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addLayout(columns, 1);
    whole->addLayout(bottom);
    resize(860, 640);
}

// Opens the record, then runs the window until Save accepts or the user cancels. A failed Open has
// already shown its message, and the given name is returned, "@ICDB" as "ICDB".
std::string IcdInformationDialog::Edit(const std::string& name) {
    if (!Open(name)) return name.substr(name.starts_with("@") ? 1 : 0);
    // Copied before exec(), so a cancelled dialog returns the name the record was opened with.
    const std::string shown = form_->shown().name;
    if (exec() == QDialog::Accepted) return UpperCaseAscii(form_->values.name);
    return shown;
}

bool IcdInformationDialog::Open(const std::string& name) {
    // Dropped first, so a failed Open leaves no earlier record behind that Save could write.
    form_.reset();
    try {
        DeviceFileRecord record;
        if (!database_.FindNamedRecord(name, record)) {
            ShowErrorMessage(presenter_, RecordNotFoundText(name, database_.deviceFile()));
            return false;
        }
        const std::string keywords = database_.keywordText();
        // The style letter follows the four characters "@ICD": "@ICDB" gives 'B'. A shorter name
        // gives a zero character instead of a read past the end.
        const char letter = name.size() > 4 ? name[4] : '\0';
        // The chips are read through a database of their own: the record found above stays the
        // one OK writes.
        DeviceDatabase chipReader(database_.deviceFile());
        // The chips are read before the form is built, so a DeviceDatabaseError from that read
        // leaves form_ empty and Open returns false.
        form_.emplace(DEBUGGER_RECORD(record), keywords, ChipsOfStyle(chipReader, letter));
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter_, e.what());
        return false;
    }
    fill(form_->values);
    return true;
}

// Puts a record's values into the controls, the counterpart of Collect. form_ must be set, as the
// chips, the read-algorithm table and the load labels come from it and not from v.
void IcdInformationDialog::fill(const DebuggerValues& v) {
    name_->setText(QString::fromStdString(v.name));
    start_->setValue(v.debugStart);
    size_->setValue(v.debugSize);
    romStart_->setValue(v.romStart);
    romEnd_->setValue(v.romEnd);
    wAddress_->setValue(v.wAddress);
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j)
        reservedRam_->setItem(j, 0, hexItem(v.reservedRam[size_t(j)], 4));
    forcedFuses_->setText(RecordText(v.forcedFuses));
    chips_->clear();
    for (const std::string& chip : form_->chips().names) chips_->addItem(QString::fromStdString(chip));
    fillReadAlgorithm();
    showLoad();
}

void IcdInformationDialog::showLoad() {
    date_->setText(QString::fromStdString(form_->LoadDateText()));
    count_->setText(QString::fromStdString(form_->LoadCountText()));
}

// Rebuilds the table from form_->values.entries. A row stands for one entry or for two in
// succession; the address of the second then shows in the last column. Typed cells not yet in the
// entries are lost here, so the edit commands run takeReadAlgorithm first.
void IcdInformationDialog::fillReadAlgorithm() {
    const std::vector<ReadAlgorithmRow> rows = form_->Rows();
    readAlgorithm_->clearContents();
    readAlgorithm_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const ReadAlgorithmEntry& entry = form_->values.entries[size_t(rows[size_t(row)].entry)];
        readAlgorithm_->setItem(row, kStartColumn, hexItem(entry.address, 4));
        readAlgorithm_->setItem(row, kLengthColumn, hexItem(entry.count, 2));
        auto* how = new QComboBox(readAlgorithm_);
        FillValueList(how, ReadAlgorithmHowNames(), entry.how);
        readAlgorithm_->setCellWidget(row, kHowColumn, how);
        // The table is rebuilt after the list's signal has returned: the rebuild deletes the list.
        connect(
            how, &QComboBox::activated, this,
            [this, row, stored = entry.how](int index) {
                // Other cells may hold typed text that the refill below would overwrite with the
                // old entries.
                takeReadAlgorithm();
                const size_t names = ReadAlgorithmHowNames().size();
                form_->values.entries[size_t(form_->Rows()[size_t(row)].entry)].how =
                    size_t(index) < names ? uint8_t(index) : stored;
                fillReadAlgorithm();
            },
            Qt::QueuedConnection);
        if (rows[size_t(row)].entries == 2)
            readAlgorithm_->setItem(row, kAliasColumn,
                                    hexItem(form_->values.entries[size_t(rows[size_t(row)].entry + 1)].address, 4));
        else {
            // An item without flags cannot be selected or edited, so a one-entry row offers no
            // alias to type.
            auto* none = new QTableWidgetItem;
            none->setFlags(Qt::NoItemFlags);
            readAlgorithm_->setItem(row, kAliasColumn, none);
        }
    }
}

// The typed cells of the read-algorithm table into the entries.
void IcdInformationDialog::takeReadAlgorithm() {
    // Leaving the current cell makes the view commit its open editor; otherwise text still being
    // typed would be missing from the items read below.
    readAlgorithm_->setCurrentIndex(QModelIndex());
    const std::vector<ReadAlgorithmRow> rows = form_->Rows();
    for (int row = 0; row < int(rows.size()) && row < readAlgorithm_->rowCount(); ++row) {
        ReadAlgorithmEntry& entry = form_->values.entries[size_t(rows[size_t(row)].entry)];
        entry.address = uint16_t(hexCell(readAlgorithm_, row, kStartColumn));
        entry.count = uint8_t(hexCell(readAlgorithm_, row, kLengthColumn));
        // Only the address of the second entry has a cell; its count and how stay as they are.
        if (rows[size_t(row)].entries == 2)
            form_->values.entries[size_t(rows[size_t(row)].entry + 1)].address =
                uint16_t(hexCell(readAlgorithm_, row, kAliasColumn));
    }
}

void IcdInformationDialog::InsertRow() {
    if (!form_) return;
    // The typed cells reach the entries before the form inserts, because the refill takes its
    // contents from the entries.
    takeReadAlgorithm();
    const int row = readAlgorithm_->currentRow() < 0 ? 0 : readAlgorithm_->currentRow();
    form_->InsertRow(row);
    fillReadAlgorithm();
    readAlgorithm_->setCurrentCell(row, kStartColumn);
}

void IcdInformationDialog::RemoveRow() {
    if (!form_ || readAlgorithm_->currentRow() < 0) return;
    takeReadAlgorithm();
    const int row = readAlgorithm_->currentRow();
    form_->RemoveRow(row);
    fillReadAlgorithm();
    readAlgorithm_->setCurrentCell(std::min(row, readAlgorithm_->rowCount() - 1), kStartColumn);
}

void IcdInformationDialog::LoadFromHexFile() {
    if (!form_) return;
    // LoadExecutive is passed only the text and the date, so a start or size just typed has to be
    // in the form's values first. The values stay there even when the file dialog is cancelled;
    // the record is not written until Save.
    form_->values = Collect();
    const std::optional<OpenChoice> choice = files_.askOpenFile("HEX files|*.hex", 1, "");
    if (!choice) return;
    std::ifstream in(choice->path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    struct stat file {};
    // A file that did not open leaves the stream failed. stat supplies the modification time, from
    // which the load date is made.
    if (!in || ::stat(choice->path.c_str(), &file) != 0) {
        ShowErrorMessage(presenter_, choice->path + " cannot be read.");
        return;
    }
    const ExecutiveLoad load = form_->LoadExecutive(text.str(), LoadDateOf(file.st_mtime));
    if (!load.error.empty()) {
        ShowErrorMessage(presenter_, load.error);
        return;
    }
    showLoad();
    presenter_.show(std::to_string(load.count) + " bytes loaded.", "ICD Information", MessageKind::Information,
                    ButtonSet::Ok);
}

// Starts from the form's values, so whatever has no control here is carried over unchanged.
// Without an open record it returns default values.
DebuggerValues IcdInformationDialog::Collect() {
    DebuggerValues v = form_ ? form_->values : DebuggerValues{};
    if (!form_) return v;
    // Commits an open editor of the RAM table, as takeReadAlgorithm does for its own.
    reservedRam_->setCurrentIndex(QModelIndex());
    takeReadAlgorithm();
    // v was copied before takeReadAlgorithm wrote the typed rows into form_->values, so the
    // entries are copied again; without this line v would carry the old ones.
    v.entries = form_->values.entries;
    v.name = RecordBytes(name_->text());
    v.debugStart = start_->value();
    // Four digits typed into size_ or wAddress_ reach at most 0xFFFF, so the casts to 16 bits keep
    // them whole.
    v.debugSize = uint16_t(size_->value());
    v.romStart = romStart_->value();
    v.romEnd = romEnd_->value();
    v.wAddress = uint16_t(wAddress_->value());
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j)
        v.reservedRam[size_t(j)] = uint16_t(hexCell(reservedRam_, j, 0));
    v.forcedFuses = RecordBytes(forcedFuses_->text());
    return v;
}

bool IcdInformationDialog::Save() {
    if (!form_) return false;
    // The form takes the typed values before the attempt, so they are kept when SaveDebuggerForm
    // returns false and OK can be pressed again after a correction.
    form_->values = Collect();
    if (!SaveDebuggerForm(database_, *form_, presenter_)) return false;
    accept();
    return true;
}

}  // namespace zul
