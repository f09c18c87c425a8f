// The Output window's list of the compiler's error-file lines.
//
// In: the lines of <base>.err in file order, the compile's first error, double-clicks, the pop-up
// menu ("Find Source Line", "Help on this message"). Out: the source position of the selected line
// (compiler columns; for a line of a form without columns that is the first error, the compile's
// columns) with the name its message is about, and the number of its message's help page, handed to
// the navigator.
#pragma once

#include "OutputLines.h"
#include "OutputNavigator.h"

#include <QListWidget>

#include <optional>

class QMenu;

namespace zul {

class ErrorList : public QListWidget {
    Q_OBJECT

public:
    ErrorList(const OutputNavigator& navigator, QWidget* parent = nullptr);

    void AddMessage(const QString& line);
    // Empties the list and forgets the first error.
    void ClearMessages();
    // The first error as the compile returned it: its file, line and compiler columns.
    void setFirstError(const SourcePosition& position);
    // Follows the selected line (item 0 when none is selected).
    void GotoMessage();
    void Helponthismessage1Click();
    QMenu* popupMenu() const { return popup_; }

private:
    const OutputNavigator& navigator_;
    QMenu* popup_;
    std::optional<SourcePosition> firstError_;
};

}  // namespace zul
