#include "TextBookmarks.h"

#include <QPlainTextEdit>

namespace zul {

void TextBookmarks::Toggle(int n, const QTextCursor& caret) {
    if (n < 0 || n > 9) return;
    QTextCursor& mark = marks_[size_t(n)];
    if (!mark.isNull()) {
        mark = QTextCursor();
        return;
    }
    mark = caret;
    mark.clearSelection();
}

std::optional<int> TextBookmarks::Position(int n) const {
    if (n < 0 || n > 9 || marks_[size_t(n)].isNull()) return std::nullopt;
    return marks_[size_t(n)].position();
}

void TextBookmarks::GoTo(int n, QPlainTextEdit& box) const {
    if (const auto position = Position(n)) {
        // A new cursor on the box's own document takes over just the position, so the caret
        // arrives without a selection.
        QTextCursor cursor(box.document());
        cursor.setPosition(*position);
        box.setTextCursor(cursor);
    }
}

int TextBookmarks::Line(int n) const {
    if (n < 0 || n > 9 || marks_[size_t(n)].isNull()) return 0;
    return marks_[size_t(n)].blockNumber() + 1;
}

}  // namespace zul
