/*
 * Turns the programs' "text|patterns" filter strings into QFileDialog settings and runs the open
 * and save dialogs. Both go through prepare for filters, start folder and size, then apply the
 * one-time title and run modally. Filter entries count from 1 outside and from 0 in the lists
 * here, so the code shifts by one in each direction.
 */
#include "FileDialogs.h"

#include "ScreenFit.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace zul {

namespace {

// "Source Code|*.c;*.h|..." as Qt's name filters: "Source Code (*.c *.h)", ...
QStringList nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps through the parts in pairs; a last text without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

void prepare(QFileDialog& dialog, const std::string& filter, int filterIndex, const std::string& folder) {
    const QStringList filters = nameFilters(filter);
    dialog.setNameFilters(filters);
    // An index outside the list, such as 0, leaves the dialog's own choice of filter in place.
    if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    // Room for the names, sizes, types and dates of the files without cutting them (Qt's own dialog:
    // its detail columns take the width of what they show).
    ResizeOnScreen(dialog, QSize(860, 520));
    // The view is found by its object name, so it may be absent and is checked for null. Column 0,
    // the file name, keeps its resize mode.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace

// Patterns sit at the odd positions of the split filter. For "C|*.c|HEX|*.hex" and entry 2, the
// position is 2 * 1 + 1 = 3, which gives "*.hex" and so "hex". An index below 1 counts as entry 1,
// and one past the end falls through to "c".
std::string DefaultSaveSuffix(const std::string& filter, int filterIndex) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    const qsizetype at = 2 * (filterIndex >= 1 ? filterIndex - 1 : 0) + 1;
    if (at < parts.size()) {
        const QString first = parts[at].split(QLatin1Char(';')).first().trimmed();
        const QString extension = first.startsWith(QStringLiteral("*.")) ? first.mid(2) : QString();
        if (!extension.isEmpty() && !extension.contains(QLatin1Char('*')) && !extension.contains(QLatin1Char('?')))
            return extension.toStdString();
    }
    return "c";
}

std::optional<OpenChoice> QtFileDialogs::askOpenFile(const std::string& filter, int filterIndex,
                                                     const std::string& folder) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, filter, filterIndex, folder);
    if (!nextTitle_.empty()) dialog.setWindowTitle(QString::fromStdString(nextTitle_));
    // Cleared before the dialog runs, so a cancelled dialog uses up the title too.
    nextTitle_.clear();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The filters are built again from the same string, so the selected text can be matched to its
    // position. If it matches none, indexOf gives -1 and the caller gets 0; of two identical
    // entries the first is reported.
    return OpenChoice{dialog.selectedFiles().first().toStdString(),
                      int(nameFilters(filter).indexOf(dialog.selectedNameFilter())) + 1};
}

std::optional<std::string> QtFileDialogs::askSaveFile(const std::string& filter, int filterIndex,
                                                      const std::string& folder, const std::string& proposedName) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name without extension gets the extension of the filter entry (".c" for source files) before
    // the dialog asks about replacing a file.
    dialog.setDefaultSuffix(QString::fromStdString(DefaultSaveSuffix(filter, filterIndex)));
    prepare(dialog, filter, filterIndex, folder);
    if (!nextTitle_.empty()) dialog.setWindowTitle(QString::fromStdString(nextTitle_));
    nextTitle_.clear();
    if (!proposedName.empty()) dialog.selectFile(QString::fromStdString(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace zul
