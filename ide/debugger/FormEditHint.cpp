/*
 * Shows a text in a small frameless window that does not take the focus and closes by itself. The
 * constructor builds the read-only memo and its colours once; each ShowHintAt then measures the
 * new text, lets PlaceHint choose the geometry and shows the window. Closing only shrinks and
 * hides it, so the same window serves the next hint.
 */
#include "FormEditHint.h"

#include "HintLogic.h"
#include "QtColors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace zul {

TFormEditHint::TFormEditHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFormEditHint"));
    // Together with the memo's NoFocus policy, this leaves keyboard input with the window the user
    // is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must not impose a minimum size, or the computed geometry and the shrink to 0 by 0
    // would be overridden; the memo's zero minimum size serves the same end.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("EditHintMemo"));
    memo_->setReadOnly(true);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setFrameStyle(QFrame::NoFrame);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tip colours of the platform: its tool-tip background, the text in the colour of an active
    // title (the palette's highlight), darkened where it would not read on that background.
    const QColor background = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    const QColor text =
        ReadableTextColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), background);
    const QColor frame = QGuiApplication::palette().color(QPalette::Active, QPalette::Dark);
    memo_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; "
                                        "border-right: 1px solid %3; border-bottom: 1px solid %3; }")
                             .arg(background.name(), text.name(), frame.name()));
    memo_->viewport()->setCursor(Qt::ArrowCursor);
    memo_->setMinimumSize(0, 0);
    layout->addWidget(memo_);
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(7000);
    connect(&closeTimer_, &QTimer::timeout, this, &TFormEditHint::CloseHint);
    resize(0, 0);
}

void TFormEditHint::ShowHintAt(const QString& text, int x, int y) {
    QString shown = text;
    // Done before measuring, so the width is computed from the same characters that are shown.
    shown.replace(QLatin1Char('\t'), QStringLiteral("  "));
    memo_->setPlainText(shown);
    const QFontMetrics metrics(memo_->font());
    // The extra "H" leaves about one character of room after the last line.
    const QSize measured = metrics.size(0, shown + QLatin1Char('H'));
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const int lineHeight = metrics.height();
    int lines = 0;
    // At most half the screen less 30 pixels: 930 on a screen 1920 wide.
    const int width = std::min(measured.width() + 4, screen.width() / 2 - 30);
    for (const QString& line : shown.split(QLatin1Char('\n')))
        lines += std::max(1, (metrics.horizontalAdvance(line) + width - 1) / std::max(1, width - 4));
    const HintGeometry g = PlaceHint(x, y, measured.width(), lineHeight, lines, screen.width(), screen.height());
    setGeometry(g.x, g.y, g.width, g.height);
    show();
    // Starting a running timer restarts it, so a new hint gets its full seven seconds.
    if (TimeoutOn) closeTimer_.start();
}

void TFormEditHint::CloseHint() {
    // Stopped on every close, so a timeout left from this hint cannot close the next one early.
    closeTimer_.stop();
    resize(0, 0);
    hide();
}

}  // namespace zul
