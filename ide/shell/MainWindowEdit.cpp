// The Edit menu: search and replace, bookmarks, copy from and paste to a file, go to a line.
#include "MainWindow.h"

#include "FileDialogs.h"
#include "FileViewer.h"
#include "GotoLineDialog.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "QevNotebook.h"
#include "ReplaceDialog.h"
#include "SourceFile.h"
#include "SyntaxEditor.h"
#include "TextSearch.h"
#include "WordAt.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace zul {

// The editor is asked for first and the viewer second. The result is null when the active page is
// neither, so FindDialogFind and scrollCaretNearTop test it before use.
QAbstractScrollArea* MainWindow::activeTextBox() const {
    if (SyntaxEditor* editor = notebook_->ActiveEditor()) return editor;
    return notebook_->ActiveViewer();
}

bool MainWindow::activeHasSelection() const {
    if (const SyntaxEditor* editor = notebook_->ActiveEditor()) return editor->textCursor().hasSelection();
    if (const FileViewer* viewer = notebook_->ActiveViewer()) return viewer->textCursor().hasSelection();
    return false;
}

// Find1Click and Replace1Click take their suggested search text from here. Without an active
// editor or viewer the result is a default WordAtCaret, so callers test its word before reading
// it.
WordAtCaret MainWindow::activeWordAtCaret() const {
    if (const SyntaxEditor* editor = notebook_->ActiveEditor()) {
        const TextCursor caret = editor->textCursor();
        // positionInBlock() counts from 0 and the word lookup takes a column counted from 1: a
        // caret before the first character is column 1.
        return GetWordAtCaret(caret.block().text(), caret.positionInBlock() + 1);
    }
    if (const FileViewer* viewer = notebook_->ActiveViewer()) {
        const QTextCursor caret = viewer->textCursor();
        return GetWordAtCaret(caret.block().text(), caret.positionInBlock() + 1);
    }
    return {};
}

bool MainWindow::searchActive(const QString& text, uint8_t flags) {
    if (SyntaxEditor* editor = notebook_->ActiveEditor()) return SearchText(*editor, text, flags);
    if (FileViewer* viewer = notebook_->ActiveViewer()) return SearchText(*viewer, text, flags);
    return false;
}

// --- Find and replace ---------------------------------------------------------------------------------------

bool MainWindow::FindText(const QString& text, bool matchCase, int direction) {
    // search_.find() turns the options into flags and also records the search, which Next1Click
    // repeats later through search_.last() and search_.text().
    const uint8_t flags = search_.find(text, matchCase, direction);
    return searchActive(text, flags);
}

// The text comes from search_, not from a dialog, so a repeat works after the dialog that started
// the search has gone.
bool MainWindow::repeatFind() { return searchActive(search_.text(), search_.repeatFindFlags()); }

// Unlike repeatFind, this reads both texts from the replace dialog at the time of the repeat: text
// edited there since the last replace is what gets used. Viewers are left out because their text
// is not replaced.
void MainWindow::repeatReplace() {
    if (SyntaxEditor* editor = notebook_->ActiveEditor())
        ReplaceText(*editor, replaceDialog_->findText(), replaceDialog_->replaceText(), search_.repeatReplaceFlags());
}

// Repeats whichever kind of search was recorded last. The result of the repeat is dropped, so a
// repeated find that reaches nothing shows no message from here.
void MainWindow::Next1Click() {
    switch (search_.last()) {
    case LastSearch::Find:
        repeatFind();
        break;
    case LastSearch::Replace:
        repeatReplace();
        break;
    case LastSearch::None:
        break;
    }
}

void MainWindow::Find1Click() {
    if (notebook_->count() == 0 || !hooks_.showFindInFile) return;
    QString word;
    // With no word at the caret the hook still runs and gets an empty string.
    if (const auto found = activeWordAtCaret().word) word = found->word;
    hooks_.showFindInFile(word);
}

void MainWindow::Replace1Click() {
    SyntaxEditor* editor = notebook_->ActiveEditor();
    // Viewers and read-only editors stop here, so the dialog is not opened for text that cannot be
    // changed.
    if (!editor || editor->isReadOnly()) return;
    // When the caret is on no word, the dialog keeps the find text it had before.
    if (const auto found = activeWordAtCaret().word) replaceDialog_->setFindText(found->word);
    // show() returns at once. The dialog's commands come later and look up the active page again,
    // so the editor pointer taken above must not be kept for them.
    replaceDialog_->show();
    replaceDialog_->raise();
    replaceDialog_->activateWindow();
}

void MainWindow::showNotFound() {
    env_.presenter->show("String not found.", "Find", MessageKind::Plain, ButtonSet::Ok);
}

void MainWindow::scrollCaretNearTop() {
    int line = 0;
    if (const SyntaxEditor* editor = notebook_->ActiveEditor())
        line = editor->caretPosition().line;
    else if (const FileViewer* viewer = notebook_->ActiveViewer())
        line = viewer->textCursor().blockNumber() + 1;
    if (QAbstractScrollArea* box = activeTextBox()) box->verticalScrollBar()->setValue(std::max(line - 10, 1) - 1);
}

// Searches with the dialog's text and a fixed flag, without recording anything in search_:
// Next1Click goes on repeating the search that was recorded before.
void MainWindow::FindDialogFind() {
    QAbstractScrollArea* box = activeTextBox();
    if (!box) return;
    const bool found = searchActive(replaceDialog_->findText(), kSearchFind);
    box->setFocus();
    scrollCaretNearTop();
    // The message comes last, after the focus and the scrolling were dealt with, and it is shown
    // for a failed search only.
    if (!found) showNotFound();
}

void MainWindow::ReplaceDialogReplace(bool all) {
    // The request is recorded in search_ before the page is looked at, so Next1Click repeats this
    // replace even when the active page was no editor this time.
    const uint8_t flags = search_.replace(replaceDialog_->request(all));
    if (SyntaxEditor* editor = notebook_->ActiveEditor())
        ReplaceText(*editor, replaceDialog_->findText(), replaceDialog_->replaceText(), flags);
}

std::vector<FindAllEntry> MainWindow::FindAllInFile(const QString& text, bool matchCase, int direction) {
    // Called for its record alone: the flags it returns are not needed, as the line search takes
    // matchCase and direction itself. Afterwards Next1Click steps through the same text.
    search_.find(text, matchCase, direction);
    std::vector<FindAllEntry> entries;
    const int index = notebook_->currentIndex();
    if (const SyntaxEditor* editor = notebook_->EditorAt(index)) {
        // The line reader captures the editor pointer and serves during this call only. The
        // caret's line goes along because the direction is counted from it, and the tab's caption
        // labels the entries.
        entries = FindAllInLines([editor](int line) { return editor->lineText(line); }, editor->lineCount(),
                                 editor->caretPosition().line, text, matchCase, direction, notebook_->tabText(index));
    } else if (const FileViewer* viewer = notebook_->ViewerAt(index)) {
        entries = FindAllInLines([viewer](int line) { return viewer->lineText(line); }, viewer->lineCount(),
                                 viewer->caretLine(), text, matchCase, direction, notebook_->tabText(index));
    }
    return entries;
}

// --- Bookmarks ------------------------------------------------------------------------------------------------

void MainWindow::set_marker(int n) {
    if (SyntaxEditor* editor = notebook_->ActiveEditor())
        editor->ToggleMarker(n);
    else if (FileViewer* viewer = notebook_->ActiveViewer())
        viewer->ToggleMarker(n);
}

void MainWindow::goto_marker(int n) {
    if (SyntaxEditor* editor = notebook_->ActiveEditor())
        editor->GotoMarker(n);
    else if (FileViewer* viewer = notebook_->ActiveViewer())
        viewer->GotoMarker(n);
}

// --- Copy from and paste to a file ----------------------------------------------------------------------------------

void MainWindow::InsertfileCtrlKR1Click() {
    SyntaxEditor* editor = notebook_->ActiveEditor();
    if (!editor || editor->isReadOnly()) return;
    const auto choice = env_.dialogs->askOpenFile(kOpenDialogFilter, kOpenSource, openDialogFolder_);
    if (!choice) return;
    QString error;
    const auto bytes = ReadSourceFile(QString::fromStdString(choice->path), &error);
    if (!bytes) {
        showError("Cannot read " + choice->path + ": " + error.toStdString());
        return;
    }
    // A file holding "a", line end, "b", line end decodes to "a", "b" and an empty third entry,
    // which the next step drops.
    QStringList lines = DecodeSourceBytes(*bytes).lines;
    if (lines.last().isEmpty()) lines.removeLast();  // what follows the last line end is no line
    QString text;
    // Each line gets a line end, the last one too, even if the file had none there: "a", line end,
    // "b" is inserted as two complete lines, and the text after the caret starts on a new line.
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    editor->textCursor().insertText(text);
}

void MainWindow::Pastetofile1Click() {
    SyntaxEditor* editor = notebook_->ActiveEditor();
    // A read-only editor is accepted here, unlike in InsertfileCtrlKR1Click, because the page's
    // text is only read.
    if (!editor) return;
    const auto chosen = env_.dialogs->askSaveFile(kSaveDialogFilter, 1, saveDialogFolder_, {});
    if (!chosen) return;
    const QString name = QString::fromStdString(WithSourceExtension(*chosen));
    // The selection exactly as the file holds it: its line ends and its encoding, no terminator.
    const QStringList lines = editor->textCursor().selectedText().split(QChar::ParagraphSeparator);
    // One line end for each line, as the encoder takes the two lists side by side. Three selected
    // lines in a CRLF file give CRLF, CRLF, None. Splitting an empty selection still yields one
    // empty string, so the back() below has an element to set.
    std::vector<LineEnd> ends(size_t(lines.size()), editor->usualLineEnd());
    ends.back() = LineEnd::None;
    QString error;
    const auto bytes = EncodeSourceText(lines, ends, editor->encoding(), false, &error);
    // The order matters: when the text cannot be encoded, the save is not tried and the target
    // file stays as it was. Both steps report through the same error text.
    if (!bytes || !SaveSourceFile(name, *bytes, false, &error))
        showError("Cannot write " + name.toStdString() + ": " + error.toStdString());
}

// --- Go to a line ----------------------------------------------------------------------------------------------------

void MainWindow::GotoLineExecute() {
    SyntaxEditor* editor = notebook_->ActiveEditor();
    if (!editor) return;
    GotoLineDialog dialog(this);
    dialog.SelectNumber();
    if (dialog.exec() != QDialog::Accepted) return;
    // Out-of-range numbers go to the nearest line: in a file of 120 lines, 900 becomes 120 and 0
    // becomes 1.
    editor->GotoLine(std::clamp(dialog.LineNumber(), 1, editor->lineCount()), true, false);
}

// Unlike GotoLineExecute this also serves viewer pages, and it takes the number as free text that
// has to be checked.
void MainWindow::StatusBarGotoLine() {
    if (notebook_->count() == 0) return;
    const auto answer = env_.presenter->askText("Goto Line", "New line number:");
    if (!answer) return;
    bool ok = false;
    const int line = QString::fromStdString(*answer).trimmed().toInt(&ok);
    // Letters, an empty answer and a number too large for an int leave ok false. These, zero and
    // negative numbers end the command without a message; only a number past the editor's end is
    // pulled back to its last line.
    if (!ok || line <= 0) return;
    if (SyntaxEditor* editor = notebook_->ActiveEditor())
        editor->GotoLine(std::min(line, editor->lineCount()), true, false);
    else if (FileViewer* viewer = notebook_->ActiveViewer())
        viewer->gotoLine(line);
}

}  // namespace zul
