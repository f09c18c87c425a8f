/*
 * Turns the bytes of a file into a line store and back so that an untouched text gives the same
 * bytes again. Loading cuts the bytes into pieces that end behind a LF, decodes each and hands it
 * to a splitter, which stores every line end as LF and notes those that differ from the first one.
 * UTF-8 is tried first; one piece that fails drops the whole attempt and the bytes are loaded
 * again as Latin-1. Encoding walks the lines and puts the noted ends back. Saving keeps the old
 * contents first and replaces the file last, so a failure on the way leaves it as it was.
 */
#include "SourceFile.h"

#include "IniFile.h"

#include <QFile>

namespace zul {

namespace {

// The three characters lie in the basic plane, so testing single UTF-16 units is enough: a
// surrogate half never equals one of them.
bool documentCanHold(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) return false;
    }
    return true;
}

// None gives an empty string, so callers append the result for a last line without a test of their
// own.
const char* bytesOf(LineEnd end) {
    switch (end) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::None:
        break;
    }
    return "";
}

// The least size of a piece, not the greatest: a piece runs on to the next LF, so a file without
// one is decoded in one go.
constexpr qsizetype kDecodePiece = 64 * 1024;
const QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Turns decoded pieces into lines: CR LF, LF and a lone CR each end a line, the first one found
// is the usual end and the lines ending otherwise are listed.
class LineEndSplitter {
public:
    // Line ends are written to `out` while pieces are added, but its text is set by finish(),
    // which must follow the last piece.
    explicit LineEndSplitter(LoadedText& out) : out_(out) {}

    void add(QStringView piece) {
        // Without a CR the piece can go into the builder as it is; only its line ends need
        // counting.
        if (!piece.contains(u'\r')) {
            for (qsizetype k = piece.indexOf(u'\n'); k >= 0; k = piece.indexOf(u'\n', k + 1)) lineEnded(LineEnd::Lf);
            builder_.append(piece);
            return;
        }
        // Rebuilds the piece with LF alone. "a\r\nb\rc\n" becomes "a\nb\nc\n": CR LF is the usual
        // end, and (2, Cr) and (3, Lf) are listed.
        QString lines;
        lines.reserve(piece.size());
        for (qsizetype k = 0; k < piece.size(); ++k) {
            const QChar c = piece[k];
            if (c == u'\n') {
                lineEnded(LineEnd::Lf);
            } else if (c == u'\r') {
                // A piece never ends between the CR and the LF of one line end.
                const bool pair = k + 1 < piece.size() && piece[k + 1] == u'\n';
                lineEnded(pair ? LineEnd::CrLf : LineEnd::Cr);
                k += pair ? 1 : 0;
            } else {
                lines += c;
                continue;
            }
            lines += u'\n';
        }
        builder_.append(lines);
    }
    void finish() { out_.text = builder_.finish(); }

private:
    // Line ends arrive in file order, so the list comes out ascending without a sort;
    // EncodeSourceBuffer relies on that.
    void lineEnded(LineEnd end) {
        ++line_;
        if (!usualFound_) {
            out_.usualLineEnd = end;
            usualFound_ = true;
        } else if (end != out_.usualLineEnd) {
            out_.otherLineEnds.push_back({line_, end});
        }
    }

    LoadedText& out_;
    TextBuffer::Builder builder_;
    int line_ = 0;
    // The default of usualLineEnd is Lf too, so its value cannot tell whether a line end has been
    // seen.
    bool usualFound_ = false;
};

// The end of the piece of `bytes` that starts at `from`: just behind a LF near kDecodePiece bytes
// on (UTF-8 never has the byte 0A inside a character, and a CR LF pair stays whole), or the end.
qsizetype pieceEnd(QByteArrayView bytes, qsizetype from) {
    if (bytes.size() - from <= kDecodePiece) return bytes.size();
    // The search starts a full piece on: from 0, with the next LF at byte 65540, the piece ends at
    // 65541.
    const qsizetype lf = bytes.indexOf('\n', from + kDecodePiece);
    return lf < 0 ? bytes.size() : lf + 1;
}

// Decodes the bytes as UTF-8 piece by piece; false when they are not text that encodes back to the
// same bytes and that an editor can hold.
bool loadUtf8(QByteArrayView body, LoadedText& out) {
    LineEndSplitter splitter(out);
    for (qsizetype from = 0; from < body.size();) {
        const qsizetype end = pieceEnd(body, from);
        QByteArrayView piece = body.sliced(from, end - from);
        // Decoding drops a byte-order mark at its start; inside the file one is a character.
        QString text;
        // Each mark is three bytes and one U+FEFF. They are taken off before decoding, so that the
        // comparison below sees bytes and text that match.
        if (from > 0)
            while (piece.startsWith(kByteOrderMark)) {
                text += QChar(0xFEFF);
                piece = piece.sliced(3);
            }
        const QString decoded = QString::fromUtf8(piece);
        // Invalid bytes decode to U+FFFD, which encodes as EF BF BD and so differs from them.
        // Earlier pieces may already have written to `out`, so after false the caller must discard
        // it.
        if (decoded.toUtf8() != piece || !documentCanHold(decoded)) return false;
        text += decoded;
        splitter.add(text);
        from = end;
    }
    splitter.finish();
    return true;
}

// Cannot fail: each byte is the character of the same number, and a LF is the byte 0A here as
// well.
void loadLatin1(QByteArrayView bytes, LoadedText& out) {
    LineEndSplitter splitter(out);
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype end = pieceEnd(bytes, from);
        splitter.add(QString::fromLatin1(bytes.sliced(from, end - from)));
        from = end;
    }
    splitter.finish();
}

bool appendLine(QByteArray& bytes, QStringView line, TextEncoding encoding, int number, QString* errorText) {
    if (encoding == TextEncoding::Utf8) {
        bytes += line.toUtf8();
        return true;
    }
    if (encoding == TextEncoding::CodePage437) {
        const auto encoded = CodePage437Bytes(line.toString());
        if (!encoded) {
            if (errorText)
                *errorText =
                    QStringLiteral("Line %1 holds a character this code page 437 file cannot store.").arg(number);
            return false;
        }
        bytes += *encoded;
        return true;
    }
    // The whole line is checked before anything is appended, because toLatin1 reports no error for
    // a character it cannot hold.
    for (qsizetype k = 0; k < line.size(); ++k) {
        if (line[k].unicode() > 0xFF) {
            if (errorText)
                *errorText = QStringLiteral("Line %1 holds the character U+%2, which this Latin-1 file cannot store.")
                                 .arg(number)
                                 .arg(line[k].unicode(), 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    bytes += line.toLatin1();
    return true;
}

}  // namespace

LoadedText LoadSourceText(const QByteArray& bytes) {
    LoadedText result;
    const bool bom = bytes.startsWith(kByteOrderMark);
    if (loadUtf8(QByteArrayView(bytes).sliced(bom ? 3 : 0), result)) {
        result.encoding = TextEncoding::Utf8;
        result.byteOrderMark = bom;
        return result;
    }
    // The failed attempt may have left line ends in the result. The full bytes are loaded now, so
    // a leading EF BB BF stays as three characters.
    result = LoadedText();
    loadLatin1(bytes, result);
    result.encoding = TextEncoding::Latin1;
    return result;
}

DecodedText DecodeSourceBytes(const QByteArray& bytes) {
    const LoadedText loaded = LoadSourceText(bytes);
    DecodedText result;
    result.encoding = loaded.encoding;
    result.byteOrderMark = loaded.byteOrderMark;
    result.usualLineEnd = loaded.usualLineEnd;
    const int count = loaded.text.lineCount();
    result.lines.reserve(count);
    // Each line first gets the usual end, then the listed ones are corrected. "a\r\nb\nc" gives
    // CrLf, Lf and, for the last line, None.
    result.lineEnds.assign(size_t(count), loaded.usualLineEnd);
    for (int n = 1; n <= count; ++n) result.lines.append(loaded.text.line(n));
    for (const auto& [line, end] : loaded.otherLineEnds) result.lineEnds[size_t(line - 1)] = end;
    result.lineEnds.back() = LineEnd::None;
    return result;
}

std::optional<QByteArray> EncodeSourceText(const QStringList& lines, const std::vector<LineEnd>& lineEnds,
                                           TextEncoding encoding, bool byteOrderMark, QString* errorText) {
    QByteArray bytes;
    if (encoding == TextEncoding::Utf8 && byteOrderMark) bytes += "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!appendLine(bytes, lines[i], encoding, int(i + 1), errorText)) return std::nullopt;
        // Lines beyond the end of lineEnds get no line end at all.
        if (size_t(i) < lineEnds.size()) bytes += bytesOf(lineEnds[size_t(i)]);
    }
    return bytes;
}

std::optional<QByteArray> EncodeSourceBuffer(const TextBuffer& text, LineEnd usual, const OtherLineEnds& others,
                                             TextEncoding encoding, bool byteOrderMark, QString* errorText) {
    QByteArray bytes;
    // The extra sixteenth is a guess for CRs and characters of several bytes; it saves
    // reallocations, and the array still grows when it is too small.
    bytes.reserve(text.length() + text.length() / 16);
    if (encoding == TextEncoding::Utf8 && byteOrderMark) bytes += "\xEF\xBB\xBF";
    const int count = text.lineCount();
    // Moves along in step with the lines, so one pass is enough; entries out of ascending order
    // would be missed.
    auto other = others.begin();
    int number = 0;
    bool ok = true;
    // The walk cannot be stopped from inside, so after a failure the remaining calls return at
    // once and the first error text stays.
    text.forEachLine([&](QStringView line) {
        if (!ok) return;
        ++number;
        ok = appendLine(bytes, line, encoding, number, errorText);
        if (number == count) return;
        while (other != others.end() && other->first < number) ++other;
        bytes += bytesOf(other != others.end() && other->first == number ? other->second : usual);
    });
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ReadSourceFile(const QString& path, QString* errorText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText) *errorText = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, even when reading broke off, so the error state decides. An
    // empty file is a valid, empty result.
    if (file.error() != QFileDevice::NoError) {
        if (errorText) *errorText = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool SaveSourceFile(const QString& path, const QByteArray& bytes, bool backup, QString* errorText) {
    std::string error;
    auto fail = [&]() {
        if (errorText) *errorText = QString::fromStdString(error);
        return false;
    };
    const std::string target = QFile::encodeName(path).toStdString();
    if (backup && QFile::exists(path)) {
        auto old = ReadSourceFile(path, errorText);
        // ReadSourceFile has already set errorText; fail() would overwrite it with the still empty
        // `error`.
        if (!old) return false;
        if (!writeFileAtomically(target + ".bak", old->toStdString(), &error)) return fail();
    }
    if (!writeFileAtomically(target, bytes.toStdString(), &error)) return fail();
    return true;
}

}  // namespace zul
