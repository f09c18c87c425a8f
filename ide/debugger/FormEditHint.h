// The mouse-over value hint: a small borderless window with "expression=value" next to the pointer.
//
// In: the text and the pointer's screen position; whether the hint closes by itself. Out: the window
// placed beside the pointer inside the screen (PlaceHint), closed after 7 seconds when TimeoutOn, or
// when the pointer moves on (CloseHint).
#pragma once

#include <QTimer>
#include <QWidget>

class QPlainTextEdit;

namespace zul {

class TFormEditHint : public QWidget {
    Q_OBJECT

public:
    explicit TFormEditHint(QWidget* parent = nullptr);

    void ShowHintAt(const QString& text, int x, int y);
    void CloseHint();
    bool TimeoutOn = true;
    QPlainTextEdit* memo() const { return memo_; }
    bool closeTimerActive() const { return closeTimer_.isActive(); }

private:
    QPlainTextEdit* memo_;
    QTimer closeTimer_;
};

}  // namespace zul
