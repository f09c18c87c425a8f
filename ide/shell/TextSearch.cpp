/*
 * Turns the main window's search flags into a start position and a direction, then searches from
 * there once, or repeatedly when replacing all. Viewers go through Qt's own document search,
 * editors through SyntaxEditor's. A search that finds nothing leaves the caret and selection as
 * they were.
 */
#include "TextSearch.h"

#include "SearchState.h"
#include "SyntaxEditor.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <climits>

namespace zul {

namespace {

QTextDocument::FindFlags findFlagsOf(uint8_t flags) {
    QTextDocument::FindFlags find;
    if (flags & kSearchBackwards) find |= QTextDocument::FindBackward;
    if (flags & kSearchMatchCase) find |= QTextDocument::FindCaseSensitively;
    return find;
}

QTextCursor startOf(const QPlainTextEdit& box, uint8_t flags) {
    // A selection left by the last match makes Qt search on from beyond it, so repeating the call
    // steps to the next match.
    QTextCursor start = box.textCursor();
    if (flags & kSearchWholeFile) {
        start = QTextCursor(box.document());
        if (flags & kSearchBackwards) start.movePosition(QTextCursor::End);
    }
    return start;
}

}  // namespace

bool SearchText(QPlainTextEdit& viewer, const QString& text, uint8_t flags) {
    if (text.isEmpty()) return false;
    const QTextCursor found = viewer.document()->find(text, startOf(viewer, flags), findFlagsOf(flags));
    if (found.isNull()) return false;
    viewer.setTextCursor(found);
    viewer.ensureCursorVisible();
    return true;
}

namespace {

TextCursor startOf(const SyntaxEditor& editor, uint8_t flags) {
    TextCursor start = editor.textCursor();
    if (flags & kSearchWholeFile) start = TextCursor(editor.document(), flags & kSearchBackwards ? INT_MAX : 0);
    return start;
}

}  // namespace

bool SearchText(SyntaxEditor& editor, const QString& text, uint8_t flags) {
    if (text.isEmpty()) return false;
    const TextCursor found =
        editor.find(text, startOf(editor, flags), flags & kSearchBackwards, flags & kSearchMatchCase);
    if (found.isNull()) return false;
    editor.setTextCursor(found);
    return true;
}

int ReplaceText(SyntaxEditor& editor, const QString& text, const QString& replacement, uint8_t flags) {
    if (text.isEmpty() || editor.isReadOnly()) return 0;
    const bool all = flags & kSearchReplaceAll;
    const bool backwards = flags & kSearchBackwards;
    // Without the whole-file flag even replace all begins at the caret and leaves the matches
    // behind it alone.
    TextCursor at = startOf(editor, flags);
    TextCursor edit(editor.document());
    int count = 0;
    // All insertions up to endEditBlock() become one undo step, so the loop must leave by break,
    // not by return.
    edit.beginEditBlock();
    while (true) {
        TextCursor found = editor.find(text, at, backwards, flags & kSearchMatchCase);
        if (found.isNull()) break;
        const int start = found.selectionStart();
        found.insertText(replacement);
        ++count;
        // Searching on from the replaced text keeps the replacement itself out of the search:
        // changing "a" to "aa" would otherwise never end.
        at = found;
        // Backwards, the next search starts before this replacement.
        if (backwards) at.setPosition(start);
        if (!all) break;
    }
    edit.endEditBlock();
    if (count > 0) editor.setTextCursor(at);
    return count;
}

}  // namespace zul
