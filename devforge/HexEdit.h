// A one-line field for a hexadecimal number of a fixed number of digits.
//
// In: typed hexadecimal digits (at most the field's digits; others are refused) or a value set by
// the program. Out: the value (an empty field reads as 0). A value set with more digits than the
// field shows is shown with the digits it needs, so every stored number is shown whole.
#pragma once

#include <QLineEdit>

#include <cstdint>

namespace zul {

class HexEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit HexEdit(int digits, QWidget* parent = nullptr);

    uint32_t value() const;
    void setValue(uint32_t value);
    int digits() const { return digits_; }

    // The text of a value in `digits` upper-case digits (more when the value needs them).
    static QString Format(uint32_t value, int digits);

private:
    void setDigits(int digits);

    int baseDigits_;
    int digits_ = 0;
};

}  // namespace zul
