/*
 * Computes caret moves and turns edits into replacements on the document. movePosition repeats
 * step, which works from the line and column of a position, and setPosition clamps the result into
 * the text. Edits read the selection, call the document's replace and then place the cursor
 * themselves, because nothing here tells it of changes. Without a document the moves and edits do
 * nothing.
 */
#include "TextCursor.h"

#include <algorithm>

namespace zul {

CharKind CharKindOf(QChar c) {
    if (c.isSpace()) return CharKind::Blank;
    // Marks count as word characters so that a combining accent does not split the word it belongs
    // to.
    if (c.isLetterOrNumber() || c == u'_' || c.isMark()) return CharKind::Word;
    return CharKind::Other;
}

TextCursor::TextCursor(TextDocument* document, int position) : TextCursor(document, position, position) {}

TextCursor::TextCursor(TextDocument* document, int anchor, int position) : document_(document) {
    const int length = document ? document->length() : 0;
    anchor_ = std::clamp(anchor, 0, length);
    position_ = std::clamp(position, 0, length);
}

void TextCursor::setPosition(int position, MoveMode mode) {
    if (!document_) return;
    position_ = std::clamp(position, 0, document_->length());
    if (mode == MoveAnchor) anchor_ = position_;
}

int TextCursor::blockNumber() const { return document_ ? document_->buffer().positionOf(position_).line - 1 : -1; }

int TextCursor::positionInBlock() const { return document_ ? document_->buffer().positionOf(position_).column - 1 : 0; }

bool TextCursor::atBlockEnd() const {
    if (!document_) return true;
    const TextPosition at = document_->buffer().positionOf(position_);
    // In a line of 3 characters the columns run from 1 to 4, and 4 is the end.
    return at.column > document_->buffer().lineLength(at.line);
}

// The position one step of `operation` away from `from` (itself when there is none).
int TextCursor::step(MoveOperation operation, int from) const {
    const TextBuffer& text = document_->buffer();
    const int length = text.length();
    const TextPosition at = text.positionOf(from);
    const QStringView line = text.lineView(at.line);
    const int column = at.column - 1;  // 0-based index in the line
    switch (operation) {
    case NoMove:
        return from;
    case Start:
        return 0;
    case End:
        return length;
    case StartOfBlock:
    case StartOfLine:
        return from - column;
    case EndOfBlock:
    case EndOfLine:
        return from - column + int(line.size());
    case PreviousBlock:
        return at.line > 1 ? text.lineStart(at.line - 1) : from;
    case NextBlock:
        return at.line < text.lineCount() ? text.lineStart(at.line + 1) : from;
    case PreviousCharacter:
    case Left:
        if (from == 0) return 0;
        // A surrogate pair is one character.
        if (column >= 2 && line[column - 1].isLowSurrogate() && line[column - 2].isHighSurrogate()) return from - 2;
        return from - 1;
    case NextCharacter:
    case Right:
        if (from >= length) return length;
        if (column + 1 < line.size() && line[column].isHighSurrogate() && line[column + 1].isLowSurrogate())
            return from + 2;
        return from + 1;
    case PreviousWord:
    case WordLeft: {
        // From the start of a line a word move only crosses the break, to the end of the previous
        // line.
        if (column == 0) return from == 0 ? 0 : from - 1;
        int k = column;
        while (k > 0 && CharKindOf(line[k - 1]) == CharKind::Blank) --k;
        // In "foo  bar" from column 5 the blanks take k to 3 and the run of word characters takes
        // it to 0; k is already 0 if only blanks came before.
        if (k > 0) {
            const CharKind kind = CharKindOf(line[k - 1]);
            while (k > 0 && CharKindOf(line[k - 1]) == kind) --k;
        }
        return from - column + k;
    }
    case NextWord:
    case WordRight: {
        if (column >= line.size()) return from >= length ? length : from + 1;
        int k = column;
        // The run under the caret goes first, then the blanks behind it: in "foo  bar" column 0
        // goes to 5. On a blank only the blanks are skipped.
        const CharKind kind = CharKindOf(line[k]);
        if (kind != CharKind::Blank)
            while (k < line.size() && CharKindOf(line[k]) == kind) ++k;
        while (k < line.size() && CharKindOf(line[k]) == CharKind::Blank) ++k;
        return from - column + k;
    }
    case Up:
    case Down: {
        const int target = at.line + (operation == Up ? -1 : 1);
        if (target < 1 || target > text.lineCount()) return from;
        // position() limits the column to the target line's length. The next step starts from that
        // column, so passing through a line of 3 characters turns column 10 into 4 from there on.
        return text.position({target, at.column});
    }
    }
    return from;
}

bool TextCursor::movePosition(MoveOperation operation, MoveMode mode, int n) {
    if (!document_) return false;
    const int before = position_;
    int position = position_;
    // Moving one character without extending from a selection lands on its near end.
    if (mode == MoveAnchor && hasSelection() &&
        (operation == Left || operation == PreviousCharacter || operation == Right || operation == NextCharacter)) {
        // With anchor 2 and position 6, Left lands on 2 and Right on 6; this uses up one of the n
        // steps.
        position = operation == Left || operation == PreviousCharacter ? selectionStart() : selectionEnd();
        --n;
    }
    for (int i = 0; i < n; ++i) position = step(operation, position);
    setPosition(position, mode);
    return position_ != before || operation == NoMove;
}

QString TextCursor::selectedText() const {
    if (!document_) return {};
    QString text = document_->buffer().text(selectionStart(), selectionEnd());
    text.replace(u'\n', QChar::ParagraphSeparator);
    return text;
}

void TextCursor::insertText(QStringView text, TextDocument::EditKind kind) {
    if (!document_) return;
    const int start = selectionStart();
    document_->replace(start, selectionEnd(), text, kind);
    // Set after the replacement, since setPosition clamps to the length the document has by then.
    setPosition(start + int(text.size()));
}

void TextCursor::removeSelectedText() {
    if (!document_ || !hasSelection()) return;
    const int start = selectionStart();
    document_->replace(start, selectionEnd(), {});
    setPosition(start);
}

void TextCursor::deleteChar() {
    if (!document_) return;
    if (hasSelection()) return removeSelectedText();
    // step takes a surrogate pair as a whole, and at the end of the text it returns the same
    // position, so nothing is deleted.
    const int end = step(NextCharacter, position_);
    if (end == position_) return;
    document_->replace(position_, end, {}, TextDocument::EditKind::DeletingForward);
    setPosition(position_);
}

void TextCursor::deletePreviousChar() {
    if (!document_) return;
    if (hasSelection()) return removeSelectedText();
    const int start = step(PreviousCharacter, position_);
    if (start == position_) return;
    // The kind lets the document join repeated deletions into one undo step.
    document_->replace(start, position_, {}, TextDocument::EditKind::DeletingBack);
    setPosition(start);
}

void TextCursor::beginEditBlock() {
    if (document_) document_->beginEditBlock();
}

void TextCursor::endEditBlock() {
    if (document_) document_->endEditBlock();
}

}  // namespace zul
