// The indentation commands: Tab and Shift+Tab on selected lines, the typed '}' moved under the line
// of its '{', and re-indenting selected lines by their block structure.
//
// In: the text, the lines or position the command works on, the comment regions (re-indent) and the
// tab settings. Out: the new text of each line that changes (only its leading white space changes)
// and, for '}', where the caret goes. Widths of white space are display widths: a tab reaches to the
// next tab stop.
#pragma once

#include "CommentRegions.h"
#include "TextLines.h"

#include <optional>
#include <vector>

namespace zul {

// "Keep tabs" types tab characters, "Insert spaces" blanks.
enum class TabType { Spaces, Tabs };

struct TabSettings {
    int tabSize = 3;
    TabType type = TabType::Spaces;
};

struct LineEdit {
    int line = 0;
    QString text;
    bool operator==(const LineEdit&) const = default;
};

class Indenter {
public:
    // Indents (one tab, or tab-size blanks) or unindents every line from first to last.
    static std::vector<LineEdit> IndentBlock(const TextLines& text, int first, int last, bool unindent,
                                             const TabSettings& tabs);
    // Removes a leading tab, else up to tab-size leading blanks.
    static QString UnindentLine(const QString& line, int tabSize);

    // After a '}' was typed at `brace`: when only white space precedes it, the line is indented like
    // the line of its partner '{'. Returns the new line and the caret column behind the '}'.
    struct CloseBrace {
        QString text;
        int caretColumn = 0;
    };
    static std::optional<CloseBrace> AutoPositionCloseBrace(const TextLines& text, TextPosition brace,
                                                            const TabSettings& tabs);

    // Re-indents lines first..last with blanks: each block level one tab size deeper than the
    // nearest non-empty line above; labels go to column 1, "case" lines one level left, statements
    // continued on the next line one level right, "#asm" ... "#endasm" lines and lines that start in
    // a block comment keep their place.
    static std::vector<LineEdit> FormatSelection(const TextLines& text, const CommentRegions& regions, int first,
                                                 int last, int tabSize);
};

}  // namespace zul
