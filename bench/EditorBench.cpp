// Editor benchmark: comment-region upkeep and line spans per keystroke, on a source with many
// comments of 20,000 lines and of 800,000 lines (about 20 MB).
//
// In: nothing (the source is generated). Out: the time of a full region scan, and per typed
// character the mean and worst time of what the keystroke waits for: the change of the line store,
// the region update, the scan as far as the screen (40 lines around the caret) reaches and the
// line spans of those lines; then the mean and worst time of the scan that completes the list
// afterwards in the background. Typing ordinary code, "/*" and "*/" (which change the comment state
// of the lines behind them) are measured apart.
#include "CommentRegions.h"
#include "LineSpans.h"
#include "TextBuffer.h"

#include <chrono>
#include <cstdio>
#include <random>

using namespace zul;
using Clock = std::chrono::steady_clock;

namespace {

TextBuffer makeSource(int lineCount) {
    QStringList lines;
    for (int i = 0; lines.size() < lineCount; ++i) {
        lines << QStringLiteral("/* Function %1: adds the values of the table */").arg(i)
              << QStringLiteral("int function%1(int a, int b)  // two arguments").arg(i) << QStringLiteral("{")
              << QStringLiteral("   int i, j = 0;   /* j collects */") << QStringLiteral("   /*")
              << QStringLiteral("    * for (i = 0; i < 5; i++) was here") << QStringLiteral("    */")
              << QStringLiteral("   for (i = 0; i < a; i++) j += b * \"/*\"[0];")
              << QStringLiteral("   return j; // result") << QStringLiteral("}") << QString();
    }
    lines = lines.mid(0, lineCount);
    return TextBuffer(lines.join(u'\n'));
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
    double total = 0, worst = 0;
    int count = 0;
    void add(double us) {
        total += us;
        worst = std::max(worst, us);
        ++count;
    }
    void print(const char* what) const {
        std::printf("  %s: %d keystrokes, mean %.1f us, worst %.1f us\n", what, count, total / count, worst);
    }
};

// Types `typed` at a random place of a random line, one character at a time, then takes it out
// again.
void typeAt(TextBuffer& text, CommentRegions& regions, const QString& typed, int rounds, unsigned seed,
            const char* what) {
    std::mt19937 random(seed);
    Stats keystrokes, background;
    for (int round = 0; round < rounds; ++round) {
        const int line = 1 + int(random() % unsigned(text.lineCount()));
        const int column = int(random() % unsigned(text.lineLength(line) + 1));
        auto keystroke = [&](int at, const QString& insert, int remove) {
            auto start = Clock::now();
            const TextBuffer::Change change = text.replace(at, at + remove, insert);
            regions.linesChanged(text, change.firstLine, change.firstLine + change.linesAdded,
                                 change.linesAdded - change.linesRemoved);
            const int last = std::min(text.lineCount(), line + 20);
            regions.scanTo(text, last);
            size_t spans = 0;
            for (int l = std::max(1, line - 20); l <= last; ++l)
                spans += LineSpans(text.lineView(l), regions.regionsOnLine(l, text.lineLength(l))).size();
            keystrokes.add(micros(Clock::now() - start));
            start = Clock::now();
            regions.completeScan(text);
            background.add(micros(Clock::now() - start));
            return spans;
        };
        const int at = text.lineStart(line) + column;
        for (int k = 0; k < typed.size(); ++k) keystroke(at + k, typed.mid(k, 1), 0);
        for (int k = int(typed.size()) - 1; k >= 0; --k) keystroke(at + k, QString(), 1);
    }
    std::printf("typing %s:\n", what);
    keystrokes.print("keystroke");
    background.print("rest of the list in the background");
}

void run(int lineCount) {
    TextBuffer text = makeSource(lineCount);
    CommentRegions regions;
    const auto start = Clock::now();
    regions.rescanAll(text);
    std::printf("source: %d lines, %zu comment regions\n", text.lineCount(), regions.regions().size());
    std::printf("full scan: %.1f ms\n", micros(Clock::now() - start) / 1000);
    typeAt(text, regions, QStringLiteral("x = y + 1;"), 300, 1, "code");
    typeAt(text, regions, QStringLiteral("/*"), 100, 2, "\"/*\"");
    typeAt(text, regions, QStringLiteral("*/"), 100, 3, "\"*/\"");
}

}  // namespace

int main() {
    run(20000);
    run(800000);
    return 0;
}
