// A floating window that holds dockable windows: side by side (ConjoinDockHost, where a tab window
// sits as its pages tabified together) or as the pages of a tab window (TabDockHost). It is captioned
// with the captions of its visible windows ("Output, Debug") and has a number, its tag, by which the
// saved layout names it.
//
// In: the windows docked into it and leaving it. Out: its caption kept up to date; when only one
// part is left in it (a window, or a tab window in a side-by-side window), that part floats where it
// was (a tab window through FloatTabWindow) and the host goes.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QDockWidget;

namespace zul {

class DockHostWindow : public QMainWindow {
    Q_OBJECT

public:
    ~DockHostWindow() override;
    int tag() const { return tag_; }

    // Docks the window here: beside the others at the side of `edge`, or as a page.
    virtual void Dock(QDockWidget* window, Qt::DockWidgetArea edge = Qt::RightDockWidgetArea) = 0;
    // The windows docked here, in the order they came.
    QList<QDockWidget*> docked() const;
    // The windows here grouped by what shows as one, in the order they came: each window alone (the
    // pages of a tab window); in a side-by-side window, the pages of one tab window together.
    virtual QList<QList<QDockWidget*>> parts() const;
    // The property of a dock window that holds the number of the tab window it is a page of (none: in
    // none). In a side-by-side window it tells which windows are the pages of one tab window.
    static constexpr char kTabNumber[] = "dockTabHost";
    // The parts that show a visible window other than `except`.
    int visibleDocked(const QDockWidget* except = nullptr) const;
    void UpdateCaption(const QDockWidget* excluded = nullptr);
    // Floats the window at its place on the screen.
    void FloatClient(QDockWidget* window);
    // A window has left or is leaving: with one window left, it floats and the host goes.
    void ClientLeft();
    // Takes the window out of the main window or host it is docked in (a host then checks what is left).
    static void TakeOut(QDockWidget* window);
    // Floats the pages of a tab window left alone here as a floating tab window at the rectangle on
    // the screen; set by the docking library. Unset, each page floats alone.
    std::function<void(const QList<QDockWidget*>& pages, const QRect& place)> FloatTabWindow;

protected:
    DockHostWindow(QWidget* parent, int tag, const QString& caption);
    // Takes the window out of the main window it sits in and follows its caption and leaving.
    void adopt(QDockWidget* window);

private:
    int tag_;
    QList<QPointer<QDockWidget>> order_;
};

}  // namespace zul
