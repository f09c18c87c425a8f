// The main window's status bar: four panels, of 75, 75, a computed width and 50 pixels.
//
// In: the caret position, the active file's name, the last compile's error, the main file's name,
// and the bar's width. Out: panel 0 "line:column" centred; panel 1 empty; panel 2 the file name, or
// the error in white bold text two points larger on red; panel 3 the main file name. Panel 2's width
// is (bar width - panel 0 - panel 1 - 33) x 0.75, rounded half to even. A press on panel 0 asks for
// a line to go to (`gotoLineRequested`).
#pragma once

#include <QStatusBar>

class QLabel;

namespace zul {

class MainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int kPanel0Width = 75;
    static constexpr int kPanel1Width = 75;
    static constexpr int kPanel3Width = 50;

    explicit MainStatusBar(QWidget* parent = nullptr);

    static int Panel2Width(int barWidth, int panel0Width, int panel1Width);

    void setCaret(int line, int column);
    void setFileName(const QString& name);
    void showError(const QString& text);
    // Panel 2 shows the plain file name again.
    void clearError();
    bool errorShown() const { return errorShown_; }
    void setMainFileName(const QString& name);

    QLabel* panel(int index) const;
    QString panelText(int index) const;
    int panelWidth(int index) const;

signals:
    void gotoLineRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class ErrorPanel;

    QLabel* caret_;
    QLabel* empty_;
    ErrorPanel* file_;
    QLabel* mainFile_;
    bool errorShown_ = false;
};

}  // namespace zul
