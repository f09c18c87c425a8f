// Ten bookmarks (0 to 9) in a text document, as the file viewer keeps them (the editor keeps its own
// as positions that move with every change of its text).
//
// In: a bookmark number and the caret. Out: the bookmark set at the caret's place (it moves with
// the text around it) or cleared when it was set; its position and line (0 when it is not set);
// the caret moved to it.
#pragma once

#include <QTextCursor>

#include <array>
#include <optional>

class QPlainTextEdit;

namespace zul {

class TextBookmarks {
public:
    // Sets bookmark n at the caret, or clears it when it is set; n outside 0..9 does nothing.
    void Toggle(int n, const QTextCursor& caret);
    std::optional<int> Position(int n) const;
    // Moves the caret of the text box to bookmark n when it is set.
    void GoTo(int n, QPlainTextEdit& box) const;
    int Line(int n) const;
    void Clear() { marks_ = {}; }

private:
    std::array<QTextCursor, 10> marks_;
};

}  // namespace zul
