/*
 * Applies edits to the buffer and keeps the undo list and the line ends that differ from the usual
 * one in step with it. Edits, undo and redo go through replaceRaw, which changes buffer and line
 * ends together; replace then records a new step unless the edit was merged into the last one.
 * applied_ counts the steps in force, steps behind it can be redone, and the text is unmodified
 * while applied_ equals clean_. Operations that change text or history read the three states first
 * and let notifyStates signal those that changed.
 */
#include "TextDocument.h"

#include <algorithm>
#include <limits>

namespace zul {

TextDocument::TextDocument(QObject* parent) : QObject(parent) {}

void TextDocument::setPlainText(QStringView text) { setText(TextBuffer(text), LineEnd::Lf, {}); }

void TextDocument::setText(TextBuffer&& text, LineEnd usual, OtherLineEnds otherEnds) {
    const bool modified = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    buffer_ = std::move(text);
    usualEnd_ = usual;
    otherEnds_ = std::move(otherEnds);
    steps_.clear();
    applied_ = clean_ = 0;
    blockStepOpen_ = mergeOpen_ = false;
    emit textReset();
    notifyStates(modified, undo, redo);
}

LineEnd TextDocument::lineEnd(int line) const {
    if (line >= buffer_.lineCount()) return LineEnd::None;
    const auto it = std::lower_bound(otherEnds_.begin(), otherEnds_.end(), std::pair{line, LineEnd::None});
    return it != otherEnds_.end() && it->first == line ? it->second : usualEnd_;
}

OtherLineEnds TextDocument::replaceRaw(int from, int to, QStringView text, const OtherLineEnds* restore) {
    const TextBuffer::Change change = buffer_.replace(from, to, text);
    // The breaks behind lines first..first + removed - 1 are gone; the one behind the last changed
    // line now stands behind line first + added.
    const int first = change.firstLine;
    const int shift = change.linesAdded - change.linesRemoved;
    OtherLineEnds removed;
    auto it = std::lower_bound(otherEnds_.begin(), otherEnds_.end(), std::pair{first, LineEnd::None});
    auto keep = it;
    for (; it != otherEnds_.end() && it->first < first + change.linesRemoved; ++it)
        removed.push_back({it->first - first, it->second});
    keep = otherEnds_.erase(keep, it);
    for (auto k = keep; k != otherEnds_.end(); ++k) k->first += shift;
    if (restore) {
        OtherLineEnds back;
        for (const auto& [relative, end] : *restore)
            if (relative < change.linesAdded) back.push_back({first + relative, end});
        // The restored lines lie before the shifted ones, so inserting at keep leaves the list
        // sorted for the binary searches.
        otherEnds_.insert(keep, back.begin(), back.end());
    }
    // Sent once the buffer and the line ends agree again, so receivers can read both.
    emit changed(change);
    return removed;
}

bool TextDocument::mergeInto(Step& step, int from, int to, QStringView text, EditKind kind) {
    if (step.kind != kind || step.edits.size() != 1 || text.contains(u'\n')) return false;
    Edit& last = step.edits.front();
    if (!last.removedEnds.empty()) return false;
    switch (kind) {
    case EditKind::Typing:
        // Typing goes on only right behind the inserted text: after "ab" at 10 the next character
        // must come at 12.
        if (from != to || !last.removed.isEmpty() || last.position + last.inserted.size() != from) return false;
        last.inserted += text;
        replaceRaw(from, to, text, nullptr);
        return true;
    case EditKind::DeletingBack:
    case EditKind::DeletingForward: {
        if (!text.isEmpty() || !last.inserted.isEmpty()) return false;
        // Backspace moves back, so the new range must end where the last began: 9..10, then 8..9.
        // Delete keeps taking from the same position.
        if (kind == EditKind::DeletingBack ? to != last.position : from != last.position) return false;
        const QString removed = buffer_.text(from, to);
        if (removed.contains(u'\n')) return false;
        if (kind == EditKind::DeletingBack) {
            last.removed.prepend(removed);
            last.position = from;
        } else {
            last.removed += removed;
        }
        replaceRaw(from, to, text, nullptr);
        return true;
    }
    case EditKind::Other:
        break;
    }
    return false;
}

void TextDocument::record(Edit edit, EditKind kind) {
    if (blockStepOpen_) {
        steps_.back().edits.push_back(std::move(edit));
        return;
    }
    steps_.push_back(Step{{std::move(edit)}, kind});
    ++applied_;
    // The first edit in a block makes the step and the later ones join it, so a block without
    // edits leaves nothing to undo.
    if (blockDepth_ > 0) blockStepOpen_ = true;
}

void TextDocument::replace(int from, int to, QStringView text, EditKind kind) {
    from = std::clamp(from, 0, length());
    to = std::clamp(to, from, length());
    if (from == to && text.isEmpty()) return;
    const bool modified = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    if (applied_ < steps_.size()) {
        steps_.erase(steps_.begin() + ptrdiff_t(applied_), steps_.end());
        // The clean state lay among the steps just dropped and cannot be reached again; the
        // largest value matches no step count.
        if (clean_ > applied_) clean_ = std::numeric_limits<size_t>::max();
        blockStepOpen_ = false;
    }
    // No merging at the clean step: applied_ would stay equal to clean_ and the changed text would
    // still count as unmodified.
    const bool mergeable = kind != EditKind::Other && blockDepth_ == 0 && mergeOpen_ && applied_ > 0 &&
                           applied_ != clean_ && applied_ == steps_.size();
    if (!(mergeable && mergeInto(steps_.back(), from, to, text, kind))) {
        Edit edit;
        edit.position = from;
        edit.removed = buffer_.text(from, to);
        edit.inserted = text.toString();
        edit.removedEnds = replaceRaw(from, to, text, nullptr);
        record(std::move(edit), blockDepth_ > 0 ? EditKind::Other : kind);
    }
    mergeOpen_ = kind != EditKind::Other && blockDepth_ == 0;
    notifyStates(modified, undo, redo);
}

void TextDocument::beginEditBlock() {
    if (blockDepth_++ == 0) {
        blockStepOpen_ = false;
        mergeOpen_ = false;
    }
}

void TextDocument::endEditBlock() {
    if (blockDepth_ > 0 && --blockDepth_ == 0) blockStepOpen_ = false;
}

int TextDocument::undo() {
    if (applied_ == 0) return -1;
    const bool modified = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    Step& step = steps_[--applied_];
    // Each position holds for the text the earlier edits left, so the edits are taken back last
    // first.
    for (auto e = step.edits.rbegin(); e != step.edits.rend(); ++e)
        replaceRaw(e->position, e->position + int(e->inserted.size()), e->removed, &e->removedEnds);
    blockStepOpen_ = mergeOpen_ = false;
    notifyStates(modified, undo, redo);
    const Edit& first = step.edits.front();
    return first.position + int(first.removed.size());
}

int TextDocument::redo() {
    if (applied_ >= steps_.size()) return -1;
    const bool modified = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    Step& step = steps_[applied_++];
    // Line ends are collected afresh, as the next undo hands them back to replaceRaw.
    for (Edit& e : step.edits)
        e.removedEnds = replaceRaw(e.position, e.position + int(e.removed.size()), e.inserted, nullptr);
    blockStepOpen_ = mergeOpen_ = false;
    notifyStates(modified, undo, redo);
    const Edit& last = step.edits.back();
    return last.position + int(last.inserted.size());
}

void TextDocument::clearUndo() {
    const bool modified = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    steps_.clear();
    // Without steps a modified text still has to count as modified, so clean_ gets a value
    // applied_ does not reach.
    clean_ = modified ? std::numeric_limits<size_t>::max() : 0;
    applied_ = 0;
    blockStepOpen_ = mergeOpen_ = false;
    notifyStates(modified, undo, redo);
}

void TextDocument::setModified(bool modified) {
    const bool was = isModified(), undo = isUndoAvailable(), redo = isRedoAvailable();
    clean_ = modified ? std::numeric_limits<size_t>::max() : applied_;
    // The next typed character starts a new step, so undo can stop at this state.
    mergeOpen_ = false;
    notifyStates(was, undo, redo);
}

void TextDocument::notifyStates(bool modified, bool undo, bool redo) {
    if (modified != isModified()) emit modificationChanged(isModified());
    if (undo != isUndoAvailable()) emit undoAvailable(isUndoAvailable());
    if (redo != isRedoAvailable()) emit redoAvailable(isRedoAvailable());
}

}  // namespace zul
