/*
 * Shows the program image as a one-column table whose rows come from the logic on demand. A load
 * resets the model, since the number of rows may differ, whereas a halt or a breakpoint change
 * only repaints, which leaves the scroll position and the selection alone. After a halt the window
 * first scrolls if the logic asks for another top row, then repaints the marks.
 */
#include "DebugFormROM.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QColor>
#include <QFontDatabase>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace zul {

// Keeps no copy of the rows: each data call asks the logic for text and colours. Whoever changes
// the logic must therefore call Reset when rows come or go, or Changed when only their look does.
class RomTableModel : public QAbstractTableModel {
public:
    explicit RomTableModel(RomLogic& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : logic_.RowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(logic_.RowText(row).substr(0, 80));
        case Qt::ForegroundRole:
            return QColor(logic_.IsBreakRow(row) ? Qt::red : Qt::black);
        case Qt::BackgroundRole:
            return QColor(logic_.IsPcRow(row) ? Qt::yellow : Qt::white);
        default:
            return {};
        }
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void Changed() {
        // With no rows there is no valid index to report, hence the test.
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }

private:
    RomLogic& logic_;
};

namespace {
// The selected row keeps the selection colours, with red text when it carries a breakpoint.
class RomRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A selected row is drawn with the palette's HighlightedText and not with the model's
    // foreground colour, so the red of a breakpoint has to be copied there.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
};
}  // namespace

TDebugFormROM::TDebugFormROM(DebugController* controller, RomSession session, QWidget* parent)
    : TDebugDockForm(QStringLiteral("ROM"), controller, parent), logic_(std::move(session)) {
    setObjectName(QStringLiteral("TDebugFormROM"));
    model_ = new RomTableModel(logic_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("romtable"));
    table_->setModel(model_);
    table_->setItemDelegate(new RomRowDelegate(table_));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(17);
    table_->setColumnWidth(0, 235);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setShowGrid(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setEnabled(false);
    connect(table_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { logic_.ShowSourceOf(index.row()); });
    setWidget(table_);
    // Breakpoints alter only the colours of rows, so a repaint is enough.
    if (controller_) controller_->AddBreaksListener([this] { Repaint(); });
}

void TDebugFormROM::LoadHexImage(const std::string& file) {
    try {
        logic_.LoadHexImage(file);
    } catch (...) {
        model_->Reset();
        throw;
    }
    model_->Reset();
}

void TDebugFormROM::Repaint() { model_->Changed(); }

void TDebugFormROM::Refresh() {
    const int rowHeight = table_->verticalHeader()->defaultSectionSize();
    // With 17-pixel rows a viewport 340 pixels high holds 20 rows; the minimum of 1 covers a
    // window squeezed flatter than one row.
    const int visible = std::max(1, table_->viewport()->height() / rowHeight);
    // rowAt gives -1 when there is no row at the top, as in an empty table.
    const int top = std::max(0, table_->rowAt(0));
    const int newTop = RomLogic::TopRowFor(logic_.PcRow(), top, visible);
    if (newTop != top && newTop < model_->rowCount())
        table_->scrollTo(model_->index(newTop, 0), QAbstractItemView::PositionAtTop);
    // Needed even without scrolling, because the PC's mark may have moved to another visible row.
    Repaint();
}

std::vector<std::string> TDebugFormROM::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
