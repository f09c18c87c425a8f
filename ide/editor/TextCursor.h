// A caret and selection in a TextDocument, with the moves and edits the editor and its callers
// use (the operations and names of Qt's text cursors, for the plain text the editor holds).
//
// In: a document, positions, move operations, texts to insert. Out: the position and anchor, the
// selected text, and the edits made through the document (so they are undoable).
//
// A cursor is a value: it does not follow edits made through other cursors; the editor keeps its
// own caret in step with every change.
#pragma once

#include "TextDocument.h"

namespace zul {

class TextCursor {
public:
    enum MoveMode { MoveAnchor, KeepAnchor };
    enum MoveOperation {
        NoMove,
        Start,
        End,
        StartOfBlock,
        EndOfBlock,
        StartOfLine,  // lines are never wrapped: the same as the block
        EndOfLine,
        PreviousBlock,
        NextBlock,
        PreviousCharacter,
        NextCharacter,
        Left,
        Right,
        PreviousWord,
        NextWord,
        WordLeft,
        WordRight,
        Up,
        Down,
    };

    // One line of the document, as a cursor sees it.
    struct Block {
        const TextDocument* document = nullptr;
        int number = -1;  // 0-based
        bool isValid() const { return document && number >= 0 && number < document->lineCount(); }
        QString text() const { return isValid() ? document->buffer().line(number + 1) : QString(); }
        int blockNumber() const { return number; }
        int position() const { return isValid() ? document->buffer().lineStart(number + 1) : 0; }
        // Characters of the line and its break, as Qt counts a block.
        int length() const { return isValid() ? document->buffer().lineLength(number + 1) + 1 : 0; }
    };

    TextCursor() = default;
    explicit TextCursor(TextDocument* document, int position = 0);
    TextCursor(TextDocument* document, int anchor, int position);

    bool isNull() const { return document_ == nullptr; }
    TextDocument* document() const { return document_; }
    int position() const { return position_; }
    int anchor() const { return anchor_; }
    void setPosition(int position, MoveMode mode = MoveAnchor);
    // False when the cursor could not move (all n steps are tried).
    bool movePosition(MoveOperation operation, MoveMode mode = MoveAnchor, int n = 1);

    bool hasSelection() const { return anchor_ != position_; }
    int selectionStart() const { return std::min(anchor_, position_); }
    int selectionEnd() const { return std::max(anchor_, position_); }
    void clearSelection() { anchor_ = position_; }
    void select(int from, int to) {
        setPosition(from);
        setPosition(to, KeepAnchor);
    }
    // The selected characters with each line break as U+2029, as Qt's text cursors give them.
    QString selectedText() const;

    // Replaces the selection by the text ("\n" breaks lines); the cursor ends behind it.
    void insertText(QStringView text, TextDocument::EditKind kind = TextDocument::EditKind::Other);
    void removeSelectedText();
    // The selection, or the character after (deleteChar) or before (deletePreviousChar) the cursor.
    void deleteChar();
    void deletePreviousChar();
    void beginEditBlock();
    void endEditBlock();

    Block block() const { return {document_, blockNumber()}; }
    int blockNumber() const;
    int positionInBlock() const;
    bool atBlockStart() const { return positionInBlock() == 0; }
    bool atBlockEnd() const;
    bool atStart() const { return position_ == 0; }
    bool atEnd() const { return document_ && position_ == document_->length(); }

    bool operator==(const TextCursor& other) const {
        return document_ == other.document_ && anchor_ == other.anchor_ && position_ == other.position_;
    }

private:
    int step(MoveOperation operation, int from) const;

    TextDocument* document_ = nullptr;
    int anchor_ = 0;
    int position_ = 0;
};

// The kind of a character for word moves: blank, a word character (letter, digit, '_'), or other
// (each run of punctuation counts as a word of its own).
enum class CharKind { Blank, Word, Other };
CharKind CharKindOf(QChar c);

}  // namespace zul
