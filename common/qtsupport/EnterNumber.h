// The number prompt of the GUI programs.
//
// In: a prompt text and the number the user types. Out: the number, rounded to a whole number;
// closing the window without OK gives the number shown all the same.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace zul {

class NumericEdit;

// The "Enter Number" dialog: a centred prompt, a number field without decimals and an OK button.
class EnterNumberDialog : public QDialog {
    Q_OBJECT

public:
    explicit EnterNumberDialog(const QString& prompt, QWidget* parent = nullptr);
    NumericEdit* numberField() const { return number_; }
    // The number shown, rounded to a whole number.
    long long number() const;

private:
    QLabel* prompt_;
    NumericEdit* number_;
};

long long EnterNumber(const QString& prompt, QWidget* parent = nullptr);

}  // namespace zul
