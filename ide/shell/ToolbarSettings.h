// The rules of the IDE's toolbars and key assignments, without widgets.
//
// In: toolbar and button names ("General", "General New"), menu captions, shortcut lists, the
// visibility of a toolbar's buttons and separators, toolbar widths. Out: the default visibility of
// the 60 names of the default table (others hidden; "File..." looks up as "General..."), the names
// stored in qev.ini ("General..." written as "File..."), command keys ("File New"), the "Shortcuts"
// text (the primary key, then for each secondary key a backslash and "t" and its text; keys in
// Qt's portable text, read back also as "Shift+Ctrl+S"), which separators are shown, and where the
// default layout starts a new row of toolbars.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace zul {

// The toolbars, in the order they are built: one per top-level menu.
const QStringList& ToolbarNames();

bool DefaultToolbarVisible(const QString& name);
// "General..." -> "File...": the name as written in qev.ini.
QString StoredToolbarName(const QString& name);
// The caption without "&".
QString PlainCaption(const QString& caption);
// A toolbar button's name: the toolbar's name, a blank and the caption without "&".
QString ToolbarButtonName(const QString& toolbar, const QString& caption);
// The icon of the icon set for a toolbar button's name ("Project Open" -> ":/icons/toolbar/ProjectOpen.svg"),
// given to a menu command that has none of its own; the set covers the default table's commands.
QString ToolbarIconPath(const QString& buttonName);
// A command's key in "Toolbar" and "Shortcuts": category and caption without "&", joined by a blank.
QString CommandKey(const QString& category, const QString& caption);
// Commands not listed: empty captions, separators and captions starting with a digit.
bool IsListedCommand(const QString& text);

QString ShortcutsText(const QList<QKeySequence>& keys);
// The keys of a "Shortcuts" value; the first may be empty (no primary key).
QList<QKeySequence> ParseShortcutsText(const QString& text);

// For a toolbar's items in order (separator or button, button visible): which separators are shown.
// A separator is shown only between two visible buttons, with no shown separator between them.
struct ToolbarSlot {
    bool separator = false;
    bool visible = true;
};
std::vector<bool> ShownSeparators(const std::vector<ToolbarSlot>& items);

// The default layout: for toolbars of the given names and widths, in order, whether each starts a
// new row. "Edit" always does; another one when it would reach within 75 pixels of the right edge.
std::vector<bool> DefaultRowBreaks(const QStringList& names, const std::vector<int>& widths, int clientWidth);

}  // namespace zul
