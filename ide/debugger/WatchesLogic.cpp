/*
 * Keeps the watch expressions with their values and turns them into settings, symbol lists and
 * snapshot lines. The last element of entries_ is always an empty typing row: Insert puts new rows
 * before it, Delete refuses it, and Replace and EditEnded append a fresh one once it has been
 * filled. EvaluateAllWatches refreshes the values, and EditEnded and SnapshotLines call it
 * themselves, while the other edits leave that to the caller.
 */
#include "WatchesLogic.h"

#include "SnapshotLogic.h"

#include "IniFile.h"

#include <algorithm>
#include <cctype>

namespace zul {

namespace {
std::string cut(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }
}  // namespace

WatchParts SplitWatchExpression(const std::string& text) {
    WatchParts parts;
    // The last comma counts, so "f(a,b),h" splits into "f(a,b)" and the hex format.
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos) {
        parts.expression = text;
        return parts;
    }
    parts.expression = text.substr(0, comma);
    const std::string suffix = text.substr(comma);
    if (suffix == ",h")
        parts.format = WatchFormat::Hex;
    else if (suffix == ",b")
        parts.format = WatchFormat::Binary;
    else if (suffix == ",c")
        parts.format = WatchFormat::Character;
    else if (suffix == ",s")
        parts.format = WatchFormat::String;
    else if (suffix.size() >= 2 && suffix[1] == '.') {
        parts.format = WatchFormat::Float;
        // ",.2" gives 2 places, ",.12" is lowered to 9, and ",." or ",.x" give 0. The limit of
        // nine digits keeps std::stoi within the range of int.
        const std::string digits = suffix.substr(2);
        int places = 0;
        if (!digits.empty() && digits.size() <= 9 &&
            std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            places = std::stoi(digits);
        parts.places = std::clamp(places, 0, 9);
    }
    return parts;
}

std::string JoinWatchExpression(const std::string& expression, WatchFormat format, int places) {
    std::string suffix;
    switch (format) {
    case WatchFormat::Decimal:
        break;
    case WatchFormat::Hex:
        suffix = ",h";
        break;
    case WatchFormat::Binary:
        suffix = ",b";
        break;
    case WatchFormat::Character:
        suffix = ",c";
        break;
    case WatchFormat::String:
        suffix = ",s";
        break;
    case WatchFormat::Float:
        suffix = ",." + std::to_string(std::clamp(places, 0, 9));
        break;
    }
    return cut(expression + suffix, kWatchExpressionMax);
}

std::vector<std::string> SymbolItems(const char* text) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = text; p && *p; ++p) {
        // The cast keeps bytes above 127 from counting as control characters where char is signed.
        // Several separators in a row yield no empty items.
        if (static_cast<unsigned char>(*p) < 32) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

// Without a blank, find gives npos and substr returns the whole item.
std::string VariableName(const std::string& item) { return item.substr(0, item.find(' ')); }

std::string DefineName(const std::string& item) {
    const size_t first = item.find(' ');
    if (first == std::string::npos) return {};
    // "x FOO 12" leaves "FOO 12" here and gives "FOO".
    const std::string rest = item.substr(first + 1);
    return rest.substr(0, rest.find(' '));
}

// reads_ keeps a reference to the member context_, not to the argument, which has been moved from
// by then.
WatchesLogic::WatchesLogic(WatchContext context) : context_(std::move(context)), reads_(context_) { Clear(); }

void WatchesLogic::Clear() {
    entries_.assign(1, WatchEntry{});
    valuesCurrent_ = true;
}

void WatchesLogic::Insert(const std::string& expression) {
    entries_.insert(entries_.end() - 1, WatchEntry{cut(expression, kWatchExpressionMax), {}});
}

void WatchesLogic::Replace(size_t row, const std::string& expression) {
    if (row < entries_.size()) entries_[row].expression = cut(expression, kWatchExpressionMax);
    if (!entries_.back().expression.empty()) entries_.push_back(WatchEntry{});
}

bool WatchesLogic::Delete(size_t row) {
    // Written as row + 1 so that the typing row and any row past the end are both refused.
    if (row + 1 >= entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<long>(row));
    return true;
}

bool WatchesLogic::EditEnded(size_t row, const std::string& expression) {
    if (row < entries_.size()) entries_[row].expression = cut(expression, kWatchExpressionMax);
    const bool appended = !entries_.back().expression.empty();
    if (appended) entries_.push_back(WatchEntry{});
    EvaluateAllWatches();
    return appended;
}

void WatchesLogic::EvaluateAllWatches() {
    // While the target runs, the old values and the valuesCurrent_ flag stay as they are.
    if (!context_.Halted()) return;
    const auto [file, line] = context_.position ? context_.position() : std::pair<int, int>{0, 0};
    // One Begin for the whole list: the rows share the bytes already read, and with the cache
    // behind Read a row also sees what the rows above it wrote.
    reads_.Begin();
    valuesCurrent_ = true;
    for (WatchEntry& e : entries_) {
        if (e.expression.empty()) {
            e.value.clear();
            continue;
        }
        uint16_t answer = 0;
        e.value = EvaluateWatch(context_, reads_, file, line, e.expression, 256, 255, answer);
    }
}

WatchSymbols WatchesLogic::Symbols() const {
    WatchSymbols symbols;
    const WatchEntries* library = context_.Library();
    if (!library || !library->ZULWATCH_GET_SYMBOL_LIST) return symbols;
    int file = -1, line = 0;
    if (!context_.caretPosition || !context_.caretPosition(file, line)) file = -1, line = 0;
    std::vector<char> buffer(102400 + 1, 0);
    auto list = [&](uint32_t kind) {
        // The buffer is shared by the calls, so a call that writes nothing gives an empty list and
        // not the previous one's items.
        buffer.assign(buffer.size(), 0);
        library->ZULWATCH_GET_SYMBOL_LIST(static_cast<int16_t>(file), static_cast<uint16_t>(line), kind, buffer.data(),
                                          102400);
        buffer.back() = 0;
        return SymbolItems(buffer.data());
    };
    symbols.variables = list(file == -1 ? 4 : 2);
    // Items already listed are skipped, so the first list keeps its order and the new ones follow
    // it.
    for (std::string& item : list(1))
        if (std::find(symbols.variables.begin(), symbols.variables.end(), item) == symbols.variables.end())
            symbols.variables.push_back(std::move(item));
    symbols.defines = list(8);
    return symbols;
}

bool WatchesLogic::LoadSettings(const IniFile& ini) {
    ExpressionColumnWidth = static_cast<int>(ini.readInteger("qevdebug", "watchcol0", 75));
    // A missing count reads as -1, so the loop does not run. The keys are numbered from 1.
    const long count = ini.readInteger("debugwatch", "count", -1);
    for (long i = 1; i <= count; ++i) Insert(ini.readString("debugwatch", "e" + std::to_string(i)));
    return true;
}

bool WatchesLogic::SaveSettings(IniFile& ini) const {
    ini.writeInteger("qevdebug", "watchcol0", ExpressionColumnWidth);
    // Without this, going from five watches to two would leave the old e3 to e5 in the file.
    ini.eraseSection("debugwatch");
    long n = 0;
    for (const WatchEntry& e : entries_)
        if (!e.expression.empty()) ini.writeString("debugwatch", "e" + std::to_string(++n), e.expression);
    // Blank rows get no number, so the count is that of the keys written.
    ini.writeInteger("debugwatch", "count", n);
    return true;
}

std::vector<std::string> WatchesLogic::SnapshotLines() {
    EvaluateAllWatches();
    std::vector<std::string> lines{"", "   Watches:"};
    for (const WatchEntry& e : entries_)
        if (!e.expression.empty()) lines.push_back("      " + e.expression + "  =>  " + e.value);
    lines.emplace_back();
    return lines;
}

std::vector<std::string> WatchesLogic::SnapshotLines(SnapshotRequest&) {
    return SnapshotSectionBody(SnapshotLines(), true);
}

}  // namespace zul
