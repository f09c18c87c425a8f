// The icons of the IDE's commands: the desktop's icon theme first, the bundled drawings after it.
//
// In: the path of a command's bundled icon (":/icons/ActionFileNew.svg", ":/icons/toolbar/ProjectOpen.svg").
// Out: the theme's icon of the command's freedesktop name when the theme has one, else the bundled
// drawing, so that the toolbars look right with and without a theme.
#pragma once

#include <QIcon>
#include <QString>

namespace zul {

// The freedesktop icon-naming name of a command's icon ("ActionFileNew" -> "document-new"); empty
// for commands the icon naming scheme has no icon for.
QString ThemeIconName(const QString& iconName);

// The icon of the command whose bundled icon is `bundledPath`.
QIcon CommandIcon(const QString& bundledPath);

}  // namespace zul
