/*
 * Lets the user choose which toolbars and buttons are visible and which shortcut keys the menu
 * commands have. The two pages work differently. Visibility is edited in a copy, toolbarChecks_,
 * which runs parallel to itemNames_, is filled at each show and reaches the toolbars only with OK.
 * Shortcuts are changed on the actions at once by Assign and Remove, and OK writes them to the
 * settings together with the toolbars. Where code fills a list, the list's signals are blocked so
 * that its handlers do not take the filling for user input.
 */
#include "CustomizeWindow.h"

#include "SettingsFile.h"
#include "ToolbarManager.h"
#include "ToolbarSettings.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zul {

namespace {

// The row that stands for a command without a key. The handlers recognise it by its text, so it
// must never be treated as a key.
const QString kNone = QStringLiteral("(none)");

// The buddy is the widget that gets the focus when the letter marked with & in the text is pressed
// with Alt.
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CustomizeWindow::CustomizeWindow(ToolbarManager& toolbars, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), toolbars_(toolbars), settings_(settings) {
    setObjectName(QStringLiteral("fqevtools"));
    setWindowTitle(QStringLiteral("Customize Window"));
    resize(367, 273);
    auto* pages = new QTabWidget(this);

    auto* toolbarPage = new QWidget;
    toolbarCheckListBox_ = new QListWidget(toolbarPage);
    for (const QString& name : ToolbarNames()) {
        // The item's text is also its key: itemIndex and the toolbar lookup both use it.
        auto* item = new QListWidgetItem(name, toolbarCheckListBox_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    toolbarCommands_ = new QListWidget(toolbarPage);
    toolbarDescMemo_ = new QPlainTextEdit(toolbarPage);
    toolbarDescMemo_->setReadOnly(true);
    // The description is a line or two; the lists take the height the window has.
    toolbarDescMemo_->setMaximumHeight(toolbarDescMemo_->fontMetrics().lineSpacing() * 3 + 12);
    auto* resetButton = new QPushButton(QStringLiteral("&Reset"), toolbarPage);
    auto* toolbarGrid = new QGridLayout(toolbarPage);
    toolbarGrid->addWidget(Label("&Toolbars:", toolbarCheckListBox_, toolbarPage), 0, 0);
    toolbarGrid->addWidget(Label("&Commands:", toolbarCommands_, toolbarPage), 0, 1);
    toolbarGrid->addWidget(toolbarCheckListBox_, 1, 0);
    toolbarGrid->addWidget(toolbarCommands_, 1, 1);
    toolbarGrid->addWidget(new QLabel(QStringLiteral("Description:"), toolbarPage), 2, 0);
    toolbarGrid->addWidget(toolbarDescMemo_, 3, 0, 1, 2);
    toolbarGrid->addWidget(resetButton, 4, 0);
    toolbarGrid->setRowStretch(1, 1);
    // Every toolbar in view, and as many commands (a toolbar has up to a dozen), with small glyphs.
    toolbarCommands_->setIconSize(QSize(20, 20));
    const int rows = int(ToolbarNames().size());
    // sizeHintForRow gives -1 for an empty list, so 22 is the least height of a row.
    const int rowHeight = std::max(toolbarCheckListBox_->sizeHintForRow(0), 22) + toolbarCommands_->spacing();
    for (QListWidget* list : {toolbarCheckListBox_, toolbarCommands_})
        list->setMinimumSize(160, rowHeight * rows + 2 * list->frameWidth() + 2);
    pages->addTab(toolbarPage, QStringLiteral("Toolbars"));

    auto* keyPage = new QWidget;
    categoryCB_ = new QComboBox(keyPage);
    commandsLB_ = new QListWidget(keyPage);
    currentKeysLB_ = new QListWidget(keyPage);
    hotKey_ = new QKeySequenceEdit(keyPage);
    assignB_ = new QPushButton(QStringLiteral("&Assign"), keyPage);
    removeB_ = new QPushButton(QStringLiteral("&Remove"), keyPage);
    auto* resetAll = new QPushButton(QStringLiteral("Re&set All"), keyPage);
    // The buttons wait for something to act on: Assign for a change in the key field, Remove for a
    // selected key.
    assignB_->setEnabled(false);
    removeB_->setEnabled(false);
    resetAll->setEnabled(false);
    // Two columns: the category and its commands; the chosen command's keys and a new key.
    auto* keyColumns = new QHBoxLayout(keyPage);
    auto* commandsColumn = new QVBoxLayout;
    commandsColumn->addWidget(Label("&Category:", categoryCB_, keyPage));
    commandsColumn->addWidget(categoryCB_);
    commandsColumn->addWidget(Label("C&ommands:", commandsLB_, keyPage));
    commandsColumn->addWidget(commandsLB_, 1);
    commandsLB_->setMinimumWidth(170);
    auto* keysColumn = new QVBoxLayout;
    keysColumn->addWidget(Label("C&urrent Key(s):", currentKeysLB_, keyPage));
    keysColumn->addWidget(currentKeysLB_, 1);
    keysColumn->addWidget(Label("Press &new shorcut key:", hotKey_, keyPage));
    keysColumn->addWidget(hotKey_);
    auto* keyButtons = new QHBoxLayout;
    for (QPushButton* b : {assignB_, removeB_, resetAll}) keyButtons->addWidget(b);
    keysColumn->addLayout(keyButtons);
    keyColumns->addLayout(commandsColumn, 1);
    keyColumns->addLayout(keysColumn, 1);
    pages->addTab(keyPage, QStringLiteral("Keyboard"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &CustomizeWindow::BitBtn1Click);
    connect(resetButton, &QPushButton::clicked, this, &CustomizeWindow::ResetToolbarsButtonClick);
    connect(toolbarCheckListBox_, &QListWidget::currentRowChanged, this, &CustomizeWindow::ToolbarCheckListBoxClick);
    connect(toolbarCheckListBox_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int index = itemIndex(item->text());
        // The size test matters after OK, when toolbarChecks_ is already empty while itemNames_
        // still holds the names.
        if (index >= 0 && size_t(index) < toolbarChecks_.size())
            toolbarChecks_[size_t(index)] = item->checkState() == Qt::Checked;
    });
    connect(toolbarCommands_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The visible text is the button's caption alone; the name its check is kept under, which
        // takes in the toolbar, is stored in the item's UserRole.
        const int index = itemIndex(item->data(Qt::UserRole).toString());
        if (index >= 0 && size_t(index) < toolbarChecks_.size())
            toolbarChecks_[size_t(index)] = item->checkState() == Qt::Checked;
    });
    connect(toolbarCommands_, &QListWidget::currentRowChanged, this, &CustomizeWindow::ToolbarCommandsClick);
    connect(categoryCB_, &QComboBox::activated, this, &CustomizeWindow::CategoryCBSelect);
    connect(commandsLB_, &QListWidget::currentRowChanged, this, &CustomizeWindow::CommandsLBClick);
    connect(currentKeysLB_, &QListWidget::currentRowChanged, this,
            [this](int row) { removeB_->setEnabled(row >= 0 && currentKeysLB_->item(0)->text() != kNone); });
    // Emptying the field also enables the button; AssignBClick tests for an empty key itself.
    connect(hotKey_, &QKeySequenceEdit::keySequenceChanged, this, [this] { assignB_->setEnabled(true); });
    connect(assignB_, &QPushButton::clicked, this, &CustomizeWindow::AssignBClick);
    connect(removeB_, &QPushButton::clicked, this, &CustomizeWindow::RemoveBClick);

    // FormCreate: the stored keys, and the categories of the main menu.
    toolbars_.LoadKeyAssignments(settings_.read());
    QStringList categories;
    // The categories stand in the order in which the commands first name them.
    for (const ToolbarManager::Command& command : toolbars_.commands(true))
        if (!categories.contains(command.category)) categories << command.category;
    categoryCB_->addItems(categories);
    // QComboBox sends `activated` only for a choice by the user, so the first category has to be
    // loaded by a direct call.
    if (!categories.isEmpty()) CategoryCBSelect(0);
}

// Gives -1 for an unknown name, and callers must test for it before they use it as an index.
int CustomizeWindow::itemIndex(const QString& name) const { return int(itemNames_.indexOf(name)); }

void CustomizeWindow::showEvent(QShowEvent* event) {
    // The checks are read again at each show, so ticks from an earlier show that were not
    // confirmed with OK are gone.
    FormShow();
    QDialog::showEvent(event);
}

void CustomizeWindow::FormShow() {
    itemNames_.clear();
    toolbarChecks_.clear();
    // Names and checks are filled in one loop, so position k means the same item in both.
    // BitBtn1Click also relies on this order when it goes through items() again.
    for (const ToolbarManager::Item& item : toolbars_.items()) {
        itemNames_ << item.name;
        toolbarChecks_.push_back(toolbars_.visible(item));
    }
    // Without the block each setCheckState would run the itemChanged handler. It also silences the
    // row change further down, which is why ToolbarCheckListBoxClick is called directly at the
    // end.
    const QSignalBlocker block(toolbarCheckListBox_);
    for (int row = 0; row < toolbarCheckListBox_->count(); ++row) {
        QListWidgetItem* item = toolbarCheckListBox_->item(row);
        const int index = itemIndex(item->text());
        item->setCheckState(index >= 0 && toolbarChecks_[size_t(index)] ? Qt::Checked : Qt::Unchecked);
    }
    toolbarCheckListBox_->setCurrentRow(0);
    ToolbarCheckListBoxClick();
}

// Rebuilds the command list for the selected toolbar. The ticks come from toolbarChecks_ and not
// from the real buttons, so choices not yet confirmed survive a switch to another toolbar and
// back.
void CustomizeWindow::ToolbarCheckListBoxClick() {
    const QSignalBlocker block(toolbarCommands_);
    toolbarCommands_->clear();
    toolbarDescMemo_->clear();
    const QListWidgetItem* current = toolbarCheckListBox_->currentItem();
    if (!current) return;
    QToolBar* bar = toolbars_.toolbar(current->text());
    if (!bar) return;
    for (QAction* button : bar->actions()) {
        if (button->isSeparator()) continue;
        const QString name = ToolbarButtonName(current->text(), button->text());
        const int index = itemIndex(name);
        // A button that is not among the manager's items has no check to edit and is left out.
        if (index < 0) continue;
        auto* item = new QListWidgetItem(button->icon(), button->text(), toolbarCommands_);
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(toolbarChecks_[size_t(index)] ? Qt::Checked : Qt::Unchecked);
        // The tool tip doubles as the description that ToolbarCommandsClick shows below the lists.
        item->setToolTip(button->toolTip());
    }
}

void CustomizeWindow::ToolbarCommandsClick() {
    const QListWidgetItem* item = toolbarCommands_->currentItem();
    toolbarDescMemo_->setPlainText(item ? item->toolTip() : QString());
}

// Puts the defaults into the copy and the lists only; the toolbars follow with OK. Shortcut keys
// are not touched.
void CustomizeWindow::ResetToolbarsButtonClick() {
    for (size_t k = 0; k < toolbarChecks_.size(); ++k)
        toolbarChecks_[k] = DefaultToolbarVisible(itemNames_[qsizetype(k)]);
    {
        const QSignalBlocker block(toolbarCheckListBox_);
        for (int row = 0; row < toolbarCheckListBox_->count(); ++row) {
            QListWidgetItem* item = toolbarCheckListBox_->item(row);
            item->setCheckState(DefaultToolbarVisible(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    toolbarCheckListBox_->setCurrentRow(0);
    // Called directly because the row may already have been 0, in which case no signal comes and
    // the old ticks of its commands would stay.
    ToolbarCheckListBoxClick();
}

void CustomizeWindow::BitBtn1Click() {
    const QList<ToolbarManager::Item> items = toolbars_.items();
    // The checks must be on the toolbars before the saving below, because SaveToolbars is handed
    // only the settings file and not the checks.
    for (qsizetype k = 0; k < items.size() && size_t(k) < toolbarChecks_.size(); ++k)
        toolbars_.setVisible(items[k], toolbarChecks_[size_t(k)]);
    toolbars_.TidyToolbars();
    toolbarChecks_.clear();
    std::string error;
    // Keys and toolbars go out in one update. When it fails, the reason is passed to OnMessage if
    // that is set, and the dialog closes all the same.
    const bool saved = settings_.update(
        [this](IniFile& ini) {
            toolbars_.SaveKeyAssignments(ini);
            toolbars_.SaveToolbars(ini);
        },
        &error);
    // Not saved: the toolbars stay as chosen for this session.
    if (!saved && OnMessage) OnMessage(SettingsNotSavedText(settings_.path(), error));
    accept();
}

void CustomizeWindow::CategoryCBSelect(int index) {
    // Needed for the call from the constructor; after a choice by the user the index is already
    // set. It does not send `activated`, so this method is not entered again.
    categoryCB_->setCurrentIndex(index);
    commandsLB_->clear();
    assignB_->setEnabled(false);
    removeB_->setEnabled(false);
    for (const ToolbarManager::Command& command : toolbars_.commands(true)) {
        if (command.category != categoryCB_->currentText()) continue;
        auto* item = new QListWidgetItem(PlainCaption(command.action->text()), commandsLB_);
        // The action itself is kept with the row, so two commands with the same caption stay
        // distinct. It is stored as a QObject pointer, and selectedCommand casts it back.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(command.action)));
    }
}

// Null when no row is selected, which the callers test for.
QAction* CustomizeWindow::selectedCommand() const {
    const QListWidgetItem* item = commandsLB_->currentItem();
    return item ? qobject_cast<QAction*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

void CustomizeWindow::CommandsLBClick() {
    const QSignalBlocker block(currentKeysLB_);
    currentKeysLB_->clear();
    assignB_->setEnabled(false);
    removeB_->setEnabled(false);
    QAction* command = selectedCommand();
    if (!command) return;
    const QList<QKeySequence> keys = command->shortcuts();
    // The first shortcut is the leading one: when it is empty, the command counts as having no
    // key.
    if (keys.isEmpty() || keys.first().isEmpty()) {
        currentKeysLB_->addItem(kNone);
        return;
    }
    for (const QKeySequence& key : keys) currentKeysLB_->addItem(key.toString(QKeySequence::NativeText));
}

void CustomizeWindow::AssignBClick() {
    QAction* command = selectedCommand();
    const QKeySequence key = hotKey_->keySequence();
    if (!command || key.isEmpty()) return;
    QList<QKeySequence> keys = command->shortcuts();
    // The "(none)" row has to go before a real key is listed. The action may still hold an empty
    // first entry; the new key then fills that place instead of being added behind it.
    if (currentKeysLB_->count() > 0 && currentKeysLB_->item(0)->text() == kNone) {
        currentKeysLB_->clear();
        if (keys.isEmpty())
            keys << key;
        else
            keys[0] = key;
    } else {
        keys << key;
    }
    command->setShortcuts(keys);
    currentKeysLB_->addItem(key.toString(QKeySequence::NativeText));
    // Stays off until the key field changes again, so a second click cannot add the same key
    // twice.
    assignB_->setEnabled(false);
}

void CustomizeWindow::RemoveBClick() {
    QAction* command = selectedCommand();
    const int row = currentKeysLB_->currentRow();
    if (!command || row < 0) return;
    QList<QKeySequence> keys = command->shortcuts();
    if (row == 0) {
        // The first entry is emptied, not taken out. For a command with a single key, the loop
        // below then drops the empty entry, and the action ends with no shortcuts.
        if (!keys.isEmpty()) keys[0] = QKeySequence();
    } else if (row < keys.size()) {
        keys.removeAt(row);
    }
    // Trailing empty keys carry nothing.
    while (!keys.isEmpty() && keys.last().isEmpty()) keys.removeLast();
    command->setShortcuts(keys);
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete currentKeysLB_->takeItem(row);
    if (currentKeysLB_->count() == 0) currentKeysLB_->addItem(kNone);
    // Comes last because taking the row out can move the selection to another key, and the handler
    // for that enables the button again.
    removeB_->setEnabled(false);
}

}  // namespace zul
