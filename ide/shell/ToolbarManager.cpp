/*
 * Builds the toolbars from the main menu and keeps their state in the settings. BuildToolbars
 * fills the map of items, then restores visibility and positions, tidies, and lays out default
 * rows when no positions were stored. The map is what showing, hiding, saving and group enabling
 * work on, so they do nothing useful before that call. Shortcuts take another path: they are read
 * from and written to the menu actions directly, with keys made by commands().
 */
#include "ToolbarManager.h"

#include "CommandIcons.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "ToolbarSettings.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QIcon>
#include <QIODevice>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <climits>

namespace zul {

namespace {

constexpr const char* kToolbar = "Toolbar";
constexpr const char* kPosition = "Toolbar Position";
constexpr const char* kShortcuts = "Shortcuts";
constexpr const char* kTag = "tag";                  // a button's command group
constexpr const char* kToolbarFlag = "toolbarFlag";  // a command's toolbar flag (bit 0x200 of its tag)

// A toolbar button that follows a menu command and triggers it.
QAction* ButtonFor(QAction* command, QObject* parent) {
    auto* button = new QAction(command->icon(), PlainCaption(command->text()), parent);
    // Visibility is left out on purpose of the copied state: a button's own visibility is what the
    // settings store, and a change of the command must not undo it.
    const auto follow = [button, command] {
        button->setIcon(command->icon());
        button->setText(PlainCaption(command->text()));
        button->setToolTip(command->statusTip().isEmpty() ? PlainCaption(command->text()) : command->statusTip());
        button->setStatusTip(command->statusTip());
        button->setEnabled(command->isEnabled());
        button->setCheckable(command->isCheckable());
        button->setChecked(command->isChecked());
    };
    follow();
    // The button is the context object, so the connection ends with the button and the lambda
    // can't touch a deleted one.
    QObject::connect(command, &QAction::changed, button, follow);
    // Clicking a checkable button toggles the button first; the triggered command then toggles
    // too, and its change signal copies the final state back.
    QObject::connect(button, &QAction::triggered, command, [command] { command->trigger(); });
    return button;
}

// Separators at either end go, and of two adjacent separators the first.
void TrimSeparators(QToolBar& bar) {
    QList<QAction*> actions = bar.actions();
    for (qsizetype k = 0; k < actions.size(); ++k) {
        const bool last = k + 1 == actions.size();
        if (actions[k]->isSeparator() && (k == 0 || last || actions[k + 1]->isSeparator())) {
            bar.removeAction(actions[k]);
            delete actions[k];
            actions.removeAt(k);
            // Starts over, since a removal can leave another separator at the front or next to
            // one. Separator, separator, A, separator shrinks from the front in two passes, then
            // loses its last, leaving A.
            k = -1;
        }
    }
}

// Qt floats a toolbar only when the user drags it off or when a saved window state says so. A
// toolbar stored as floating is therefore floated through the window's own state: there each
// toolbar's entry is its object name, a byte of flags, two integers and then its rectangle packed
// into two words, the lowest bit of the first telling that it floats (x and y offset by 0x7FFF).
// A docked toolbar's rectangle is stored as two zero words, which tells that the entry was found.
// False when the state does not hold the entry where it is expected; the toolbars then stay docked.
bool FloatToolbars(QMainWindow& window, const std::vector<std::pair<QToolBar*, QRect>>& floating) {
    if (floating.empty()) return true;
    QByteArray state = window.saveState();
    for (const auto& [bar, rect] : floating) {
        QByteArray name;
        {
            QDataStream out(&name, QIODevice::WriteOnly);
            // Written by QDataStream as the state itself is, with the length before the
            // characters, so a name that is only the beginning of another does not match.
            out << bar->objectName();
        }
        const qsizetype at = state.lastIndexOf(name);
        const qsizetype geometry = at + name.size() + 1 + 4 + 4;
        // One entry that fails this test ends the whole attempt before restoreState(), so no
        // toolbar is floated halfway.
        if (at < 0 || geometry + 8 > state.size() || state.mid(geometry, 8) != QByteArray(8, '\0')) return false;
        const auto field = [](int value) { return quint32(std::max(0, value)) & 0xFFFF; };
        // The final shift drops the top bit of the width, leaving 15 bits for it. For a toolbar of
        // 200 x 40 at (100, 50), x becomes 32867 and y 32817, and the words are 26280135 and
        // 2654257. The offset lets positions left of or above the screen origin be stored.
        const quint32 first = (((field(rect.width()) << 16) | field(rect.x() + 0x7FFF)) << 1) | 1;
        const quint32 second = (field(rect.height()) << 16) | field(rect.y() + 0x7FFF);
        QByteArray packed;
        {
            QDataStream out(&packed, QIODevice::WriteOnly);
            out << first << second;
        }
        // Eight bytes replace eight, so the rest of the state keeps its layout for the next
        // toolbar's search.
        state.replace(geometry, 8, packed);
    }
    return window.restoreState(state);
}

}  // namespace

void ToolbarManager::addItem(const QString& name, QToolBar* toolbar, QAction* button) {
    // An item whose name differs from an earlier one only in case, or not at all, takes that one's
    // place in the map.
    items_.insert(name.toLower(), Item{name, toolbar, button});
}

// The pointer leads into the map, so don't keep it across a call of BuildToolbars, which clears
// and refills it.
const ToolbarManager::Item* ToolbarManager::find(const QString& name) const {
    const auto it = items_.constFind(name.toLower());
    return it == items_.cend() ? nullptr : &*it;
}

QToolBar* ToolbarManager::toolbar(const QString& name) const {
    const Item* item = find(name);
    return item ? item->toolbar : nullptr;
}

bool ToolbarManager::visible(const Item& item) const {
    // isHidden() tells whether the toolbar itself was hidden; isVisible() would also be false
    // while the main window is not yet shown.
    return item.toolbar ? !item.toolbar->isHidden() : item.button->isVisible();
}

void ToolbarManager::setVisible(const Item& item, bool visible) {
    if (item.toolbar)
        item.toolbar->setVisible(visible);
    else
        item.button->setVisible(visible);
}

void ToolbarManager::BuildToolbars(const IniFile& settings) {
    items_.clear();
    for (const QString& name : ToolbarNames()) {
        QToolBar* bar = nullptr;
        if (name == QLatin1String("Compiler-Select")) {
            // The main window owns and fills this toolbar. It is registered here for visibility
            // and position, but gets no buttons from a menu.
            bar = main_.compilerToolBar();
        } else {
            bar = new QToolBar(name, &main_);
            bar->setObjectName(QStringLiteral("ToolBar") + name);
            bar->setIconSize(QSize(16, 16));
            main_.addToolBar(Qt::TopToolBarArea, bar);
            // Stays hidden until RestoreToolbars decides from the settings or the default table.
            bar->hide();
        }
        addItem(name, bar, nullptr);
        // The File menu's toolbar goes by "General" inside the program; the other names are looked
        // up as menu names unchanged.
        QMenu* menu = main_.menuNamed(name == QLatin1String("General") ? QStringLiteral("File") : name);
        if (!menu || name == QLatin1String("Compiler-Select")) continue;
        for (QAction* command : menu->actions()) {
            if (command->isSeparator()) {
                bar->addSeparator();
                continue;
            }
            if (command->menu()) continue;
            // The icon is set on the menu command before the button is made, so both show it. For
            // "&Copy" in Edit the button name "Edit Copy" leads to EditCopy.svg. A command still
            // without an icon gets no button.
            if (command->icon().isNull()) {
                const QString icon = ToolbarIconPath(ToolbarButtonName(name, command->text()));
                if (QFile::exists(icon)) command->setIcon(CommandIcon(icon));
            }
            if (command->icon().isNull()) continue;
            QAction* button = ButtonFor(command, bar);
            // Puts the button into command group 0, the group that SetToolbarGroupEnabled compares
            // with.
            button->setProperty(kTag, 0);
            bar->addAction(button);
            addItem(ToolbarButtonName(name, command->text()), nullptr, button);
        }
        // Needed after the loop because skipped commands and sub-menus can leave separators with
        // nothing between them.
        TrimSeparators(*bar);
    }
    if (RestoreToolbars(settings)) {
        TidyToolbars();
    } else {
        // Tidying comes before arranging: it can hide toolbars and separators, and the row layout
        // counts a hidden toolbar as having no width.
        TidyToolbars();
        ArrangeDefaultToolbars();
    }
}

bool ToolbarManager::RestoreToolbars(const IniFile& settings) {
    const bool positions = settings.sectionExists(kPosition);
    if (positions) {
        // Docked toolbars go back in rows: sorted by their top, then their left. A floating toolbar
        // is docked first and then floated at its stored rectangle.
        struct Place {
            int top, left;
            QToolBar* bar;
        };
        std::vector<Place> places;
        std::vector<std::pair<QToolBar*, QRect>> floating;
        for (const QString& name : ToolbarNames()) {
            QToolBar* bar = toolbar(name);
            if (!bar) continue;
            const std::string stored = StoredToolbarName(name).toStdString();
            // LONG_MIN marks a missing value. A toolbar without a stored left or top is left where
            // it stands, though its visibility is still restored below.
            const long left = settings.readInteger(kPosition, stored + " left", LONG_MIN);
            const long top = settings.readInteger(kPosition, stored + " top", LONG_MIN);
            if (left == LONG_MIN || top == LONG_MIN) continue;
            if (!settings.readBool(kPosition, stored + " docked", false)) {
                const long width = settings.readInteger(kPosition, stored + " width", bar->sizeHint().width());
                const long height = settings.readInteger(kPosition, stored + " height", bar->sizeHint().height());
                floating.emplace_back(bar, QRect(int(left), int(top), int(width), int(height)));
                continue;
            }
            places.push_back({int(top), int(left), bar});
        }
        // Places (top 0, left 200), (26, 0), (0, 10) come out as (0, 10), (0, 200), (26, 0), with
        // one row break, before the third. Only a changed top starts a row.
        std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        for (size_t k = 0; k < places.size(); ++k) {
            // removeToolBar() hides the toolbar, so its state is noted first and put back after it
            // is added again.
            const bool wasHidden = places[k].bar->isHidden();
            main_.removeToolBar(places[k].bar);
            if (k > 0 && places[k].top != places[k - 1].top) main_.addToolBarBreak(Qt::TopToolBarArea);
            main_.addToolBar(Qt::TopToolBarArea, places[k].bar);
            places[k].bar->setVisible(!wasHidden);
        }
        // Runs after the docked rows are set, as it takes a snapshot of the whole window and
        // restores it changed. When it fails, the toolbars stay docked and the restore goes on.
        FloatToolbars(main_, floating);
    }
    // Visibility is applied last, so that it has the final word over what moving and floating did.
    // An item without a stored value follows the default table.
    for (const Item& item : items_) {
        const std::string key = StoredToolbarName(item.name).toStdString();
        const bool shown = settings.valueExists(kToolbar, key) ? settings.readInteger(kToolbar, key, 0) != 0
                                                               : DefaultToolbarVisible(item.name);
        setVisible(item, shown);
    }
    return positions;
}

void ToolbarManager::SaveToolbars(IniFile& settings) const {
    for (const Item& item : items_) {
        const std::string key = StoredToolbarName(item.name).toStdString();
        settings.writeBool(kToolbar, key, visible(item));
        if (!item.toolbar) continue;
        // A floating toolbar is a window of its own and gives screen coordinates; a docked one
        // gives its place within the main window. The "docked" value tells RestoreToolbars which
        // kind it reads.
        const QRect place = item.toolbar->isFloating() ? item.toolbar->window()->geometry() : item.toolbar->geometry();
        settings.writeBool(kPosition, key + " docked", !item.toolbar->isFloating());
        settings.writeInteger(kPosition, key + " left", place.left());
        settings.writeInteger(kPosition, key + " top", place.top());
        settings.writeInteger(kPosition, key + " height", item.toolbar->height());
        settings.writeInteger(kPosition, key + " width", item.toolbar->width());
    }
}

// Collects one slot per action, separators included, so the answer of ShownSeparators can be
// applied by the same index. It hides toolbars without a visible button but does not show one
// again when buttons return.
void ToolbarManager::TidyToolbars() {
    for (const QString& name : ToolbarNames()) {
        QToolBar* bar = toolbar(name);
        if (!bar || bar == main_.compilerToolBar()) continue;
        const QList<QAction*> actions = bar->actions();
        std::vector<ToolbarSlot> items;
        bool anyVisible = false;
        for (QAction* a : actions) {
            items.push_back({a->isSeparator(), a->isVisible()});
            anyVisible = anyVisible || (!a->isSeparator() && a->isVisible());
        }
        const std::vector<bool> shown = ShownSeparators(items);
        for (qsizetype k = 0; k < actions.size(); ++k)
            if (actions[k]->isSeparator()) actions[k]->setVisible(shown[size_t(k)]);
        if (!bar->isHidden() && !anyVisible) bar->hide();
    }
}

void ToolbarManager::ArrangeDefaultToolbars() {
    QStringList names;
    std::vector<int> widths;
    std::vector<QToolBar*> bars;
    for (const QString& name : ToolbarNames()) {
        if (QToolBar* bar = toolbar(name)) {
            names << name;
            // A hidden toolbar takes no room in its row, but stays in the lists so that names,
            // widths and breaks keep matching indexes.
            widths.push_back(bar->isHidden() ? 0 : bar->sizeHint().width());
            bars.push_back(bar);
        }
    }
    const std::vector<bool> breaks = DefaultRowBreaks(names, widths, main_.width());
    for (size_t k = 0; k < bars.size(); ++k) {
        // As in RestoreToolbars, removing hides the toolbar, so its earlier state is kept and set
        // again.
        const bool wasHidden = bars[k]->isHidden();
        main_.removeToolBar(bars[k]);
        if (breaks[k]) main_.addToolBarBreak(Qt::TopToolBarArea);
        main_.addToolBar(Qt::TopToolBarArea, bars[k]);
        bars[k]->setVisible(!wasHidden);
    }
}

void ToolbarManager::SetToolbarVisible(bool visible, const QString& name) {
    // An unknown name is ignored.
    if (const Item* item = find(name)) setVisible(*item, visible);
}

bool ToolbarManager::IsToolbarVisible(const QString& name) const {
    const Item* item = find(name);
    return item && visible(*item);
}

void ToolbarManager::SetToolbarGroupEnabled(int group, bool enabled) {
    for (const Item& item : items_)
        if (item.button && item.button->property(kTag).toInt() == group) item.button->setEnabled(enabled);
}

void ToolbarManager::SuspendToolbarAutoSize(const QString& name, bool suspend) {
    QToolBar* bar = toolbar(name);
    if (!bar) return;
    if (suspend) {
        // The toolbar keeps its size while its buttons change.
        bar->setFixedSize(bar->size());
        return;
    }
    // setFixedSize() had set both limits, so both must be lifted before adjustSize() can fit the
    // toolbar to its changed buttons.
    bar->setMinimumSize(0, 0);
    bar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    bar->adjustSize();
}

QList<ToolbarManager::Command> ToolbarManager::commands(bool forList) const {
    QList<Command> list;
    // A std::function, because the walk calls itself for sub-menus. The category changes on the
    // way down, while the top caption stays that of the menu bar.
    std::function<void(QMenu*, const QString&, const QString&)> walk = [&](QMenu* menu, const QString& category,
                                                                           const QString& top) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu()) {
                // A sub-menu's commands take its caption as their category, so that the keys of
                // "Toggle Bookmark 0" and "Goto Bookmark 0" stay apart.
                walk(a->menu(), a->text(), top);
                continue;
            }
            // The list tests the bare caption, the settings the whole key. Caption "0" under "Goto
            // Bookmark" is thus left out of the list, but kept as "Goto Bookmark 0" for saving.
            // The separate test for an empty caption is needed because a key still holds its
            // category.
            const QString text = forList ? PlainCaption(a->text()) : CommandKey(category, a->text());
            if (!IsListedCommand(text) || PlainCaption(a->text()).isEmpty()) continue;
            list.push_back({CommandKey(category, a->text()), PlainCaption(top), a});
        }
    };
    for (QAction* top : main_.menuBar()->actions())
        if (top->menu()) walk(top->menu(), top->text(), top->text());
    return list;
}

void ToolbarManager::LoadKeyAssignments(const IniFile& settings) {
    for (const Command& command : commands(false)) {
        const std::string key = command.key.toStdString();
        // The current shortcuts serve as the default, so a command without an entry keeps them. An
        // empty value changes nothing either.
        const QString value = QString::fromStdString(
            settings.readString(kShortcuts, key, ShortcutsText(command.action->shortcuts()).toStdString()));
        if (!value.isEmpty()) command.action->setShortcuts(ParseShortcutsText(value));
        command.action->setProperty(kToolbarFlag,
                                    settings.readBool(kToolbar, key, command.action->property(kToolbarFlag).toBool()));
    }
}

void ToolbarManager::SaveKeyAssignments(IniFile& settings) const {
    // Uses the same commands(false) walk as loading, so both sides arrive at the same keys;
    // renaming a menu caption changes its key.
    for (const Command& command : commands(false)) {
        const std::string key = command.key.toStdString();
        settings.writeString(kShortcuts, key, ShortcutsText(command.action->shortcuts()).toStdString());
        settings.writeBool(kToolbar, key, command.action->property(kToolbarFlag).toBool());
    }
}

}  // namespace zul
