// The "Goto Line" dialog: the user types a line number for the active editor.
//
// In: the typed number. Out: the number rounded to the nearest whole line, read after OK; moving the
// caret is the caller's work. Enter confirms; Escape is not bound to Cancel.
#pragma once

#include <QDialog>

namespace zul {

class GroupedNumberEdit;

class GotoLineDialog : public QDialog {
    Q_OBJECT

public:
    explicit GotoLineDialog(QWidget* parent = nullptr);

    // Selects the whole number, so typing replaces it.
    void SelectNumber();
    int LineNumber() const;
    GroupedNumberEdit* numberField() const { return number_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GroupedNumberEdit* number_;
};

}  // namespace zul
