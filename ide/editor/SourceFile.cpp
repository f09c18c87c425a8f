#include "SourceFile.h"

#include "IniFile.h"

#include <QFile>

namespace zul {

namespace {

bool documentCanHold(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) return false;
    }
    return true;
}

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

}  // namespace

DecodedText DecodeSourceBytes(const QByteArray& bytes) {
    DecodedText result;
    QByteArray body = bytes;
    QString text;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) body = bytes.mid(3);
    text = QString::fromUtf8(body);
    if (text.toUtf8() == body && documentCanHold(text)) {
        result.encoding = TextEncoding::Utf8;
        result.byteOrderMark = bom;
    } else {
        text = QString::fromLatin1(bytes);
        result.encoding = TextEncoding::Latin1;
    }

    bool usualFound = false;
    qsizetype start = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c != u'\n' && c != u'\r') continue;
        LineEnd end = LineEnd::Lf;
        if (c == u'\r') end = k + 1 < text.size() && text[k + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
        result.lines.append(text.mid(start, k - start));
        result.lineEnds.push_back(end);
        if (!usualFound) result.usualLineEnd = end;
        usualFound = true;
        if (end == LineEnd::CrLf) ++k;
        start = k + 1;
    }
    result.lines.append(text.mid(start));
    result.lineEnds.push_back(LineEnd::None);
    return result;
}

std::optional<QByteArray> EncodeSourceText(const QStringList& lines, const std::vector<LineEnd>& lineEnds,
                                           TextEncoding encoding, bool byteOrderMark, QString* errorText) {
    QByteArray bytes;
    if (encoding == TextEncoding::Utf8 && byteOrderMark) bytes += "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (encoding == TextEncoding::Utf8) {
            bytes += line.toUtf8();
        } else if (encoding == TextEncoding::CodePage437) {
            const auto encoded = CodePage437Bytes(line);
            if (!encoded) {
                if (errorText)
                    *errorText =
                        QStringLiteral("Line %1 holds a character this code page 437 file cannot store.").arg(i + 1);
                return std::nullopt;
            }
            bytes += *encoded;
        } else {
            for (qsizetype k = 0; k < line.size(); ++k) {
                if (line[k].unicode() > 0xFF) {
                    if (errorText)
                        *errorText = QStringLiteral("Line %1 holds the character U+%2, which this Latin-1 file "
                                                    "cannot store.")
                                         .arg(i + 1)
                                         .arg(line[k].unicode(), 4, 16, QLatin1Char('0'));
                    return std::nullopt;
                }
            }
            bytes += line.toLatin1();
        }
        if (size_t(i) < lineEnds.size()) bytes += bytesOf(lineEnds[size_t(i)]);
    }
    return bytes;
}

std::optional<QByteArray> ReadSourceFile(const QString& path, QString* errorText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText) *errorText = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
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
        if (!old) return false;
        if (!writeFileAtomically(target + ".bak", old->toStdString(), &error)) return fail();
    }
    if (!writeFileAtomically(target, bytes.toStdString(), &error)) return fail();
    return true;
}

}  // namespace zul
