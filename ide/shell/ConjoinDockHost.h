// A floating side-by-side window: dockable windows docked beside each other in a tool window of
// their own, captioned with their captions ("Output, Debug"). Each one has a number, its tag, that
// the saved layout names it by; new ones take numbers above every tag restored.
//
// In: the windows docked into it. Out: its caption kept up to date; when only one window is left in
// it, that window floats where it was and the side-by-side window goes.
#pragma once

#include <QMainWindow>

class QDockWidget;

namespace zul {

class ConjoinDockHost : public QMainWindow {
    Q_OBJECT

public:
    // A new window takes the next number; a restored one keeps its tag and raises the counter to it.
    explicit ConjoinDockHost(QWidget* parent, int tag = 0);

    int tag() const { return tag_; }
    static void RaiseCounter(int tag);

    // Docks the window beside the ones already here: at the side of `edge` (left, right, top or bottom).
    void Dock(QDockWidget* window, Qt::DockWidgetArea edge = Qt::RightDockWidgetArea);
    QList<QDockWidget*> docked() const;
    int visibleDocked(const QDockWidget* except = nullptr) const;
    void UpdateCaption(const QDockWidget* excluded = nullptr);
    // Floats the window at its place on the screen.
    void FloatClient(QDockWidget* window);

private:
    void clientLeft();

    int tag_;
};

}  // namespace zul
