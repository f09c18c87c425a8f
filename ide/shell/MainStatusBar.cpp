/*
 * Shows caret, file name or compile error, and main file name in fixed-width panels. An error
 * holds panel 2 until clearError: while it is shown, setFileName is ignored. Panel 2 has its width
 * computed anew on every resize, since the other panels never change theirs.
 */
#include "MainStatusBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zul {

// Panel 2: a plain text, or an error drawn white and bold on red, 30 pixels in and one pixel up.
class MainStatusBar::ErrorPanel : public QLabel {
public:
    explicit ErrorPanel(QWidget* parent) : QLabel(parent) { setFrameStyle(QFrame::Panel | QFrame::Sunken); }
    bool error = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Without an error the label paints itself; the error branch paints everything itself, so
        // the sunken frame is not drawn.
        if (!error) return QLabel::paintEvent(event);
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 0, 0));
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() + 2);
        p.setFont(bold);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(30, -1, 0, -1), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

namespace {

QLabel* newPanel(QWidget* parent, int width, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFixedWidth(width);
    return label;
}

}  // namespace

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    caret_ = newPanel(this, kPanel0Width, Qt::AlignHCenter);
    caret_->setObjectName(QStringLiteral("panel0"));
    empty_ = newPanel(this, kPanel1Width, Qt::AlignLeft);
    file_ = new ErrorPanel(this);
    file_->setObjectName(QStringLiteral("panel2"));
    mainFile_ = newPanel(this, kPanel3Width, Qt::AlignLeft);
    mainFile_->setObjectName(QStringLiteral("panel3"));
    addWidget(caret_);
    addWidget(empty_);
    addWidget(file_);
    addWidget(mainFile_);
    file_->setFixedWidth(Panel2Width(width(), kPanel0Width, kPanel1Width));
}

int MainStatusBar::Panel2Width(int barWidth, int panel0Width, int panel1Width) {
    // A bar of 800 gives (800 - 150 - 33) x 0.75 = 462.75, so 463. Bars narrower than 183 would
    // come out negative and are held at 0.
    return std::max(0, int(std::nearbyint((barWidth - panel0Width - panel1Width - 33) * 0.75)));
}

void MainStatusBar::setCaret(int line, int column) { caret_->setText(QStringLiteral("%1:%2").arg(line).arg(column)); }

void MainStatusBar::setFileName(const QString& name) {
    // The name is dropped, not kept for later, so it must be set again once the error is cleared.
    if (!errorShown_) file_->setText(name);
}

void MainStatusBar::showError(const QString& text) {
    errorShown_ = true;
    file_->error = true;
    file_->setText(text);
    // The label knows nothing of the error flag and may skip repainting when the text is
    // unchanged, so a repaint is asked for here.
    file_->update();
}

void MainStatusBar::clearError() {
    errorShown_ = false;
    file_->error = false;
    // The error's text stays in the label until the next setFileName; MainWindow::onShowStatus
    // makes that call right after this one.
    file_->update();
}

void MainStatusBar::setMainFileName(const QString& name) { mainFile_->setText(name); }

QLabel* MainStatusBar::panel(int index) const {
    QLabel* const panels[] = {caret_, empty_, file_, mainFile_};
    // An index outside 0 to 3 gives null, which panelText and panelWidth turn into an empty string
    // and 0.
    return index >= 0 && index < 4 ? panels[index] : nullptr;
}

QString MainStatusBar::panelText(int index) const { return panel(index) ? panel(index)->text() : QString(); }

int MainStatusBar::panelWidth(int index) const { return panel(index) ? panel(index)->width() : 0; }

void MainStatusBar::resizeEvent(QResizeEvent* event) {
    file_->setFixedWidth(Panel2Width(width(), kPanel0Width, kPanel1Width));
    QStatusBar::resizeEvent(event);
}

void MainStatusBar::mousePressEvent(QMouseEvent* event) {
    // Labels with plain text ignore mouse presses, so these reach the bar. Only x is compared,
    // with the width of panel 0.
    if (event->position().x() < kPanel0Width) emit gotoLineRequested();
    QStatusBar::mousePressEvent(event);
}

}  // namespace zul
