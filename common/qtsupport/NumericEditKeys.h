// The key rules of the numeric edit field: a signed decimal number with a fixed number of decimals
// whose text always stays a number.
//
// In: the field's state (text, caret, selection) and a key: a typed character (digits, "-", the
// locale's decimal separator, Backspace; anything else is dropped), Delete, a paste or a cut.
// Out: the new state. Typed digits overwrite or insert by the caret's place, deleting a decimal
// digit shifts in a trailing zero, "-" toggles the sign, and the separator only moves the caret
// into the decimals. Positions count from 0; the caret sits before the character at its position.
#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace zul {

struct NumericEditState {
    QString text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;

    bool operator==(const NumericEditState&) const = default;
};

class NumericEditKeys {
public:
    static constexpr QChar kBackspace = QChar(8);

    explicit NumericEditKeys(QChar separator);

    QChar separator() const { return separator_; }
    int decimals() const { return decimals_; }
    // Below 0 becomes 0, above 9 becomes 9.
    void setDecimals(int decimals);

    // The value in the display format: "0." and `decimals` zeros ("0" without decimals).
    QString format(double value) const;
    // The text as a number; nothing when it is none.
    std::optional<double> parse(const QString& text) const;

    void typeCharacter(NumericEditState& state, QChar key) const;
    void pressDelete(NumericEditState& state) const;
    // Removes the selection, then types every character of the text by the rules above.
    void paste(NumericEditState& state, const QString& text) const;
    // Removes the selection and returns the text it held.
    QString cut(NumericEditState& state) const;

    // Removes the character before position c, where c is the caret (Backspace) or the caret + 1
    // (Delete), keeping the number's form.
    void deleteChar(NumericEditState& state, bool deleteKey) const;
    // One Backspace per selected character from the selection's end.
    void deleteSelection(NumericEditState& state) const;

private:
    QChar separator_;
    int decimals_ = 2;
};

}  // namespace zul
