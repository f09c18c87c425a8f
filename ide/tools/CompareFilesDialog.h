// The "Compare Files" dialog of the Tools action "&File Compare".
//
// In: the two files, the file type (source or text; listing, which offers the ROM, RAM and MOVLB
// choices) and ignore case, and the folder the output goes to (the main window's temporary folder).
// Out: "compare.$$$" in that folder, written by CompareFiles; the
// dialog closes with OK when it was written (the main window then shows it), else with Cancel,
// the problem shown.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zul {

class MessagePresenter;

class CompareFilesDialog : public QDialog {
    Q_OBJECT

public:
    CompareFilesDialog(MessagePresenter& presenter, QString outputFolder, QWidget* parent = nullptr);

    QLineEdit* file1() const { return file1_; }
    QLineEdit* file2() const { return file2_; }
    QRadioButton* listingType() const { return listing_; }
    QRadioButton* sourceType() const { return source_; }
    QGroupBox* ignoreGroup() const { return ignore_; }
    QCheckBox* romcheck() const { return rom_; }
    QCheckBox* ramcheck() const { return ram_; }
    QCheckBox* ignoreMovlb() const { return movlb_; }
    QCheckBox* ignoreCase() const { return case_; }
    QPushButton* compareButton() const { return compare_; }
    // The output of the last comparison: "<output folder>/compare.$$$".
    const QString& outputFile() const { return output_; }

    void CompareClick();

private:
    MessagePresenter& presenter_;
    QString outputFolder_;
    QLineEdit* file1_;
    QLineEdit* file2_;
    QRadioButton* source_;
    QRadioButton* listing_;
    QGroupBox* ignore_;
    QCheckBox* rom_;
    QCheckBox* ram_;
    QCheckBox* movlb_;
    QCheckBox* case_;
    QPushButton* compare_;
    QString output_;
};

}  // namespace zul
