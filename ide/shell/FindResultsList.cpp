/*
 * Keeps a file name beside each list row and follows a row to its place in the source. AddResult
 * and ClearResults change the rows and files_ together, so both share one index; GotoResult takes
 * the line and columns from the row's text and the file from files_.
 */
#include "FindResultsList.h"

#include "OutputLines.h"

#include <QCoreApplication>

namespace zul {

FindResultsList::FindResultsList(const OutputNavigator& navigator, QWidget* parent)
    : QListWidget(parent), navigator_(navigator) {
    setObjectName(QStringLiteral("FindList"));
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { GotoResult(); });
}

void FindResultsList::AddResult(const QString& text, const QString& fileName) {
    addItem(QString(text).replace(QLatin1Char('\t'), QStringLiteral("   ")));
    files_.append(fileName);
}

void FindResultsList::ClearResults() {
    clear();
    files_.clear();
}

void FindResultsList::GotoResult() {
    if (count() == 0) return;
    if (currentRow() < 0) setCurrentRow(0);
    const auto position = FindResultPosition(currentItem()->text());
    // Text without a readable position, or a row without a file, is not followed.
    if (!position || currentRow() >= files_.size()) return;
    // A page below 0 means nothing was opened, and the jump is dropped.
    const int page = navigator_.openFile ? navigator_.openFile(files_[currentRow()]) : -1;
    if (page >= 0 && navigator_.showSourcePosition)
        navigator_.showSourcePosition(page, position->line, position->firstColumn, position->lastColumn,
                                      ColumnCount::Characters, QString());
    QCoreApplication::processEvents();
}

}  // namespace zul
