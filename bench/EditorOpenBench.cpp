// Editor benchmark of a big file in a real editor window: opening it, moving about in it at once,
// typing a comment start on its first line and typing in its middle.
//
// In: a C file to open (argument 1), or a file of about 20 MB made by repeating the C sources of
// examples/ and compiler/tests/programs/. Out, on standard output: the time from the start of the
// load to the first paint, the longest time the event loop was blocked from then on, the resident
// memory after the open (and its peak), and for each key (Ctrl+End and Ctrl+Home straight after the
// open, Page Down, "/" and "*" on line 1 and Backspaces that take them out, a character typed in
// the middle) the time until the repaint that shows it and the longest block of the event loop in
// the 1.5 s after it.
//
// Runs with the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "EditorOptions.h"
#include "SyntaxEditor.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace zul;

namespace {

// Resident memory and its peak in MB, from /proc/self/status.
double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key) {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
    return 0;
}

QByteArray makeBigSource(qint64 size) {
    QByteArray corpus;
    for (const char* folder : {"examples", "compiler/tests/programs"}) {
        QStringList files;
        QDirIterator it(QStringLiteral(ZUL_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.c")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        for (const QString& name : files) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly)) corpus += file.readAll();
        }
    }
    QByteArray out;
    out.reserve(size + corpus.size());
    while (out.size() < size) out += corpus;
    return out;
}

// Counts the viewport's paints and measures how long the event loop is kept from running a 2 ms
// timer.
class Watch : public QObject {
public:
    explicit Watch(QWidget* viewport) {
        viewport->installEventFilter(this);
        ticker_.setInterval(2);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        ticker_.start();
    }
    int paints = 0;
    // The longest gap between two ticks since the last reset, in ms.
    double longestStallMs() const { return double(longest_) / 1e6; }
    void reset() {
        longest_ = 0;
        last_ = -1;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_ = -1, longest_ = 0;
};

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs the event loop until the viewport has painted `count` more times (the paint itself done),
// at most 60 s; the time it took.
double untilPainted(Watch& watch, int count, const QElapsedTimer& since) {
    const int target = watch.paints + count;
    QElapsedTimer limit;
    limit.start();
    while (watch.paints < target && limit.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();  // the rest of that paint
    return ms(since);
}

void settle(int millis) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void key(QWidget* target, int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (path.isEmpty()) {
        path = folder.filePath(QStringLiteral("big.c"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeBigSource(20 * 1000 * 1000)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024 * 1024);
    const double baseMb = statusMb("VmRSS:");

    QWidget window;
    window.resize(1000, 760);
    window.show();
    settle(200);

    QElapsedTimer open;
    open.start();
    auto* editor = new SyntaxEditor(&window);
    editor->setGeometry(0, 0, 1000, 760);
    QString error;
    if (!editor->LoadFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    editor->ApplyEditorOptions(EditorOptions());
    const double loadMs = ms(open);
    Watch watch(editor->viewport());
    watch.reset();
    editor->show();
    editor->setFocus();
    const double firstPaintMs = untilPainted(watch, 1, open);
    std::printf("file: %.1f MB, %d lines\n", fileMb, editor->lineCount());
    std::printf("open: load %.0f ms, first paint %.0f ms\n", loadMs, firstPaintMs);

    struct Step {
        const char* what;
        int code;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int settleMs;
    };
    auto run = [&](const Step& step) {
        watch.reset();
        QElapsedTimer t;
        t.start();
        key(editor, step.code, step.text, step.modifiers);
        const double keyMs = ms(t);
        const double paintMs = untilPainted(watch, 1, t);
        settle(step.settleMs);
        std::printf("%s: key handled in %.0f ms, repainted in %.0f ms, longest stall %.0f ms\n", step.what, keyMs,
                    paintMs, watch.longestStallMs());
    };
    // Straight after the first paint, before anything else had time to run.
    run({"Ctrl+End at once", Qt::Key_End, QString(), Qt::ControlModifier, 0});
    run({"Ctrl+Home", Qt::Key_Home, QString(), Qt::ControlModifier, 0});
    watch.reset();
    settle(3000);
    std::printf("the 3 s after the open: longest stall %.0f ms\n", watch.longestStallMs());
    std::printf("memory: %.0f MB resident for the editor (%.1f x the file), peak %.0f MB in all\n",
                statusMb("VmRSS:") - baseMb, (statusMb("VmRSS:") - baseMb) / fileMb, statusMb("VmHWM:"));

    const Step steps[] = {
        {"Page Down", Qt::Key_PageDown, QString(), Qt::NoModifier, 300},
        {"Ctrl+Home", Qt::Key_Home, QString(), Qt::ControlModifier, 300},
        {"typing \"/\" on line 1", Qt::Key_Slash, QStringLiteral("/"), Qt::NoModifier, 1500},
        {"typing \"*\" after it", Qt::Key_Asterisk, QStringLiteral("*"), Qt::NoModifier, 1500},
        {"Backspace (takes the \"*\" out)", Qt::Key_Backspace, QString(), Qt::NoModifier, 1500},
        {"Backspace (takes the \"/\" out)", Qt::Key_Backspace, QString(), Qt::NoModifier, 1500},
    };
    for (const Step& step : steps) run(step);
    editor->setCaretPosition({editor->lineCount() / 2, 1});
    settle(300);
    run({"typing \"x\" in the middle", Qt::Key_X, QStringLiteral("x"), Qt::NoModifier, 1500});
    std::printf("memory at the end: %.0f MB resident for the editor, peak %.0f MB in all\n",
                statusMb("VmRSS:") - baseMb, statusMb("VmHWM:"));
    delete editor;
    return 0;
}
