#include "TextSearch.h"

#include "SearchState.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace zul {

namespace {

QTextDocument::FindFlags findFlagsOf(uint8_t flags) {
    QTextDocument::FindFlags find;
    if (flags & kSearchBackwards) find |= QTextDocument::FindBackward;
    if (flags & kSearchMatchCase) find |= QTextDocument::FindCaseSensitively;
    return find;
}

QTextCursor startOf(const QPlainTextEdit& box, uint8_t flags) {
    QTextCursor start = box.textCursor();
    if (flags & kSearchWholeFile) {
        start = QTextCursor(box.document());
        if (flags & kSearchBackwards) start.movePosition(QTextCursor::End);
    }
    return start;
}

}  // namespace

bool SearchText(QPlainTextEdit& box, const QString& text, uint8_t flags) {
    if (text.isEmpty()) return false;
    const QTextCursor found = box.document()->find(text, startOf(box, flags), findFlagsOf(flags));
    if (found.isNull()) return false;
    box.setTextCursor(found);
    box.ensureCursorVisible();
    return true;
}

int ReplaceText(QPlainTextEdit& box, const QString& text, const QString& replacement, uint8_t flags) {
    if (text.isEmpty() || box.isReadOnly()) return 0;
    const bool all = flags & kSearchReplaceAll;
    const bool backwards = flags & kSearchBackwards;
    QTextCursor at = startOf(box, flags);
    QTextCursor edit(box.document());
    int count = 0;
    edit.beginEditBlock();
    while (true) {
        QTextCursor found = box.document()->find(text, at, findFlagsOf(flags));
        if (found.isNull()) break;
        const int start = found.selectionStart();
        found.insertText(replacement);
        ++count;
        at = found;
        // Backwards, the next search starts before this replacement.
        if (backwards) at.setPosition(start);
        if (!all) break;
    }
    edit.endEditBlock();
    if (count > 0) {
        box.setTextCursor(at);
        box.ensureCursorVisible();
    }
    return count;
}

}  // namespace zul
