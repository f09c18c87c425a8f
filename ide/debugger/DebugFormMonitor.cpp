/*
 * Carries characters both ways between the target and a text window. Output arrives in a static
 * function registered with the driver, which finds the window through one pointer shared by the
 * file. Key presses are caught by an event filter and judged by MonitorKeyPress, which sends them
 * through a callback. It is told through connected_ whether SessionStarted managed to register the
 * output function.
 */
#include "DebugFormMonitor.h"

#include "SnapshotLogic.h"

#include "MonitorLogic.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace zul {

namespace {
// The driver gets a plain function with no object attached, so the window is found through this
// pointer. It is null while no window exists, and the window created last takes it over.
TDebugFormMonitor* g_monitor = nullptr;
}

TDebugFormMonitor::TDebugFormMonitor(DebugController* controller, const ConfigureLogic* configure, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Monitor"), controller, parent), configure_(configure) {
    setObjectName(QStringLiteral("TDebugFormMonitor"));
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("OvcMon"));
    // Without this the undo history would grow with each character received.
    editor_->setUndoRedoEnabled(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    editor_->document()->setDocumentMargin(5);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    SetFontSize(9);
    editor_->installEventFilter(this);
    setWidget(editor_);
    g_monitor = this;
}

TDebugFormMonitor::~TDebugFormMonitor() {
    // The test keeps an older window from clearing the pointer after a newer one has taken it
    // over.
    if (g_monitor == this) g_monitor = nullptr;
}

void TDebugFormMonitor::MonitorTargetOutput(uint8_t character) {
    if (g_monitor) g_monitor->AppendChar(static_cast<char>(character));
}

// The flag is cleared first, so a failed start does not keep the state of the last session. The
// old text is cleared only once the driver has accepted the output function.
bool TDebugFormMonitor::SessionStarted() {
    connected_ = false;
    TDbgProxy* driver = controller_ ? controller_->GetDriverProxy() : nullptr;
    if (!driver) return false;
    bool ok = false;
    try {
        ok = driver->SetTargetOutput(&TDebugFormMonitor::MonitorTargetOutput);
    } catch (const TRequestUnloadException&) {
        return false;
    }
    if (ok) {
        TDebugDockForm::SessionStarted();
        editor_->clear();
        connected_ = true;
    }
    return ok;
}

void TDebugFormMonitor::AppendChar(char c) { editor_->insertPlainText(QString(QChar::fromLatin1(c))); }

void TDebugFormMonitor::SetFontSize(int size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(size);
    editor_->setFont(font);
}

bool TDebugFormMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || event->type() != QEvent::KeyPress) return TDebugDockForm::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Keys without text, such as the arrows, and characters that do not fit in one byte go on to
    // the editor. The euro sign, code 8364, is one of these.
    if (text.size() != 1 || text[0].unicode() > 255) return false;
    const auto key = static_cast<uint8_t>(text[0].unicode());
    const int state = controller_ ? controller_->State() : 0;
    const bool echo = configure_ && configure_->Options().EchoOnMonitor;
    // The callback returns true once the driver has taken the key. A refusal returns false with
    // the driver's message, while a missing driver or an unload request returns false with no
    // message, so no error is shown.
    const MonitorKeyResult r = MonitorKeyPress(key, connected_, state, echo, [&](uint8_t k, std::string& error) {
        TDbgProxy* driver = controller_ ? controller_->GetDriverProxy() : nullptr;
        if (!driver) return false;
        uint8_t err[256] = {};
        try {
            if (driver->SendTargetInput(k, err)) return true;
        } catch (const TRequestUnloadException&) {
            return false;
        }
        error = ShortToString(err);
        return false;
    });
    if (!r.error.empty() && controller_) controller_->ShowError(r.error);
    if (r.echo) AppendChar(static_cast<char>(key));
    // A consumed key does not reach the editor, which would otherwise insert the character itself
    // besides any echo.
    return r.consumed;
}

std::vector<std::string> TDebugFormMonitor::SnapshotLines(SnapshotRequest& request) {
    std::vector<std::string> lines;
    QString text = editor_->toPlainText();
    text.remove(QLatin1Char('\r'));
    // Splitting an empty text would give one empty line, so an empty monitor is passed on as no
    // lines at all.
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    return SnapshotNumberedLines("   Monitor:  ", lines, 1, request);
}

}  // namespace zul
