// The caption bar of a dockable window: one colour, the caption (for a window in a tab window the
// captions of the tab window's visible windows, such as "Output, Debug") and a close button. In the
// bottom panel the bar runs down the window's left side with the caption reading bottom to top.
//
// In: the caption to show, asked for at each paint. Out: the window closed by the button; a drag
// with the mouse handed to the docking library (the whole tab window when the window is a page of
// one); a double click goes to the dock window, which floats or docks it.
#pragma once

#include <QWidget>

#include <functional>

class QDockWidget;
class QToolButton;

namespace zul {

class DockingLib;

class DockTitleBar : public QWidget {
    Q_OBJECT

public:
    DockTitleBar(QDockWidget& window, std::function<QString()> caption, DockingLib* docking);

    QString caption() const { return caption_(); }
    bool isVertical() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int thickness() const;
    void placeButton();

    QDockWidget& window_;
    std::function<QString()> caption_;
    QToolButton* close_;
    DockingLib* docking_;
    QPoint pressed_;  // where the left button went down, in screen coordinates
    bool pressing_ = false;
};

}  // namespace zul
