// The "Fuse Review" and "Interrupt Review" dialogs: a part chooser and the part's valid #fuses or
// #int_ keywords with their descriptions.
//
// In: the device database, the description file of the compiler folder (fuses.txt or ints.txt), the
// project file (its part preselected, else processor 21829), whether SX parts are offered. Out: the
// review lines in a read-only memo. A missing description file or a damaged database is reported
// and no dialog is shown.
#pragma once

#include "DeviceDatabase.h"
#include "KeywordDescriptions.h"

#include <QDialog>

#include <string>

class QComboBox;
class QPlainTextEdit;

namespace zul {

class MessagePresenter;

enum class KeywordReview { Fuses, Interrupts };

struct KeywordReviewEnvironment {
    MessagePresenter* presenter = nullptr;
    std::string deviceDatabase;  // the path of devices.dat
    std::string compilerFolder;  // ends with "/": fuses.txt and ints.txt
    bool withSx = false;
};

class KeywordReviewDialog : public QDialog {
    Q_OBJECT

public:
    // Throws DeviceDatabaseError for a damaged database.
    KeywordReviewDialog(KeywordReview kind, const std::string& deviceDatabase, KeywordDescriptions descriptions,
                        uint16_t processor, bool withSx, QWidget* parent = nullptr);

    QComboBox* target() const { return target_; }
    QPlainTextEdit* memo() const { return memo_; }
    // Reads the chosen part (the second one when none is chosen) and refills the memo.
    void targetChange();

private:
    KeywordReview kind_;
    DeviceDatabase database_;
    KeywordDescriptions descriptions_;
    QComboBox* target_;
    QPlainTextEdit* memo_;
};

void ShowKeywordReview(QWidget* parent, KeywordReview kind, const KeywordReviewEnvironment& environment,
                       const std::string& projectFile);

}  // namespace zul
