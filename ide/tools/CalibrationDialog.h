// The "Extract Calibration Data" dialog of the Tools action "E&xtract Cal Data".
//
// In: the HEX file read from a windowed part, the part group, the include file to write. Out: the
// include file; the dialog closes with OK after a run, and with Cancel (the problem shown) when a
// file cannot be opened.
#pragma once

#include "CalibrationExtract.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zul {

class MessagePresenter;

class CalibrationDialog : public QDialog {
    Q_OBJECT

public:
    explicit CalibrationDialog(MessagePresenter& presenter, QWidget* parent = nullptr);

    QLineEdit* inputfile() const { return inputfile_; }
    QLineEdit* outfile() const { return outfile_; }
    QRadioButton* groupButton(CalibrationGroup group) const;
    QPushButton* okButton() const { return ok_; }
    CalibrationGroup group() const;

    // OK: the run.
    void BitBtn1Click();

private:
    MessagePresenter& presenter_;
    QLineEdit* inputfile_;
    QLineEdit* outfile_;
    QPushButton* ok_;
};

// The dialog, shown modally; the include file's name after a run, else an empty text.
QString ShowCalibrationExtractDialog(QWidget* parent, MessagePresenter& presenter);

}  // namespace zul
