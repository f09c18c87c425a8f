/*
 * Shows the compile status model as a dialog. The constructor builds the fixed rows and then
 * registers with the model, which reports changes through rowChanged; a new project line brings
 * the window up without blocking. At the end of a compile, finished hides the window, saves its
 * place and, if it is to stay, opens it again modally through holdUp. The held_ flag is true only
 * during that modal wait, and it decides whether a key or the tack button closes the window.
 */
#include "CompileStatusWindow.h"

#include "HelpTopics.h"
#include "SettingsFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

namespace zul {

namespace {

// The constructor reads this section and SaveStatusWindowPos writes it, so both must use the same
// name.
const char kSection[] = "compilestatus";
constexpr int kLeft = 13;         // the rows' left edge; they are the window's width less 26 wide
constexpr int kButtonInset = 43;  // the buttons' left edge is the width less this

// Sets everything but the width, which layoutRows gives each time the window changes size. The
// object name matters: rowText and rowShown find the row by it.
QLabel* rowLabel(QWidget* parent, const char* name, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(kLeft, top);
    label->setFixedHeight(24);
    return label;
}

// A row with a caption and a progress bar ("ROM:", "RAM:").
QWidget* barRow(QWidget* parent, const char* name, const QString& caption, QProgressBar** bar, const char* barName) {
    // The row is returned for placing and hiding, and the bar inside it goes out through `bar` for
    // its values. Both still lack a width until layoutRows runs.
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(32);
    auto* label = new QLabel(caption, row);
    label->setGeometry(0, 6, 50, 20);
    *bar = new QProgressBar(row);
    (*bar)->setObjectName(QLatin1String(barName));
    (*bar)->setRange(0, 100);
    (*bar)->move(50, 4);
    (*bar)->setFixedHeight(22);
    return row;
}

// The tack and help buttons at the window's right edge.
QToolButton* cornerButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// A bar shows the percentage and, on it, the library's text of it ("ROM=5%", "RAM=3% - 4%").
void showBar(QProgressBar& bar, int percent, const std::string& text) {
    // QProgressBar ignores a value outside its range, so without the clamp a report of 130 would
    // leave the previous percentage standing instead of a full bar.
    bar.setValue(std::clamp(percent, 0, 100));
    const QString trimmed = QString::fromStdString(text).trimmed();
    // With no text from the library the bar falls back to Qt's own percentage, for which "%p" is
    // the placeholder.
    bar.setFormat(trimmed.isEmpty() ? QStringLiteral("%p%") : trimmed);
}

}  // namespace

// The looping animation of a running compile: a ring of dots, one of them lit, turning.
class CompileStatusWindow::Animation : public QWidget {
public:
    explicit Animation(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("avi"));
        setFixedSize(32, 32);
        timer_.setInterval(80);
        // Eight frames of 80 ms make one turn in 640 ms.
        connect(&timer_, &QTimer::timeout, this, [this] {
            frame_ = (frame_ + 1) % kDots;
            update();
        });
    }
    void start() {
        frame_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // The painter turns by 45 degrees after each dot, so every dot is drawn at the same point,
        // 11 pixels above the centre, and lands on the ring.
        for (int i = 0; i < kDots; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(i == frame_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
            p.drawEllipse(QPointF(0, -11), 3.0, 3.0);
            p.rotate(360.0 / kDots);
        }
    }

private:
    static constexpr int kDots = 8;
    QTimer timer_;
    int frame_ = 0;
};

CompileStatusWindow::CompileStatusWindow(CompileStatus& model, SettingsFile& settings, HelpTopics* help,
                                         QWidget* parent)
    : QDialog(parent), model_(model), settings_(settings), help_(help) {
    setObjectName(QStringLiteral("fqevcomp"));
    setWindowTitle(QStringLiteral("C Compiler"));
    // The window is a sheet of text: the desktop's text-box colours (white and black on most).
    setAutoFillBackground(true);
    QPalette sheet = palette();
    // All three colour groups are changed, or the sheet would change colour when the window loses
    // the focus or is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        sheet.setColor(group, QPalette::Window, sheet.color(group, QPalette::Base));
        sheet.setColor(group, QPalette::WindowText, sheet.color(group, QPalette::Text));
    }
    setPalette(sheet);
    setMinimumSize(kMinWidth, kHeight);
    setMaximumSize(kMaxWidth, kHeight);

    QFont bold = font();
    bold.setBold(true);
    line1_ = rowLabel(this, "line1", 48);
    line1_->setFont(bold);
    line2_ = rowLabel(this, "line2", 80);
    line3_ = rowLabel(this, "line3", 112);
    line7_ = rowLabel(this, "line7", 144);
    animation_ = new Animation(this);
    romRow_ = barRow(this, "line4", QStringLiteral("ROM:"), &rom_, "Progress1");
    romRow_->move(kLeft, 176);
    ramRow_ = barRow(this, "line5", QStringLiteral("RAM:"), &ram_, "Progress2");
    ramRow_->move(kLeft, 216);

    // The panel covers 176 to 260, the same area as the two bars (176 to 248). Nothing here keeps
    // them apart: the model's layout flags decide which of them is visible.
    errorPanel_ = new QWidget(this);
    errorPanel_->setObjectName(QStringLiteral("line4e"));
    errorPanel_->move(kLeft, 176);
    errorPanel_->setFixedHeight(84);
    auto* caption = new QLabel(QStringLiteral("ERROR"), errorPanel_);
    caption->setGeometry(0, 0, 80, 22);
    QFont big = bold;
    big.setPointSize(bold.pointSize() + 2);
    caption->setFont(big);
    QPalette red = caption->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    caption->setPalette(red);
    error1_ = new QLabel(errorPanel_);
    error1_->setObjectName(QStringLiteral("error1"));
    error1_->move(0, 26);
    error2_ = new QLabel(errorPanel_);
    error2_->setObjectName(QStringLiteral("error2"));
    error2_->move(0, 50);
    error2_->setPalette(red);
    error2_->setFont(bold);

    tack_ = cornerButton(this, "tackin", QStringLiteral("\u2715"), QStringLiteral("Click to hide window ASAP"));
    // While the compiler still runs held_ is false and the click does nothing; it only ends the
    // wait after the compile.
    connect(tack_, &QToolButton::clicked, this, [this] {
        if (held_) close();
    });
    if (help_) {
        helpButton_ = cornerButton(this, "SpeedButton1", QStringLiteral("?"), QStringLiteral("Open ZUL C Help File"));
        connect(helpButton_, &QToolButton::clicked, this, [this] {
            help_->SetHelpFile("zulc");
            help_->ShowHelpTopic("Invoking_the_Command_Line_Compiler");
        });
    }
    // Keys reach the window itself: no child takes the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);

    timer_.setSingleShot(true);
    // The end of a timed hold. Closing the window ends the exec() in holdUp, which lets finished
    // go on.
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.stop();
        if (isVisible()) {
            SaveStatusWindowPos();
            close();
        }
    });

    // Centred on the screen unless qev.ini says where.
    QRect frame(0, 0, kMinWidth, kHeight);
    if (const QScreen* screen = QApplication::primaryScreen()) frame.moveCenter(screen->availableGeometry().center());
    const IniFile ini = settings_.read();
    // A stored width is forced into the allowed range (2000 becomes 1024), and a missing one gives
    // 435.
    const int width = std::clamp(int(ini.readInteger(kSection, "width", frame.width())), kMinWidth, kMaxWidth);
    resize(width, kHeight);
    move(int(ini.readInteger(kSection, "left", frame.left())), int(ini.readInteger(kSection, "top", frame.top())));
    // Qt holds back the resize event of a hidden window until it is shown, so the rows are laid
    // out here once by hand.
    layoutRows();
    applyLayout(model_.state());
    // Registered last, because a report may come as soon as the model knows the window, and
    // rowChanged uses the widgets built above.
    model_.addObserver(this);
}

// The model keeps a pointer to this observer, so it must be taken back here, and the model has to
// outlive the window.
CompileStatusWindow::~CompileStatusWindow() { model_.removeObserver(this); }

void CompileStatusWindow::layoutRows() {
    // 13 pixels stay free on each side: a window 435 wide has rows of 409.
    const int rowWidth = width() - 26;
    for (QWidget* row : {static_cast<QWidget*>(line1_), static_cast<QWidget*>(line2_), static_cast<QWidget*>(line3_),
                         static_cast<QWidget*>(line7_), romRow_, ramRow_, errorPanel_})
        row->setFixedWidth(rowWidth);
    // A bar starts 50 pixels into its row and ends 6 before the row's right edge: at 435 it is 353
    // wide in a row of 409.
    for (QProgressBar* bar : {rom_, ram_}) bar->setFixedWidth(width() - 82);
    error1_->setFixedWidth(rowWidth);
    error2_->setFixedWidth(rowWidth);
    animation_->move(width() - kButtonInset - 40, 160 - 12);
    tack_->setGeometry(width() - kButtonInset, 0, 24, 22);
    if (helpButton_) helpButton_->setGeometry(width() - kButtonInset, 24, 24, 22);
}

void CompileStatusWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutRows();
    // Qt also sends a resize event before the first show, so the flag is set from then on. Moving
    // the window does not set it.
    moved_ = true;
}

// Each layout report while the animation is shown starts it again from its first dot.
void CompileStatusWindow::applyLayout(const CompileStatusState& state) {
    line7_->setVisible(state.line7Shown);
    romRow_->setVisible(state.barsShown);
    ramRow_->setVisible(state.barsShown);
    errorPanel_->setVisible(state.errorPanelShown);
    animation_->setVisible(state.animationShown);
    if (state.animationShown)
        animation_->start();
    else
        animation_->stop();
}

// clang-format off
void CompileStatusWindow::rowChanged(const CompileStatusState& state, StatusRow row) {
    switch (row) {
        case StatusRow::Caption: setWindowTitle(QString::fromStdString(state.caption)); break;
        case StatusRow::Line1:
            // A compile begins: the window shows (not modally) for its length.
            line1_->setText(QString::fromStdString(state.line1));
            // The rows still hold the previous compile's text. The bars are left alone here and
            // change with their own reports.
            line2_->clear();
            line3_->clear();
            line7_->clear();
            show();
            raise();
            break;
        case StatusRow::Line2:
        // Both reports write the same row, so the later one replaces the earlier.
        case StatusRow::LineCount: line2_->setText(QString::fromStdString(state.line2)); break;
        case StatusRow::Line3: line3_->setText(QString::fromStdString(state.line3)); break;
        case StatusRow::Line7: line7_->setText(QString::fromStdString(state.line7)); break;
        case StatusRow::Rom: showBar(*rom_, state.romPercent, state.romText); break;
        case StatusRow::Ram: showBar(*ram_, state.ramPercent, state.ramText); break;
        case StatusRow::Layout: applyLayout(state); break;
        // Only the texts are set; the panel itself appears or goes with a Layout report.
        case StatusRow::ErrorPanel:
            error1_->setText(QString::fromStdString(state.error1));
            error2_->setText(QString::fromStdString(state.error2));
            break;
    }
}
// clang-format on

void CompileStatusWindow::processMessages() { QCoreApplication::processEvents(); }

// The window was shown without blocking, and it must be hidden before exec() can show it again as
// a modal one. When no hold is asked for, it simply stays hidden.
void CompileStatusWindow::finished(const CompileStatusState&, const HoldDecision& hold) {
    hide();
    SaveStatusWindowPos();
    if (hold.untilDismissed) {
        holdUp();
    } else if (hold.timedSeconds > 0) {
        // The timer must start before holdUp, which returns only after the window is closed; it
        // fires inside the event loop of exec(). A hold of 3 seconds is 3000 ms.
        timer_.start(hold.timedSeconds * 1000);
        holdUp();
    }
    // The keys go back to the window the compile was started from.
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

// Blocks until the window closes. The timer is stopped afterwards because the user may have closed
// the window early, and a timer left running could close the window of the next compile.
void CompileStatusWindow::holdUp() {
    held_ = true;
    exec();
    held_ = false;
    timer_.stop();
}

void CompileStatusWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that carry no text, such as Shift alone, do not end the wait.
    if (held_ && !event->text().isEmpty()) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Does nothing until a resize event has come, so an untouched default place is not written.
void CompileStatusWindow::SaveStatusWindowPos() {
    if (!moved_) return;
    const QPoint at = pos();
    settings_.update([&](IniFile& ini) {
        ini.writeInteger(kSection, "width", width());
        ini.writeInteger(kSection, "top", at.y());
        ini.writeInteger(kSection, "left", at.x());
    });
}

// Gives an empty string when no label has that name.
QString CompileStatusWindow::rowText(const char* name) const {
    const QLabel* label = findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

// Asks for isHidden() and not for isVisible(), which would be false for every row while the window
// itself is hidden.
bool CompileStatusWindow::rowShown(const char* name) const {
    const QWidget* row = findChild<QWidget*>(QLatin1String(name));
    return row && !row->isHidden();
}

}  // namespace zul
