/*
 * Edits the text, caret and selection of a decimal number in place, one key at a time.
 * typeCharacter() is the centre: paste() feeds it characters, and both it and pressDelete() hand
 * removals to deleteSelection() and deleteChar(). The object itself holds just the separator and
 * the number of decimals, so the state passed in must already match them: exactly that many digits
 * after the separator, and the sign, if there is one, in front. Places in the decimals are counted
 * back from the end of the text, so a change of decimals needs the text formatted again before the
 * next key.
 */
#include "NumericEditKeys.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

void select(NumericEditState& s, int at) {
    s.selectionStart = at;
    s.selectionLength = 1;
}

void clearSelection(NumericEditState& s) {
    s.selectionStart = s.caret;
    s.selectionLength = 0;
}

}  // namespace

NumericEditKeys::NumericEditKeys(QChar separator) : separator_(separator) {}

void NumericEditKeys::setDecimals(int decimals) { decimals_ = std::clamp(decimals, 0, 9); }

QString NumericEditKeys::format(double value) const {
    // QString::number() writes the C locale's point, so the separator is put in afterwards. With
    // two decimals -0.001 scales to 0.1, which rounds to 0 and loses its sign.
    const double scale = std::pow(10.0, decimals_);
    if (std::round(std::fabs(value) * scale) == 0) value = 0;  // no "-0.00"
    QString text = QString::number(value, 'f', decimals_);
    text.replace(QLatin1Char('.'), separator_);
    return text;
}

std::optional<double> NumericEditKeys::parse(const QString& text) const {
    QString plain = text.trimmed();
    plain.replace(separator_, QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

void NumericEditKeys::typeCharacter(NumericEditState& s, QChar key) const {
    // 1. The separator only drops the selection; every other key replaces it first.
    if (key == separator_) {
        clearSelection(s);
    } else if (s.selectionLength > 0) {
        deleteSelection(s);
        if (key == kBackspace) return;
    }
    // 2-4. Only digits, "-", Backspace and the separator (when there are decimals) count.
    const bool negative = s.text.contains(QLatin1Char('-'));
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!digit && key != QLatin1Char('-') && key != kBackspace && key != separator_) return;
    if (key == separator_ && decimals_ == 0) return;
    // 5. "-" toggles the sign.
    if (key == QLatin1Char('-')) {
        if (negative) {
            s.text.remove(0, 1);
            s.caret = std::max(0, s.caret - 1);
        } else {
            s.text.prepend(QLatin1Char('-'));
            s.caret += 1;
        }
        clearSelection(s);
        return;
    }
    const int length = int(s.text.size());
    // 6. With decimals, nothing is typed after the last decimal.
    if (decimals_ > 0 && key != kBackspace && key != separator_ && s.caret >= length) return;
    // 7. The separator jumps to the first decimal.
    if (key == separator_) {
        // In "12.00" this is 5 - 2 = 3, just before the first decimal.
        s.caret = length - decimals_;
        clearSelection(s);
        return;
    }
    // 8. Never before the sign.
    if (negative && s.caret == 0) s.caret = 1;
    clearSelection(s);
    // 9. Backspace.
    if (key == kBackspace) {
        deleteChar(s, false);
        return;
    }
    // 10-11. Which character the digit replaces, if any.
    const int c = s.caret;
    const auto at = [&](int i) { return i < length ? s.text[i] : QChar(); };
    if (c <= 2 && at(1) == QLatin1Char('0') && negative)
        select(s, 1);
    else if (c <= 1 && at(0) == QLatin1Char('0'))
        select(s, 0);
    else if (decimals_ > 0 && c != length - decimals_ - 1)
        select(s, c);
    // 12. The field inserts the digit in place of the selected character.
    s.text.replace(s.selectionStart, s.selectionLength, key);
    s.caret = s.selectionStart + 1;
    clearSelection(s);
}

void NumericEditKeys::pressDelete(NumericEditState& s) const {
    if (s.selectionLength > 0)
        deleteSelection(s);
    else
        deleteChar(s, true);
}

void NumericEditKeys::paste(NumericEditState& s, const QString& text) const {
    deleteSelection(s);
    for (QChar key : text) typeCharacter(s, key);
}

QString NumericEditKeys::cut(NumericEditState& s) const {
    const QString taken = s.text.mid(s.selectionStart, s.selectionLength);
    deleteSelection(s);
    return taken;
}

void NumericEditKeys::deleteChar(NumericEditState& s, bool deleteKey) const {
    const int length = int(s.text.size());
    const int c = s.caret + (deleteKey ? 1 : 0);
    clearSelection(s);
    if (c == 0 || c == length + 1) return;
    const bool negative = s.text.contains(QLatin1Char('-'));
    const int integerEnd = length - decimals_;  // with decimals: the position just after the separator
    int caret = c - 1;
    if (decimals_ > 0 && c > integerEnd) {
        s.text.remove(c - 1, 1);
        // The added zero keeps the number of decimals: "1.25" without its 2 becomes "1.50".
        s.text.append(QLatin1Char('0'));
    } else if (decimals_ > 0 && c == integerEnd) {
        caret = deleteKey ? c : c - 1;
    } else if (c == 2 && integerEnd == (decimals_ > 0 ? 3 : 2) && negative) {
        s.text = QStringLiteral("-0") + s.text.mid(2);
        caret = 1;
    } else if (c == 1 && integerEnd == (decimals_ > 0 ? 2 : 1)) {
        s.text = QLatin1Char('0') + s.text.mid(1);
        caret = 1;
    } else {
        s.text.remove(c - 1, 1);
    }
    s.caret = caret;
    clearSelection(s);
}

void NumericEditKeys::deleteSelection(NumericEditState& s) const {
    // The count is read first because clearSelection() zeroes it. An empty selection must start at
    // the caret, since the caret is set from it even then.
    const int count = s.selectionLength;
    s.caret = s.selectionStart + count;
    clearSelection(s);
    for (int i = 0; i < count; ++i) deleteChar(s, false);
}

}  // namespace zul
