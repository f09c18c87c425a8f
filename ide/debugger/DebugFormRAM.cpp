/*
 * Draws memory as an editable hex grid and binds that grid to the RAM logic. The grid holds no
 * data source of its own: it asks its callbacks for shape, text, colours and permission to edit,
 * and the window's constructor points each of them at the logic. A typed byte travels from the
 * delegate through the edit callback to the logic, and the logic asks for a redraw through
 * OnRepaint. The callbacks must therefore be set before the first Rebuild.
 */
#include "DebugFormRAM.h"

#include "IniFile.h"
#include "RamLogic.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// The data cells' editor: a byte as at most two hexadecimal digits, handed to the grid's `edit`.
class HexByteDelegate : public QStyledItemDelegate {
public:
    explicit HexByteDelegate(HexGridTable* table) : QStyledItemDelegate(table), table_(table) {}

    // A null return makes the view open no editor. Column 0 needs its own test because AddressAt
    // gives it the last address of the row above: with 8 columns, row 2 column 0 yields 15.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int address = table_->AddressAt(index.row(), index.column());
        if (index.column() == 0 || !table_->visible(address) || !table_->canEdit(address)) return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("hex2field"));
        editor->setMaxLength(2);
        // The pattern also accepts an empty field, so the user can clear it; setModelData then
        // drops the empty text and the byte stays as it was.
        editor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), editor));
        return editor;
    }
    // The table item is not written here. The byte goes only to the edit callback, and the cell
    // shows what the logic holds at the next Rebuild. One digit is enough: "5" is passed on as
    // 0x05.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        bool ok = false;
        const uint value = text.toUInt(&ok, 16);
        if (!ok || text.isEmpty()) return;
        table_->edit(table_->AddressAt(index.row(), index.column()), static_cast<uint8_t>(value));
    }

private:
    HexGridTable* table_;
};

}  // namespace

// The callbacks are still empty at this point, and calling an empty std::function throws, so
// nothing here may lead to Rebuild.
HexGridTable::HexGridTable(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(20);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);  // two hex digits always show whole in the 25-pixel columns
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new HexByteDelegate(this));
}

// Items already in the table are reused and only missing ones are created, so repeated redraws
// allocate nothing new while the shape stays the same. Contents and colours are set afresh for
// each cell.
void HexGridTable::Rebuild() {
    const int cols = columns();
    // The window passes the logic's row count less one, which is -1 for a count of 0; the table
    // then gets no rows.
    const int rows = std::max(0, dataRows());
    setColumnCount(cols + 1);
    setRowCount(rows);
    QStringList labels;
    // Labels are laid out from column 0, so the headings must include one for the address column.
    for (const std::string& h : headings()) labels << QString::fromStdString(h);
    setHorizontalHeaderLabels(labels);
    setColumnWidth(0, 35);
    for (int c = 1; c <= cols; ++c) setColumnWidth(c, 25);
    const QBrush blue(Qt::blue), red(Qt::red), black(Qt::black);
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    const bool current = isEnabled();
    for (int r = 0; r < rows; ++r) {
        auto* label = item(r, 0);
        if (!label) setItem(r, 0, label = new QTableWidgetItem);
        label->setText(QString::fromStdString(addressText(r)));
        label->setForeground(current ? black : grey);
        label->setFlags(Qt::ItemIsEnabled);
        for (int c = 1; c <= cols; ++c) {
            const int address = AddressAt(r, c);
            auto* cell = item(r, c);
            if (!cell) setItem(r, c, cell = new QTableWidgetItem);
            const bool shown = visible(address);
            // Padded to two digits and then upper-cased: 10 is shown as 0A.
            cell->setText(shown ? QStringLiteral("%1").arg(value(address), 2, 16, QLatin1Char('0')).toUpper()
                                : QString());
            // Grey for a disabled grid wins over red, and red for a changed byte wins over blue.
            cell->setForeground(!current ? grey : changed(address) ? red : blue);
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(shown ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
        }
    }
}

// The logic is held by reference and has to outlive this window.
TDebugFormRAM::TDebugFormRAM(DebugController* controller, RamLogic& logic, QWidget* parent)
    : TDebugDockForm(QStringLiteral("RAM"), controller, parent), logic_(logic) {
    setObjectName(QStringLiteral("TDebugFormRAM"));
    showsTargetValues_ = true;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    refresh_ = new QToolButton(body);
    refresh_->setText(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("BtnRefresh"));
    autoRead_ = new QCheckBox(QStringLiteral("Auto Read"), body);
    autoRead_->setObjectName(QStringLiteral("CheckBoxAutoRead"));
    autoRead_->setChecked(true);
    bar->addWidget(refresh_);
    bar->addWidget(autoRead_);
    bar->addStretch();
    layout->addLayout(bar);
    table_ = new HexGridTable(body);
    table_->setObjectName(QStringLiteral("ramtable"));
    table_->columns = [this] { return logic_.shape.columns; };
    // The logic's RowCount includes the header row, which the table keeps outside its data rows.
    table_->dataRows = [this] { return logic_.RowCount() - 1; };
    table_->headings = [this] { return logic_.shape.Headings(); };
    table_->addressText = [this](int row) { return logic_.AddressText(row); };
    table_->visible = [this](int a) { return logic_.CellVisible(a); };
    // An invisible address reads as 0, without indexing the logic's current bytes.
    table_->value = [this](int a) {
        return logic_.CellVisible(a) ? logic_.Current()[static_cast<size_t>(a)] : uint8_t{0};
    };
    table_->changed = [this](int a) { return logic_.CellChanged(a); };
    table_->canEdit = [this](int) { return logic_.CanEdit(); };
    table_->edit = [this](int a, uint8_t v) { logic_.EditByte(a, v); };
    table_->setEnabled(false);
    layout->addWidget(table_);
    setWidget(body);
    // Set after the callbacks, because a repaint asked for by the logic runs Rebuild, which calls
    // them.
    logic_.OnRepaint = [this] { table_->Rebuild(); };
    connect(refresh_, &QToolButton::clicked, this, [this] { logic_.ReadRam(true); });
    connect(autoRead_, &QCheckBox::toggled, this, [this](bool on) { logic_.autoRead = on; });
    table_->Rebuild();
    SetControlsEnabled(false);  // on from the session's start to its end
}

// The colours depend on isEnabled, so a change of state needs a redraw. The test of columns covers
// an event that arrives before the window has set the callbacks.
void HexGridTable::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && columns) Rebuild();
}

void TDebugFormRAM::Refresh() { logic_.Refresh(); }

bool TDebugFormRAM::SessionStarted() {
    // If the logic declines the session, the base class is not started either and the caller gets
    // false.
    if (!logic_.SessionStarted()) return false;
    table_->Rebuild();
    return TDebugDockForm::SessionStarted();
}

bool TDebugFormRAM::SessionEnded() {
    logic_.SessionEnded();
    return TDebugDockForm::SessionEnded();
}

bool TDebugFormRAM::LoadSettings(IniFile& ini) {
    logic_.LoadSettings(ini);
    // If this changes the box, its toggled signal writes the same value back to the logic, which
    // does no harm.
    autoRead_->setChecked(logic_.autoRead);
    return true;
}

bool TDebugFormRAM::SaveSettings(IniFile& ini) {
    logic_.autoRead = autoRead_->isChecked();
    logic_.SaveSettings(ini);
    return true;
}

void TDebugFormRAM::resizeEvent(QResizeEvent* event) {
    TDebugDockForm::resizeEvent(event);
    // Resize is given the new width and reports whether the shape changed, so dragging the
    // window's edge does not rebuild the grid at each step.
    if (logic_.shape.Resize(event->size().width())) table_->Rebuild();
}

std::vector<std::string> TDebugFormRAM::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
