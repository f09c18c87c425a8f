/*
 * Lets the user keep a list of expressions and see their values, with a dialog to compose one. The
 * logic owns the entries; the table is only a picture of them that ShowGrid redraws after each
 * change. Edits reach the logic either from a cell typed into, through CellChanged, or from the
 * dialog, through RunDialog. Filling the table raises the same signal as typing does, so the
 * filling_ flag tells the two apart. The menu actions work on the table's current row, which a
 * right click on a cell sets first.
 */
#include "DebugFormWatches.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// --- The watch entry dialog ----------------------------------------------------------------------

TfqevdbgWatch::TfqevdbgWatch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfqevdbgwatch"));
    setWindowTitle(QStringLiteral("Watch entry"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Expresion (in a valid C syntax):"), this));
    watchstring = new QLineEdit(this);
    watchstring->setObjectName(QStringLiteral("watchstring"));
    layout->addWidget(watchstring);

    auto* box = new QGroupBox(QStringLiteral("Format"), this);
    auto* grid = new QGridLayout(box);
    format = new QButtonGroup(this);
    // The position in this list becomes the button's id, which Prepare and Result cast from and to
    // WatchFormat, so the order has to match that enumeration.
    const char* names[] = {"Decimal", "Hex", "Binary", "Character", "String", "Float decimal places:"};
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(names[i]), box);
        format->addButton(radio, i);
        // The buttons fill the grid downwards, three to a column: number 4 lands in row 1, column
        // 1. Number 5 lands in row 2, column 1, with the box for its decimal places to the right.
        grid->addWidget(radio, i % 3, i / 3);
    }
    format->button(0)->setChecked(true);
    formatplaces = new QSpinBox(box);
    formatplaces->setObjectName(QStringLiteral("formatplaces"));
    formatplaces->setRange(0, 9);
    formatplaces->setValue(4);
    // The first button was checked before the handler below is connected, so the box has to be
    // hidden by hand.
    formatplaces->setVisible(false);
    grid->addWidget(formatplaces, 2, 2);
    // The signal comes both for the button going off and for the one coming on, so the handler
    // ignores its arguments and asks the group which button is checked.
    connect(format, &QButtonGroup::idToggled, this,
            [this](int, bool) { formatplaces->setVisible(format->checkedId() == 5); });
    layout->addWidget(box);

    // Builds a label, a list and an Insert button. The list is stored through the reference, and
    // the button is returned so that the caller can connect it.
    auto addList = [&](const QString& label, QComboBox*& list, const char* name, const char* button) {
        layout->addWidget(new QLabel(label, this));
        auto* row = new QHBoxLayout;
        list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setMinimumWidth(240);
        auto* insert = new QToolButton(this);
        insert->setObjectName(QString::fromLatin1(button));
        insert->setText(QStringLiteral("Insert"));
        insert->setToolTip(QStringLiteral("Insert into the expression"));
        row->addWidget(list, 1);
        row->addWidget(insert);
        layout->addLayout(row);
        return insert;
    };
    connect(addList(QStringLiteral("Variables in scope at cursor location:"), variables, "variables", "BitBtn3"),
            &QToolButton::clicked, this, &TfqevdbgWatch::InsertVariable);
    connect(addList(QStringLiteral("#defines:"), defines, "defines", "BitBtn4"), &QToolButton::clicked, this,
            &TfqevdbgWatch::InsertDefine);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("Add Watch"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // QDialog::accept is virtual, so the click reaches this class's accept, which may fill in an
    // empty expression first.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets up the dialog for adding or editing and has to run before it is shown. When adding, the
// expression argument is ignored.
void TfqevdbgWatch::Prepare(const WatchSymbols& symbols, bool edit, const std::string& expression) {
    variables->clear();
    for (const std::string& v : symbols.variables) variables->addItem(q(v));
    defines->clear();
    for (const std::string& d : symbols.defines) defines->addItem(q(d));
    // The first entry is preselected so that Insert has something to take; with an empty list the
    // index is -1 and the insert methods do nothing.
    variables->setCurrentIndex(variables->count() ? 0 : -1);
    defines->setCurrentIndex(defines->count() ? 0 : -1);
    if (!edit) {
        watchstring->clear();
        format->button(0)->setChecked(true);
        BitBtn1->setText(QStringLiteral("Add Watch"));
        return;
    }
    BitBtn1->setText(QStringLiteral("Edit Watch"));
    // An entry stores its format inside the expression text. It is taken apart here for the
    // controls, and Result joins it again.
    const WatchParts parts = SplitWatchExpression(expression);
    watchstring->setText(q(parts.expression));
    format->button(static_cast<int>(parts.format))->setChecked(true);
    // The places mean something only for Float, so for other formats the box keeps the value it
    // had.
    if (parts.format == WatchFormat::Float) formatplaces->setValue(parts.places);
}

std::string TfqevdbgWatch::Result() const {
    return JoinWatchExpression(watchstring->text().toStdString(), static_cast<WatchFormat>(format->checkedId()),
                               formatplaces->value());
}

// The name is added at the end of the text, wherever the cursor stands. The list used last is
// remembered for accept.
void TfqevdbgWatch::InsertVariable() {
    if (variables->currentIndex() < 0) return;
    watchstring->setText(watchstring->text() + q(VariableName(variables->currentText().toStdString())));
    lastWasDefine_ = false;
}

void TfqevdbgWatch::InsertDefine() {
    if (defines->currentIndex() < 0) return;
    watchstring->setText(watchstring->text() + q(DefineName(defines->currentText().toStdString())));
    lastWasDefine_ = true;
}

void TfqevdbgWatch::accept() {
    // Pressing the button with no expression takes the current entry of the list inserted from
    // last, so a watch can be added without using Insert.
    if (watchstring->text().isEmpty()) {
        if (lastWasDefine_)
            InsertDefine();
        else
            InsertVariable();
    }
    QDialog::accept();
}

// --- The Watches window --------------------------------------------------------------------------

TDebugFormWatches::TDebugFormWatches(DebugController* controller, WatchContext context, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Watches"), controller, parent), logic_(std::move(context)) {
    setObjectName(QStringLiteral("TDebugFormWatches"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(new QLabel(QStringLiteral("Watches:"), body));
    addbut_ = new QToolButton(body);
    addbut_->setObjectName(QStringLiteral("addbut"));
    addbut_->setText(QStringLiteral("+"));
    addbut_->setToolTip(QStringLiteral("Add"));
    subbut_ = new QToolButton(body);
    subbut_->setObjectName(QStringLiteral("subbut"));
    subbut_->setText(QStringLiteral("-"));
    subbut_->setToolTip(QStringLiteral("Delete"));
    bar->addWidget(addbut_);
    bar->addWidget(subbut_);
    bar->addStretch();
    layout->addLayout(bar);

    watchtable_ = new QTableWidget(1, 2, body);
    watchtable_->setObjectName(QStringLiteral("watchtable"));
    watchtable_->setHorizontalHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value")});
    watchtable_->verticalHeader()->hide();
    watchtable_->verticalHeader()->setDefaultSectionSize(20);
    watchtable_->setColumnWidth(0, 75);
    watchtable_->setColumnWidth(1, 152);
    watchtable_->horizontalHeader()->setStretchLastSection(true);
    watchtable_->setSelectionMode(QAbstractItemView::SingleSelection);
    watchtable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    watchtable_->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Mouse and context menu events are delivered to the viewport and not to the table itself, so
    // the filter has to sit there.
    watchtable_->viewport()->installEventFilter(this);
    layout->addWidget(watchtable_);
    setWidget(body);

    PopupMenu1_ = new QMenu(this);
    // This action and the others kept in members apply to one row, and PreparePopup hides them
    // when the click is not on a cell.
    edit_ = PopupMenu1_->addAction(QStringLiteral("Edit Watch..."), this, &TDebugFormWatches::EditWatch);
    PopupMenu1_->addAction(QStringLiteral("Add Watch..."), this, &TDebugFormWatches::AddWatch);
    PopupMenu1_->addSeparator();
    delete_ = PopupMenu1_->addAction(QStringLiteral("Delete Watch"), this, &TDebugFormWatches::DeleteWatch);
    copyExpression_ =
        PopupMenu1_->addAction(QStringLiteral("Copy Watch Expression"), this, &TDebugFormWatches::CopyExpression);
    copyValue_ = PopupMenu1_->addAction(QStringLiteral("Copy Watch Value"), this, &TDebugFormWatches::CopyValue);
    PopupMenu1_->addAction(QStringLiteral("Delete All watches"), this, &TDebugFormWatches::DeleteAll);

    connect(addbut_, &QToolButton::clicked, this, &TDebugFormWatches::AddWatch);
    connect(subbut_, &QToolButton::clicked, this, &TDebugFormWatches::DeleteWatch);
    connect(watchtable_, &QTableWidget::cellChanged, this, &TDebugFormWatches::CellChanged);
    ShowGrid();
}

// Redraws the table from the logic's entries. The flag must stay set until the last item is in
// place, since each setItem raises cellChanged and CellChanged would otherwise treat it as the
// user's edit.
void TDebugFormWatches::ShowGrid() {
    filling_ = true;
    const auto& entries = logic_.Entries();
    const bool current = logic_.ValuesCurrent();
    watchtable_->setHorizontalHeaderLabels(
        {QStringLiteral("Expression"), current ? QStringLiteral("Value") : QStringLiteral("Value (not current)")});
    watchtable_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        auto* expression = new QTableWidgetItem(q(entries[static_cast<size_t>(row)].expression));
        auto* value = new QTableWidgetItem(q(entries[static_cast<size_t>(row)].value));
        // Values are results, so only the expression column can be typed into.
        value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        if (!current) {
            // The last values read before the unit was lost: grey and slanted, and said so.
            value->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
            QFont font = value->font();
            font.setItalic(true);
            value->setFont(font);
            value->setToolTip(QStringLiteral("Not current: the connection to the debugger unit is lost"));
        }
        // The table takes ownership of the new items and deletes those they replace, so no pointer
        // to an item may be kept across a call of ShowGrid.
        watchtable_->setItem(row, 0, expression);
        watchtable_->setItem(row, 1, value);
    }
    filling_ = false;
}

// Passes a typed expression to the logic. The whole grid is then redrawn, because the logic
// decides what the entries look like after an edit.
void TDebugFormWatches::CellChanged(int row, int column) {
    if (filling_ || column != 0 || row < 0) return;
    logic_.EditEnded(static_cast<size_t>(row), watchtable_->item(row, 0)->text().toStdString());
    ShowGrid();
}

void TDebugFormWatches::Refresh() {
    logic_.EvaluateAllWatches();
    ShowGrid();
}

bool TDebugFormWatches::SessionStarted() {
    // The list is cleared at the start as well as at the end of a session, so watches from the
    // settings have to be loaded after this call.
    logic_.Clear();
    ShowGrid();
    return TDebugDockForm::SessionStarted();
}

bool TDebugFormWatches::SessionEnded() {
    // Settings have to be saved before this point, while the logic still has its entries.
    logic_.Clear();
    ShowGrid();
    return TDebugDockForm::SessionEnded();
}

// Unlike the end of a session, a lost connection keeps the entries with their last values; they
// are only marked, and ShowGrid then draws them grey and italic.
void TDebugFormWatches::TargetLost() {
    logic_.MarkNotCurrent();
    ShowGrid();
}

bool TDebugFormWatches::LoadSettings(IniFile& ini) {
    logic_.LoadSettings(ini);
    watchtable_->setColumnWidth(0, logic_.ExpressionColumnWidth);
    ShowGrid();
    return true;
}

bool TDebugFormWatches::SaveSettings(IniFile& ini) {
    // The user may have dragged the column, so its width is read back from the table before the
    // logic writes the settings.
    logic_.ExpressionColumnWidth = watchtable_->columnWidth(0);
    return logic_.SaveSettings(ini);
}

// Serves both adding and editing; the two differ in how the dialog is prepared and in whether its
// result replaces an entry or becomes a new one.
void TDebugFormWatches::RunDialog(bool edit) {
    const int row = watchtable_->currentRow();
    // Without a current cell the row is -1. The upper bound is checked against the logic's
    // entries, because they are what gets indexed.
    if (edit && (row < 0 || row >= static_cast<int>(logic_.Entries().size()))) return;
    TfqevdbgWatch dialog(this);
    dialog.Prepare(logic_.Symbols(), edit,
                   edit ? logic_.Entries()[static_cast<size_t>(row)].expression : std::string());
    if (ExecDialog(dialog) != QDialog::Accepted) return;
    if (edit)
        logic_.Replace(static_cast<size_t>(row), dialog.Result());
    else
        logic_.Insert(dialog.Result());
    // All watches are evaluated again, not just the new one, so the grid shows values read at the
    // same time.
    logic_.EvaluateAllWatches();
    ShowGrid();
}

void TDebugFormWatches::AddWatch() { RunDialog(false); }
void TDebugFormWatches::EditWatch() { RunDialog(true); }

void TDebugFormWatches::DeleteWatch() {
    const int row = watchtable_->currentRow();
    // The row is only tested for being non-negative here; the logic reports whether it deleted an
    // entry, and only then is the grid redrawn.
    if (row >= 0 && logic_.Delete(static_cast<size_t>(row))) ShowGrid();
}

void TDebugFormWatches::DeleteAll() {
    logic_.Clear();
    ShowGrid();
}

// The text comes from the logic's entry and not from the cell, so a cell still being edited yields
// the stored expression.
void TDebugFormWatches::CopyExpression() {
    const int row = watchtable_->currentRow();
    if (row >= 0 && row < static_cast<int>(logic_.Entries().size()))
        QApplication::clipboard()->setText(q(logic_.Entries()[static_cast<size_t>(row)].expression));
}

// Copies the value as last evaluated, without reading the target again; after a lost connection
// that is the old value.
void TDebugFormWatches::CopyValue() {
    const int row = watchtable_->currentRow();
    if (row >= 0 && row < static_cast<int>(logic_.Entries().size()))
        QApplication::clipboard()->setText(q(logic_.Entries()[static_cast<size_t>(row)].value));
}

// Away from a cell only Add Watch and Delete All remain, as they need no row.
void TDebugFormWatches::PreparePopup(bool onDataCell) {
    for (QAction* a : {edit_, delete_, copyExpression_, copyValue_}) a->setVisible(onDataCell);
}

bool TDebugFormWatches::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchtable_->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A double click on the empty area adds a watch. On a cell the event passes on, and
            // the table opens its own editor.
            if (!watchtable_->indexAt(at).isValid()) {
                AddWatch();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            const QModelIndex index = watchtable_->indexAt(menu->pos());
            // The menu's actions look at the current row, so the clicked cell has to become
            // current before the menu opens.
            if (index.isValid()) watchtable_->setCurrentCell(index.row(), index.column());
            PreparePopup(index.isValid());
            // popup returns at once and the chosen action runs later, so nothing after this line
            // can count on the user's choice.
            PopupMenu1_->popup(menu->globalPos());
            return true;
        }
    }
    return TDebugDockForm::eventFilter(watched, event);
}

std::vector<std::string> TDebugFormWatches::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
