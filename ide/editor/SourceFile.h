// The bytes of a file an editor shows, turned into lines and back without changing one byte.
//
// In: the file's bytes (to decode), or the lines with their line ends and the file's encoding (to
// encode and save). Out: the lines, the line end behind each line, the encoding and the usual line
// end for new lines; the bytes to write; a saved file.
//
// The bytes are UTF-8 when they decode to text that encodes back to the same bytes and that an
// editor document can hold (no paragraph separator U+2029 or frame marks U+FDD0/U+FDD1); otherwise
// every byte is one Latin-1 character. Control characters, tabs and a UTF-8 byte-order mark stay as
// they are. A line ends in CR LF, LF or a lone CR, each line keeping its own; the usual line end
// is the first one of the file (LF for a file without one). Saving writes a temporary file in the
// same folder and renames it over the file, after keeping the previous contents as "<file>.bak".
// A file the compiler writes in code page 437 (the call tree, whose lines are drawn with its box
// characters) is read and written in that code page when the caller asks for it.
//
// An editor loads a file straight into its line store (LoadSourceText), piece by piece, and
// writes it from there (EncodeSourceBuffer): a big file is never held as a list of line strings.
#pragma once

#include "TextBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zul {

enum class LineEnd { None, Lf, CrLf, Cr };
enum class TextEncoding { Utf8, Latin1, CodePage437 };

// Lines (1-based) whose line end is not the usual one, in ascending order.
using OtherLineEnds = std::vector<std::pair<int, LineEnd>>;

struct LoadedText {
    TextBuffer text;
    LineEnd usualLineEnd = LineEnd::Lf;
    OtherLineEnds otherLineEnds;  // the last line has no end and is never listed
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
};

LoadedText LoadSourceText(const QByteArray& bytes);

// The bytes of a line store: each line followed by its line end (the usual one unless listed in
// `others`), the last line by none. Nothing, with errorText set, when a character has no byte in
// the Latin-1 encoding.
std::optional<QByteArray> EncodeSourceBuffer(const TextBuffer& text, LineEnd usual, const OtherLineEnds& others,
                                             TextEncoding encoding, bool byteOrderMark, QString* errorText = nullptr);

struct DecodedText {
    QStringList lines;              // at least one line
    std::vector<LineEnd> lineEnds;  // the end behind each line; the last line's is None
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;  // a UTF-8 file that starts with EF BB BF
    LineEnd usualLineEnd = LineEnd::Lf;
};

DecodedText DecodeSourceBytes(const QByteArray& bytes);

// Code page 437: bytes 0x80 to 0xFF are its letters, signs and box-drawing characters, the bytes
// below are ASCII (control characters stay as they are). CodePage437Bytes gives nothing for a
// character the code page does not have.
QString CodePage437Text(const QByteArray& bytes);
std::optional<QByteArray> CodePage437Bytes(const QString& text);
// The lines of a file in code page 437, with the encoding CodePage437.
DecodedText DecodeCodePage437(const QByteArray& bytes);
LoadedText LoadCodePage437Text(const QByteArray& bytes);

// The bytes of the lines, each followed by its line end. Nothing, with errorText set, when a
// character has no byte in the Latin-1 encoding.
std::optional<QByteArray> EncodeSourceText(const QStringList& lines, const std::vector<LineEnd>& lineEnds,
                                           TextEncoding encoding, bool byteOrderMark, QString* errorText = nullptr);

// Reads a whole file; nothing, with errorText set, when it cannot be read.
std::optional<QByteArray> ReadSourceFile(const QString& path, QString* errorText = nullptr);

// Writes the bytes through a temporary file and a rename; with `backup` an existing file's previous
// contents are first kept as path + ".bak". False, with errorText set and the file unchanged, on
// any failure.
bool SaveSourceFile(const QString& path, const QByteArray& bytes, bool backup, QString* errorText = nullptr);

}  // namespace zul
