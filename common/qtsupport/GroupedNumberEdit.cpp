/*
 * Converts between a number and its grouped text, and rewrites the field once editing ends. The
 * validator only limits which characters can be typed; ParseGrouped decides whether they form a
 * number.
 */
#include "GroupedNumberEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace zul {

GroupedNumberEdit::GroupedNumberEdit(QWidget* parent) : QLineEdit(parent) {
    const QLocale locale;
    // Escaped because a separator such as "." would otherwise be read as pattern syntax.
    const QString allowed = QRegularExpression::escape(QString(locale.groupSeparator()) + locale.decimalPoint());
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-(]?[0-9 %1]*\\)?").arg(allowed)), this));
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::editingFinished, this, &GroupedNumberEdit::reformat);
}

QString GroupedNumberEdit::FormatGrouped(double value, const QLocale& locale) {
    // Rounding comes before the sign test, so -0.4 shows as "0" and not "(0)". In an English
    // locale -1234.5 becomes "(1,235)".
    const double rounded = std::round(value);
    QLocale grouping = locale;
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString digits = grouping.toString(std::fabs(rounded), 'f', 0);
    return rounded < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

std::optional<double> GroupedNumberEdit::ParseGrouped(const QString& text, const QLocale& locale) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    } else if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    // Separators are removed wherever they stand, so "1,2,3" reads as 123 in an English locale.
    t.remove(locale.groupSeparator());
    t.remove(QLatin1Char(' '));
    // Refuses a lone sign, empty parentheses and a second minus, as in "(-5)" or "--5".
    if (t.isEmpty() || t.startsWith(QLatin1Char('-'))) return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(t, &ok);
    if (!ok) return std::nullopt;
    return negative ? -value : value;
}

double GroupedNumberEdit::value() const { return ParseGrouped(text()).value_or(0.0); }

void GroupedNumberEdit::setValue(double value) { setText(FormatGrouped(value)); }

// Drops the fraction for good: a typed 1.5 reads as 1.5 until editing ends, then as 2.
void GroupedNumberEdit::reformat() { setText(FormatGrouped(value())); }

}  // namespace zul
