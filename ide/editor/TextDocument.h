// An editor's text with its undo history: every change of the text goes through here.
//
// In: replacements of a range of positions by a text (from text cursors and the editor), edit
// blocks that make several replacements one undo step, undo and redo, the saved state. Out: the
// text (TextBuffer), a notice after every replacement, the modified state, and the line end that
// stands behind each line in the file.
//
// Undo steps: an edit block is one step; consecutive typed characters are one step, and so are
// consecutive Backspaces or Deletes on one line, until the caret moves elsewhere, the text is
// saved or another kind of edit comes. After an undo the caret goes to the place of the undone
// change: before an insertion that was taken out, behind a text that was put back.
//
// Line ends: a file keeps the line end of each of its lines; the usual one (the file's first) is
// not stored, only the lines whose end differs. A removed line break takes its kind into the undo
// step and comes back with it; a new line break is the usual one.
#pragma once

#include "SourceFile.h"
#include "TextBuffer.h"

#include <QObject>

#include <utility>
#include <vector>

namespace zul {

class TextDocument : public QObject {
    Q_OBJECT

public:
    explicit TextDocument(QObject* parent = nullptr);

    const TextBuffer& buffer() const { return buffer_; }
    int lineCount() const { return buffer_.lineCount(); }
    int length() const { return buffer_.length(); }
    QString toPlainText() const { return buffer_.toString(); }

    // Replaces the whole text: no undo step, not modified, every line end the usual one.
    void setPlainText(QStringView text);
    void setText(TextBuffer&& text, LineEnd usual, OtherLineEnds otherEnds);
    // The end behind line n: None for the last line.
    LineEnd lineEnd(int line) const;
    LineEnd usualLineEnd() const { return usualEnd_; }
    const OtherLineEnds& otherLineEnds() const { return otherEnds_; }

    enum class EditKind { Other, Typing, DeletingBack, DeletingForward };
    // Replaces the characters from..to by `text` ("\n" breaks lines).
    void replace(int from, int to, QStringView text, EditKind kind = EditKind::Other);
    // The replacements between the outermost begin and end are one undo step.
    void beginEditBlock();
    void endEditBlock();
    // The next edit starts a new undo step.
    void breakUndoMerge() { mergeOpen_ = false; }

    bool isUndoAvailable() const { return applied_ > 0; }
    bool isRedoAvailable() const { return applied_ < steps_.size(); }
    // Undo or redo one step; the position for the caret, -1 when there was nothing to do.
    int undo();
    int redo();
    void clearUndo();

    bool isModified() const { return applied_ != clean_; }
    void setModified(bool modified);

signals:
    // After every replacement (also those of undo and redo).
    void changed(const TextBuffer::Change& change);
    // After setPlainText and setText.
    void textReset();
    void modificationChanged(bool modified);
    void undoAvailable(bool available);
    void redoAvailable(bool available);

private:
    struct Edit {
        int position = 0;
        QString removed;
        QString inserted;
        OtherLineEnds removedEnds;  // lines relative to the first changed line
    };
    struct Step {
        std::vector<Edit> edits;
        EditKind kind = EditKind::Other;
    };
    // Replaces and keeps the line ends in step; `restore` puts back the ends of re-inserted lines.
    OtherLineEnds replaceRaw(int from, int to, QStringView text, const OtherLineEnds* restore);
    bool mergeInto(Step& step, int from, int to, QStringView text, EditKind kind);
    void record(Edit edit, EditKind kind);
    void notifyStates(bool modified, bool undo, bool redo);

    TextBuffer buffer_;
    LineEnd usualEnd_ = LineEnd::Lf;
    OtherLineEnds otherEnds_;

    std::vector<Step> steps_;
    size_t applied_ = 0;  // steps_[0..applied_) are in the text, the rest can be redone
    size_t clean_ = 0;    // the value of applied_ when the text was saved; SIZE_MAX when lost
    int blockDepth_ = 0;
    bool blockStepOpen_ = false;
    bool mergeOpen_ = false;  // the last step may take the next typed character
};

}  // namespace zul
