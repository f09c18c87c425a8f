/*
 * Keeps the raw bytes of one opened file and renders them into a read-only text edit, so a switch
 * between text and dump needs no second read from disk. Opening a file and changing the mode both
 * end in showBytes, which rebuilds the whole document. Callers count lines and columns from 1
 * while Qt counts blocks from 0, so the accessors convert.
 */
#include "FileViewer.h"

#include "HexDump.h"
#include "SourceFile.h"

#include <QTextBlock>

namespace zul {

FileViewer::FileViewer(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool FileViewer::Open(const QString& path, QString* errorText) {
    const auto bytes = ReadSourceFile(path, errorText);
    if (!bytes) return false;
    // Reached only after a successful read, so a failed open leaves the earlier file, name and
    // bookmarks in place.
    fileName_ = path;
    bytes_ = *bytes;
    showBytes();
    return true;
}

void FileViewer::setHexMode(bool on) {
    if (on == hexMode_) return;
    hexMode_ = on;
    showBytes();
}

void FileViewer::showBytes() {
    // Bookmarks belong to the text about to be replaced; its line numbers mean nothing in the
    // other mode.
    markers_.Clear();
    setPlainText(hexMode_ ? HexDumpLines(bytes_).join(QLatin1Char('\n'))
                          : DecodeSourceBytes(bytes_).lines.join(QLatin1Char('\n')));
}

int FileViewer::lineCount() const { return document()->blockCount(); }

QString FileViewer::lineText(int line) const { return document()->findBlockByNumber(line - 1).text(); }

int FileViewer::caretLine() const { return textCursor().blockNumber() + 1; }

int FileViewer::caretColumn() const { return textCursor().positionInBlock() + 1; }

void FileViewer::gotoLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, lineCount()) - 1);
    setTextCursor(QTextCursor(block));
    ensureCursorVisible();
}

void FileViewer::ToggleMarker(int n) { markers_.Toggle(n, textCursor()); }

void FileViewer::GotoMarker(int n) { markers_.GoTo(n, *this); }

int FileViewer::markerLine(int n) const { return markers_.Line(n); }

}  // namespace zul
