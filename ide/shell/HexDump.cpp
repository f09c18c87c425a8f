/*
 * Builds each row in one pass over 16 slots, growing the hex column and the character column side
 * by side and joining them at the end.
 */
#include "HexDump.h"

namespace zul {

QStringList HexDumpLines(const QByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QStringList lines;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 16) {
        QString line = QStringLiteral("%1  ").arg(qulonglong(offset), 8, 16, QLatin1Char('0')).toUpper();
        QString text;
        for (int i = 0; i < 16; ++i) {
            if (i == 8) line += QLatin1Char(' ');
            if (offset + i < bytes.size()) {
                // Where char is signed, 0xFF would read as -1 and index before the digit table.
                const auto b = static_cast<unsigned char>(bytes[offset + i]);
                line += QLatin1Char(digits[b >> 4]);
                line += QLatin1Char(digits[b & 15]);
                line += QLatin1Char(' ');
                text += b >= 0x20 && b < 0x7F ? QLatin1Char(char(b)) : QLatin1Char('.');
            } else {
                // Three blanks stand for each absent byte, so a short last row's characters stay
                // aligned.
                line += QLatin1String("   ");
            }
        }
        lines.append(line + QLatin1Char(' ') + text);
    }
    return lines;
}

}  // namespace zul
