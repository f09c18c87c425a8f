/*
 * A line edit that sends each text change by key, cut or paste through keys_, which holds the
 * number rules. A change takes a snapshot with state(), lets keys_ edit it, and puts it back with
 * setState(). Values pass through the same object, which parses the text and formats numbers. The
 * range is only checked when the focus leaves.
 */
#include "NumericEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

namespace zul {

NumericEdit::NumericEdit(QWidget* parent)
    : QLineEdit(parent), keys_(QLocale().decimalPoint().isEmpty() ? QChar('.') : QLocale().decimalPoint()[0]) {
    resize(73, sizeHint().height());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Text may only arrive through the key rules.
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValue(0);
}

void NumericEdit::setDecimals(int decimals) {
    keys_.setDecimals(decimals);
    reformat();
}

// Does not touch the current value. Equal limits, whatever their value, switch the check off.
void NumericEdit::setRange(double minValue, double maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
}

double NumericEdit::value() const { return keys_.parse(text()).value_or(0.0); }

void NumericEdit::setValue(double value) {
    setText(keys_.format(value));
    setCursorPosition(0);
}

// Not a no-op: the text is parsed and written again under the current decimals setting.
void NumericEdit::reformat() { setValue(value()); }

NumericEditState NumericEdit::state() const {
    NumericEditState s;
    s.text = text();
    s.caret = cursorPosition();
    // Qt reports -1 as the start when nothing is selected, so the caret stands in for it.
    s.selectionStart = hasSelectedText() ? selectionStart() : s.caret;
    s.selectionLength = hasSelectedText() ? int(selectedText().size()) : 0;
    return s;
}

void NumericEdit::setState(const NumericEditState& s) {
    // setText moves the caret to the end and clears the undo history, so it runs only for changed
    // text and before the caret or selection is set.
    if (s.text != text()) setText(s.text);
    if (s.selectionLength > 0)
        setSelection(s.selectionStart, s.selectionLength);
    else
        setCursorPosition(s.caret);
}

void NumericEdit::cutToClipboard() {
    if (isReadOnly() || !hasSelectedText()) return;
    NumericEditState s = state();
    // cut both returns the removed text and edits the snapshot, so setState must follow it.
    QApplication::clipboard()->setText(keys_.cut(s));
    setState(s);
}

void NumericEdit::pasteFromClipboard() {
    if (isReadOnly()) return;
    NumericEditState s = state();
    keys_.paste(s, QApplication::clipboard()->text());
    setState(s);
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cut)) {
        cutToClipboard();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
        event->accept();
        return;
    }
    // These leave the text as it is, so the base class can handle them.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    NumericEditState s = state();
    if (event->key() == Qt::Key_Delete && !control) {
        if (!isReadOnly()) {
            keys_.pressDelete(s);
            setState(s);
        }
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool backspace = event->key() == Qt::Key_Backspace;
    // Backspace is tested by key because its text is a control character, not a printable one.
    // Arrows, Tab and Enter fail both tests and reach QLineEdit below.
    if (!control && (backspace || (typed.size() == 1 && typed[0].isPrint()))) {
        if (!isReadOnly()) {
            keys_.typeCharacter(s, backspace ? NumericEditKeys::kBackspace : typed[0]);
            setState(s);
        }
        // Accepted even when read-only, so the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumericEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After a mouse click the caret should stay where the user clicked, so nothing is selected
    // then.
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    const double v = value();
    // With a range of 1 to 10, a 0 raises the signal while 1 and 10 do not. The value stays as
    // typed and the focus still moves on.
    if (minValue_ != maxValue_ && (v < minValue_ || v > maxValue_)) emit invalidEntry();
    QLineEdit::focusOutEvent(event);
}

// Replaces QLineEdit's standard menu, whose cut and paste would bypass keys_.
void NumericEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* cut = menu.addAction(tr("Cu&t"), this, &NumericEdit::cutToClipboard);
    cut->setEnabled(!isReadOnly() && hasSelectedText());
    QAction* copy = menu.addAction(tr("&Copy"), this, &QLineEdit::copy);
    copy->setEnabled(hasSelectedText());
    QAction* paste = menu.addAction(tr("&Paste"), this, &NumericEdit::pasteFromClipboard);
    paste->setEnabled(!isReadOnly() && !QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}

}  // namespace zul
