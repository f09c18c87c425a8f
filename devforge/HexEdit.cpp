/*
 * Shows a number as padded upper-case hexadecimal and limits typing to the digits the field
 * currently holds.
 */
#include "HexEdit.h"

#include <QFontMetrics>
#include <QRegularExpressionValidator>

namespace zul {

HexEdit::HexEdit(int digits, QWidget* parent) : QLineEdit(parent), baseDigits_(digits) { setDigits(digits); }

void HexEdit::setDigits(int digits) {
    if (digits == digits_) return;
    digits_ = digits;
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(digits)), this));
    setMaxLength(digits);
    setFixedWidth(fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('D'))));
}

QString HexEdit::Format(uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

uint32_t HexEdit::value() const { return text().toUInt(nullptr, 16); }

void HexEdit::setValue(uint32_t value) {
    const QString text = Format(value, baseDigits_);
    // The limit is set before the text, which setMaxLength would otherwise cut: 0x12345 in a
    // four-digit field needs five. A later 0x12 shows as "0012" and narrows the field again.
    setDigits(int(text.size()));
    setText(text);
}

}  // namespace zul
