// A one-line field for a number shown with digit grouping.
//
// In: typed text (digits, the locale's group and decimal separators, a minus sign or parentheses)
// or a value set by the program. Out: the value, with grouping ignored and parentheses meaning a
// negative number; text that is no number reads as 0. When the field loses the focus or Enter is
// pressed, and when a value is set, the text is shown in the form ",0;(,0)": whole numbers with
// group separators, a negative one in parentheses.
#pragma once

#include <QLineEdit>
#include <QLocale>

#include <optional>

namespace zul {

class GroupedNumberEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit GroupedNumberEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);

    static QString FormatGrouped(double value, const QLocale& locale = QLocale());
    static std::optional<double> ParseGrouped(const QString& text, const QLocale& locale = QLocale());

private:
    void reformat();
};

}  // namespace zul
