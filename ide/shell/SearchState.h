// The main window's search state: the last search text, the flags of the last find and replace,
// and which of them Find Next (F3) repeats; and the entries of Find All.
//
// In: the Find dialog's text, case and direction; the replace dialog's options; the lines of a
// page. Out: the search flags for the editor's search and replace (one bit each: find, backwards,
// match case, whole file from the start, replace, replace all), what F3 repeats, and the Find All
// entries ("... \"<tab caption>\" Line <n>(<col>,<col + length>): <line>").
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zul {

enum SearchFlag : uint8_t {
    kSearchFind = 0x01,
    kSearchBackwards = 0x02,
    kSearchMatchCase = 0x04,
    kSearchWholeFile = 0x08,
    kSearchReplace = 0x10,
    kSearchReplaceAll = 0x20,
};

enum class LastSearch { None, Find, Replace };

// What the replace dialog holds when its Replace or Replace All is pressed.
struct ReplaceRequest {
    QString findText;
    QString replaceText;
    bool down = true;       // the dialog's direction
    bool findNext = false;  // its find-next option
    bool matchCase = false;
    bool replaceAll = false;
};

class SearchState {
public:
    // FindText: direction -1 backwards from the caret, 0 the whole file from its start, 1 forwards.
    // Remembers the text and the flags; the last operation becomes find. Returns the flags.
    uint8_t find(const QString& text, bool matchCase, int direction);
    // ReplaceDialogReplace: the last operation becomes replace. Returns the flags.
    uint8_t replace(const ReplaceRequest& request);
    // The pop-up's "Find next" makes F3 repeat a find.
    void setLastFind() { last_ = LastSearch::Find; }

    LastSearch last() const { return last_; }
    const QString& text() const { return text_; }
    uint8_t findFlags() const { return findFlags_; }
    // Next goes on from the caret: the find flags less the whole file.
    uint8_t repeatFindFlags() const { return uint8_t(findFlags_ & ~kSearchWholeFile); }
    // Next after a replace goes on from the caret as well.
    uint8_t repeatReplaceFlags() const { return uint8_t(replaceFlags_ & ~kSearchWholeFile); }

private:
    QString text_;
    uint8_t findFlags_ = 0;
    uint8_t replaceFlags_ = 0;
    LastSearch last_ = LastSearch::None;
};

struct FindAllEntry {
    int line = 0;
    int column = 0;  // 1-based, of the first match in the line
    QString text;
};

// A line of the find list: ... "<file>" Line <line>(<column>,<column + length>): <the line>.
QString FindResultText(const QString& file, int line, int column, int length, const QString& lineText);

// Find All on one page: from the caret line (line 1 for direction 0) forwards, or backwards for
// direction -1, each line (at most 180 characters of it) holding the text once.
std::vector<FindAllEntry> FindAllInLines(const std::function<QString(int line)>& lineText, int lineCount, int caretLine,
                                         const QString& text, bool matchCase, int direction, const QString& caption);

}  // namespace zul
