// The Output window's list of the compiler's error-file lines.
//
// In: the lines of <base>.err in file order, double-clicks, the pop-up menu ("Find Source Line",
// "Help on this message"). Out: the source position of the selected line (compiler columns) and the
// number of its message's help page, handed to the navigator.
#pragma once

#include "OutputNavigator.h"

#include <QListWidget>

class QMenu;

namespace zul {

class ErrorList : public QListWidget {
    Q_OBJECT

public:
    ErrorList(const OutputNavigator& navigator, QWidget* parent = nullptr);

    void AddMessage(const QString& line);
    void ClearMessages();
    // Follows the selected line (item 0 when none is selected).
    void GotoMessage();
    void Helponthismessage1Click();
    QMenu* popupMenu() const { return popup_; }

private:
    const OutputNavigator& navigator_;
    QMenu* popup_;
};

}  // namespace zul
