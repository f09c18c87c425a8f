// The numeric edit field: a one-line field for a signed decimal number with a fixed number of
// decimals, whose text always stays a number (the key rules are NumericEditKeys).
//
// In: keys, clipboard cuts and pastes, the value and the range set by the program. Out: the text
// and the value; `invalidEntry` when the field is left with a value outside a range (the text is
// not corrected). A new field is right-aligned, 73 pixels wide and shows 0 with two decimals.
#pragma once

#include "NumericEditKeys.h"

#include <QLineEdit>

namespace zul {

class NumericEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr const char* kVersion = "1.00.01";

    explicit NumericEdit(QWidget* parent = nullptr);

    int decimals() const { return keys_.decimals(); }
    // Clamped to 0..9, then the text is formatted again.
    void setDecimals(int decimals);
    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    // Equal values mean no range check.
    void setRange(double minValue, double maxValue);

    // The text as a number (0 when it is none).
    double value() const;
    void setValue(double value);
    // Formats the current text's value with the decimals again.
    void reformat();

    // The clipboard commands, by the key rules.
    void cutToClipboard();
    void pasteFromClipboard();

    const NumericEditKeys& keys() const { return keys_; }

signals:
    void invalidEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    NumericEditState state() const;
    void setState(const NumericEditState& state);

    NumericEditKeys keys_;
    double minValue_ = 0;
    double maxValue_ = 0;
};

}  // namespace zul
