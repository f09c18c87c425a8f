// The Watches window's logic: the list of watch expressions, their values at each halt, the settings
// in the project, the watch entry dialog's symbol lists and format suffixes, and the snapshot's lines.
//
// In: expressions typed or composed in the dialog, the session (WatchContext), an INI file. Out: the
// entries (expression, value) the grid shows, the "qevdebug"/"debugwatch" settings, the dialog's lists.
#pragma once

#include "WatchContext.h"

#include <string>
#include <vector>

namespace zul {

struct SnapshotRequest;

class IniFile;

struct WatchEntry {
    std::string expression;  // at most 75 characters
    std::string value;       // at most 255 characters
};

// The display formats in the order of the dialog's radio group.
enum class WatchFormat { Decimal, Hex, Binary, Character, String, Float };

struct WatchParts {
    std::string expression;
    WatchFormat format = WatchFormat::Decimal;
    int places = 4;  // Float only, 0..9
};

inline constexpr size_t kWatchExpressionMax = 75;

// An expression with its format suffix split off at the last comma.
WatchParts SplitWatchExpression(const std::string& text);
// The expression with the suffix of the format, cut to 75 characters.
std::string JoinWatchExpression(const std::string& expression, WatchFormat format, int places);
// The items of a symbol list buffer: runs of characters of code 32 and above, up to the first NUL.
std::vector<std::string> SymbolItems(const char* text);
// A variable item's name (up to the first blank) and a define item's name (its second word).
std::string VariableName(const std::string& item);
std::string DefineName(const std::string& item);

struct WatchSymbols {
    std::vector<std::string> variables, defines;
};

class WatchesLogic {
public:
    explicit WatchesLogic(WatchContext context);
    WatchesLogic(const WatchesLogic&) = delete;
    WatchesLogic& operator=(const WatchesLogic&) = delete;

    const std::vector<WatchEntry>& Entries() const { return entries_; }
    void Clear();                                // only the typing row
    void Insert(const std::string& expression);  // before the typing row
    void Replace(size_t row, const std::string& expression);
    bool Delete(size_t row);  // false for the typing row
    // An in-place edit of a row's expression ended; true when a new typing row was appended.
    bool EditEnded(size_t row, const std::string& expression);
    void EvaluateAllWatches();  // only while halted
    // False from MarkNotCurrent (the unit was lost) until the watches are evaluated again while halted:
    // the values are the last ones read and no longer the target's.
    bool ValuesCurrent() const { return valuesCurrent_; }
    void MarkNotCurrent() { valuesCurrent_ = false; }

    WatchSymbols Symbols() const;  // at the caret's position

    int ExpressionColumnWidth = 75;
    bool LoadSettings(const IniFile& ini);
    bool SaveSettings(IniFile& ini) const;

    // The snapshot's Watches section (after evaluating): "", "   Watches:", one line per watch, "".
    std::vector<std::string> SnapshotLines();
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request);

private:
    WatchContext context_;
    WatchRamReads reads_;
    std::vector<WatchEntry> entries_;
    bool valuesCurrent_ = true;
};

}  // namespace zul
