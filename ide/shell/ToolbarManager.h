// The IDE's toolbars, built from the main menu, and the key assignments of its commands.
//
// In: the main window (its menus, actions and compiler toolbar) and qev.ini ("Toolbar", "Toolbar
// Position", "Shortcuts"). Out: one toolbar per top-level menu ("General" for File) with a button
// per command that has an icon, in the menu's order; the visibility of toolbars and buttons, the
// rows of toolbars and the shortcuts restored and saved; the operations the main window and the
// debugger use (show, hide and query by name, enable a command group, suspend auto-size).
//
// A button is an action of its own that follows the menu command (caption, icon, hint, state) and
// triggers it, so hiding a button leaves the menu as it is.
#pragma once

#include <QMap>
#include <QString>

class QAction;
class QMenu;
class QToolBar;

namespace zul {

class IniFile;
class MainWindow;

class ToolbarManager {
public:
    explicit ToolbarManager(MainWindow& main) : main_(main) {}

    // An entry: a toolbar, or a button of one.
    struct Item {
        QString name;
        QToolBar* toolbar = nullptr;
        QAction* button = nullptr;
    };

    void BuildToolbars(const IniFile& settings);
    // Reads visibility and positions; false when qev.ini holds no toolbar positions.
    bool RestoreToolbars(const IniFile& settings);
    void SaveToolbars(IniFile& settings) const;
    // Shows separators only between visible buttons and hides toolbars without a visible button.
    void TidyToolbars();
    // First start: rows with "Edit" starting the second.
    void ArrangeDefaultToolbars();

    void SetToolbarVisible(bool visible, const QString& name);
    bool IsToolbarVisible(const QString& name) const;
    void SetToolbarGroupEnabled(int group, bool enabled);
    void SuspendToolbarAutoSize(const QString& name, bool suspend);

    // Every listed command of the main menu tree, depth first, with its command key.
    struct Command {
        QString key;
        QString category;  // the top-level menu's caption without "&"
        QAction* action = nullptr;
    };
    QList<Command> commands(bool forList) const;
    void LoadKeyAssignments(const IniFile& settings);
    void SaveKeyAssignments(IniFile& settings) const;

    // The entries in name order (case-insensitive), as the customize window lists them.
    QList<Item> items() const { return items_.values(); }
    const Item* find(const QString& name) const;
    bool visible(const Item& item) const;
    void setVisible(const Item& item, bool visible);
    QToolBar* toolbar(const QString& name) const;

private:
    void addItem(const QString& name, QToolBar* toolbar, QAction* button);

    MainWindow& main_;
    QMap<QString, Item> items_;  // by lower-case name
};

}  // namespace zul
