// The Output window's list of find results, with the file of each result kept beside it.
//
// In: results (the line's text and its file) from the find commands, double-clicks. Out: the text
// shown with every tab as three blanks, and the file, line and columns of the selected result (a tab
// counted as one column) handed to the navigator.
#pragma once

#include "OutputNavigator.h"

#include <QListWidget>
#include <QStringList>

namespace zul {

class FindResultsList : public QListWidget {
    Q_OBJECT

public:
    FindResultsList(const OutputNavigator& navigator, QWidget* parent = nullptr);

    void AddResult(const QString& text, const QString& fileName);
    void ClearResults();
    int ResultCount() const { return count(); }
    const QStringList& fileNames() const { return files_; }
    // Follows the selected result (item 0 when none is selected).
    void GotoResult();

private:
    const OutputNavigator& navigator_;
    QStringList files_;
};

}  // namespace zul
