/*
 * Evaluates watch expressions for two uses: a single one on request, and a list of them that
 * becomes one tab-separated log line per call. Both go through EvaluateWatch with their own
 * WatchRamReads, on which Begin is called before evaluating. The one-off evaluation can then write
 * the changed bytes back to the target. The log keeps its lines in memory until they are cleared,
 * and saving or taking a snapshot only reads them.
 */
#include "EvalLogic.h"

#include "SnapshotLogic.h"

#include "IniFile.h"

#include <algorithm>
#include <cctype>

namespace zul {

namespace {
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
}  // namespace

// --- Eval ----------------------------------------------------------------------------------------

EvalLogic::EvalLogic(WatchContext context) : context_(std::move(context)), reads_(context_) {}

bool EvalLogic::EvaluateExpression() {
    const std::string expression = trim(Expression);
    if (expression.empty()) return false;
    // The halt position gives the expression its scope; without a position source, file and line
    // are both 0.
    const auto [file, line] = context_.position ? context_.position() : std::pair<int, int>{0, 0};
    reads_.Begin();
    // Must be set before evaluating, because the changes are collected in reads_ during
    // EvaluateWatch and read from it afterwards.
    reads_.keepChanges = KeepSideEffects;
    uint16_t answer = 0;
    const std::string text = EvaluateWatch(context_, reads_, file, line, expression, 5120, 5120, answer);
    // A failed evaluation leaves the previous result_ in place and writes nothing to the target.
    if (answer != 1) {
        if (context_.showError) context_.showError("Error evaluating the expression: " + expression);
        return false;
    }
    result_ = text;
    // Bytes are written one at a time and the first failure ends the loop: those already written
    // stay written, and the method still answers true because the expression itself was evaluated.
    if (KeepSideEffects && context_.writeTarget) {
        for (const auto& [address, value] : reads_.Changes()) {
            std::string error;
            if (!context_.writeTarget(address, value, error)) {
                if (context_.showError && !error.empty()) context_.showError(error);  // empty: the session is unloading
                break;
            }
        }
    }
    return true;
}

bool EvalLogic::LoadSettings(const IniFile& ini) {
    Expression = ini.readString("debugexpr", "expr");
    KeepSideEffects = ini.readBool("debugexpr", "sideeffects", false);
    return true;
}

bool EvalLogic::SaveSettings(IniFile& ini) const {
    ini.writeString("debugexpr", "expr", Expression);
    ini.writeBool("debugexpr", "sideeffects", KeepSideEffects);
    return true;
}

std::vector<std::string> EvalLogic::SnapshotLines() {
    // This is the full evaluation, so with KeepSideEffects on, taking a snapshot also writes the
    // changed bytes to the target.
    EvaluateExpression();
    std::vector<std::string> lines{"", "   Evaluate Expressions:"};
    const std::string expression = trim(Expression);
    if (!expression.empty())
        lines.push_back("   " + Expression + "  =>  " + result_);
    else
        lines.emplace_back("   Expression field is empty.");
    lines.emplace_back();
    return lines;
}

// --- Break Log -----------------------------------------------------------------------------------

std::string TimeOfDayText(std::time_t t) {
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use a shared static one.
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

BreakLogLogic::BreakLogLogic(WatchContext context) : context_(std::move(context)), reads_(context_) {}

// Keeps Break within 1 to count: with Break at 5, a count of 3 makes it 3, and a count of 0 makes
// it 1 and turns logging off. A later rise in the count does not turn logging on again.
void BreakLogLogic::SetBreakCount(int count) {
    breakCount_ = count;
    if (count < 1) {
        LogOn = false;
        Break = 1;
    } else {
        Break = std::clamp(Break, 1, count);
    }
}

int BreakLogLogic::SessionBreakCount() const {
    return context_.breakpoints ? static_cast<int>(context_.breakpoints().size()) : 0;
}

// A breakpoint at 0x100 matches a pc of 0x100, 0x101 or 0x102. The first match in the list
// decides, and the stop is a logging one only if that entry's 1-based number equals Break.
bool BreakLogLogic::IsLogStop(int32_t pc) const {
    if (!Enabled() || !LogOn || !context_.breakpoints) return false;
    const std::vector<WatchBreak> breaks = context_.breakpoints();
    // A hardware break stops one instruction past its address (PIC18: + 2, word addresses: + 1); a
    // break word in flash stops at the address itself.
    for (size_t i = 0; i < breaks.size(); ++i)
        if (breaks[i].address + 2 == pc || breaks[i].address + 1 == pc || breaks[i].address == pc)
            return Break == static_cast<int>(i) + 1;
    return false;
}

bool BreakLogLogic::AppendLogLine() {
    std::vector<std::string> items;
    // "a; b" gives "a" and then "b". Empty pieces are kept, so "a;" gives two items, while an
    // empty string gives none and an empty line is logged.
    if (!Expressions.empty()) {
        size_t from = 0;
        for (;;) {
            const size_t semi = Expressions.find(';', from);
            items.push_back(
                trim(Expressions.substr(from, semi == std::string::npos ? std::string::npos : semi - from)));
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
    }
    WatchBreak at;
    if (context_.breakpoints) {
        const std::vector<WatchBreak> breaks = context_.breakpoints();
        // Expressions are evaluated in the scope of the logging breakpoint's file and line, not at
        // the halt position. If the session has fewer breakpoints than Break, `at` keeps its
        // defaults.
        if (Break >= 1 && Break <= static_cast<int>(breaks.size())) at = breaks[static_cast<size_t>(Break - 1)];
    }
    reads_.Begin();
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        std::string value;
        // Items starting with "%" never reach the evaluator; upper-casing lets "%time" work as
        // "%TIME".
        if (!item.empty() && item[0] == '%') {
            std::string flag = item;
            std::transform(flag.begin(), flag.end(), flag.begin(), [](unsigned char c) { return std::toupper(c); });
            value = flag == "%TIME" ? TimeOfDayText(Now()) : "[Error: unsupported flag]";
        } else {
            uint16_t answer = 0;
            value = EvaluateWatch(context_, reads_, at.file, at.line, item, 2048, 2048, answer);
            // The error takes the value's place in the line, so the columns after it keep their
            // positions.
            if (answer != 1) value = "[Error evaluating the expression]";
        }
        if (i) line += '\t';
        line += value;
    }
    lines_.push_back(line);
    return true;
}

bool BreakLogLogic::Save(const std::string& file, std::string& error) const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    if (!writeFileAtomically(file, text)) {
        error = "Error saving the logging information to " + file;
        return false;
    }
    return true;
}

std::vector<std::string> BreakLogLogic::SnapshotLines(int from) const {
    std::vector<std::string> lines{"", "   Log Data:"};
    // A negative `from` starts at the first line; one past the end leaves just the heading and the
    // blank lines.
    for (int i = std::max(from, 0); i < static_cast<int>(lines_.size()); ++i)
        lines.push_back("   Log:  " + lines_[static_cast<size_t>(i)]);
    lines.emplace_back();
    return lines;
}

std::vector<std::string> EvalLogic::SnapshotLines(SnapshotRequest&) {
    return SnapshotSectionBody(SnapshotLines(), true);
}

std::vector<std::string> BreakLogLogic::SnapshotLines(SnapshotRequest& request) const {
    // Taken from the whole log whatever the start: five lines give 4, an empty log gives -1.
    request.last = static_cast<int>(lines_.size()) - 1;
    return SnapshotSectionBody(SnapshotLines(request.start), true);
}

}  // namespace zul
