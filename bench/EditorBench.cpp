// Editor benchmark: comment-region upkeep and line spans per keystroke on a large source.
//
// In: nothing (the source is generated: 20,000 lines with many block and line comments). Out: the
// time of a full region scan, and per typed character the mean and worst time of the region update
// plus the line spans of the lines a screen shows, for ordinary typing and for typing "/*" and
// "*/" that changes the comment state of every later line.
#include "CommentRegions.h"
#include "LineSpans.h"

#include <chrono>
#include <cstdio>
#include <random>

using namespace zul;
using Clock = std::chrono::steady_clock;

namespace {

StringLines makeSource(int lineCount) {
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
    return StringLines(lines);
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
};

// Types `typed` at a random place of a random line, one character at a time, then takes it out
// again; each keystroke updates the regions and colours one screen (40 lines) around the caret.
Stats typeAt(StringLines& text, CommentRegions& regions, const QString& typed, int rounds, unsigned seed) {
    std::mt19937 random(seed);
    Stats stats;
    for (int round = 0; round < rounds; ++round) {
        const int line = 1 + int(random() % unsigned(text.lineCount()));
        const int column = int(random() % unsigned(text.line(line).size() + 1));
        auto keystroke = [&](const QString& newLine) {
            const auto start = Clock::now();
            text.setLine(line, newLine);
            regions.linesChanged(text, line, line, 0);
            size_t spans = 0;
            for (int l = std::max(1, line - 20); l <= std::min(text.lineCount(), line + 20); ++l) {
                const QString t = text.line(l);
                spans += LineSpans(t, regions.regionsOnLine(l, int(t.size()))).size();
            }
            stats.add(micros(Clock::now() - start));
            return spans;
        };
        QString current = text.line(line);
        for (int k = 0; k < typed.size(); ++k) keystroke(current.insert(column + k, typed[k]));
        for (int k = int(typed.size()) - 1; k >= 0; --k) keystroke(current.remove(column + k, 1));
    }
    return stats;
}

}  // namespace

int main() {
    StringLines text = makeSource(20000);
    CommentRegions regions;
    auto start = Clock::now();
    regions.rescanAll(text);
    std::printf("source: %d lines, %zu comment regions\n", text.lineCount(), regions.regions().size());
    std::printf("full scan: %.1f ms\n", micros(Clock::now() - start) / 1000);

    const Stats plain = typeAt(text, regions, QStringLiteral("x = y + 1;"), 300, 1);
    std::printf("typing code: %d keystrokes, mean %.1f us, worst %.1f us\n", plain.count, plain.total / plain.count,
                plain.worst);
    const Stats comment = typeAt(text, regions, QStringLiteral("/*"), 100, 2);
    std::printf("typing \"/*\": %d keystrokes, mean %.1f us, worst %.1f us\n", comment.count,
                comment.total / comment.count, comment.worst);
    const Stats close = typeAt(text, regions, QStringLiteral("*/"), 100, 3);
    std::printf("typing \"*/\": %d keystrokes, mean %.1f us, worst %.1f us\n", close.count, close.total / close.count,
                close.worst);
    return 0;
}
