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
    markers_ = {};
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

void FileViewer::ToggleMarker(int n) {
    if (n < 0 || n > 9) return;
    QTextCursor& marker = markers_[size_t(n)];
    if (marker.isNull()) {
        marker = textCursor();
        marker.clearSelection();
    } else {
        marker = QTextCursor();
    }
}

void FileViewer::GotoMarker(int n) {
    if (n < 0 || n > 9 || markers_[size_t(n)].isNull()) return;
    QTextCursor cursor(document());
    cursor.setPosition(markers_[size_t(n)].position());
    setTextCursor(cursor);
}

int FileViewer::markerLine(int n) const {
    if (n < 0 || n > 9 || markers_[size_t(n)].isNull()) return 0;
    return markers_[size_t(n)].blockNumber() + 1;
}

}  // namespace zul
