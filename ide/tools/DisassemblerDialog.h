// The "Disassembly Parameters" dialog of the Tools action "D&isassembler".
//
// In: the input file (HEX or binary), the output file ("asmoutput.c" when shown), the core (12-,
// 14- or 24-bit opcodes), the label style and the number format the user chooses. Out: the listing
// written by a run of the chosen disassembler; the dialog closes with OK after a run, and stays
// open (the problem shown) when a file cannot be read or written.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zul {

class MessagePresenter;

class DisassemblerDialog : public QDialog {
    Q_OBJECT

public:
    DisassemblerDialog(MessagePresenter& presenter, std::function<void(const QString& topic)> showHelp,
                       QWidget* parent = nullptr);

    QLineEdit* infile() const { return infile_; }
    QLineEdit* filename() const { return filename_; }
    QRadioButton* option(const char* name) const;
    QPushButton* dasmButton() const { return dasm_; }

    // "24 bit opcode" chosen: HEX input, Addresses and C numbers, the other choices disabled.
    void opcode24Click();
    // "DASM": the run.
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MessagePresenter& presenter_;
    QLineEdit* infile_;
    QLineEdit* filename_;
    QPushButton* dasm_;
};

// The dialog, shown modally; the output file's name after a run, else an empty text.
QString ShowDisassemblerDialog(QWidget* parent, MessagePresenter& presenter,
                               std::function<void(const QString& topic)> showHelp);

}  // namespace zul
