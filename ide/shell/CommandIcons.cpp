/*
 * Picks a command's icon by way of its name: the file name of the bundled drawing is looked up in
 * a table of theme names, and the theme's icon is used if the current theme has it. In every other
 * case the bundled drawing is returned.
 */
#include "CommandIcons.h"

#include <QFileInfo>

#include <utility>

namespace zul {

QString ThemeIconName(const QString& iconName) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"ActionFileNew", "document-new"},
        {"ActionFileOpen", "document-open"},
        {"ActionFileSave", "document-save"},
        {"ActionFileSaveAs", "document-save-as"},
        {"ActionFileClose", "window-close"},
        {"ActionFileExit", "application-exit"},
        {"ActionFilePrint", "document-print"},
        {"GeneralPrinterSetup", "document-page-setup"},
        {"ActionEditUndo", "edit-undo"},
        {"ActionEditCut", "edit-cut"},
        {"ActionEditCopy", "edit-copy"},
        {"ActionEditPaste", "edit-paste"},
        {"ActionEditFind", "edit-find"},
        {"ActionEditReplace", "edit-find-replace"},
        {"ActionEditSelectAll", "edit-select-all"},
        {"ActionEditIndentSelection", "format-indent-more"},
        {"ActionEditNextWindow", "go-next"},
        {"ActionEditPrevWindow", "go-previous"},
        {"CompileCompile", "system-run"},
        {"DebugRun", "media-playback-start"},
        {"DebugHaltProgram", "media-playback-pause"},
        {"HelpContents", "help-contents"},
    };
    // The comparison is exact, case included, so a renamed drawing silently loses its theme icon.
    for (const auto& [command, theme] : kNames)
        if (iconName == QLatin1String(command)) return QString::fromLatin1(theme);
    return {};
}

QIcon CommandIcon(const QString& bundledPath) {
    const QIcon bundled(bundledPath);
    // Folder and extension are dropped: ":/icons/toolbar/ProjectOpen.svg" gives "ProjectOpen",
    // which is not in the table, so the bundled drawing stays.
    const QString theme = ThemeIconName(QFileInfo(bundledPath).completeBaseName());
    if (theme.isEmpty() || !QIcon::hasThemeIcon(theme)) return bundled;
    return QIcon::fromTheme(theme);
}

}  // namespace zul
