// The read-only file viewer of a notebook page: a file shown as text, or as a hexadecimal dump.
//
// In: a file and the hexadecimal mode. Out: its lines, the caret and the selection (for the status
// bar, copying, searching and the word at the caret), ten bookmarks.
#pragma once

#include "TextBookmarks.h"

#include <QPlainTextEdit>

namespace zul {

class FileViewer : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit FileViewer(QWidget* parent = nullptr);

    // Reads the file; false with errorText set when it cannot be read.
    bool Open(const QString& path, QString* errorText = nullptr);
    const QString& fileName() const { return fileName_; }
    bool hexMode() const { return hexMode_; }
    // Shows the bytes read as a hexadecimal dump or as text.
    void setHexMode(bool on);

    int lineCount() const;
    QString lineText(int line) const;
    int caretLine() const;
    int caretColumn() const;
    void gotoLine(int line);

    // Sets bookmark n (0..9) at the caret, or clears it when it is set; moves the caret to one.
    void ToggleMarker(int n);
    void GotoMarker(int n);
    int markerLine(int n) const;

private:
    void showBytes();

    QString fileName_;
    QByteArray bytes_;
    bool hexMode_ = false;
    TextBookmarks markers_;
};

}  // namespace zul
