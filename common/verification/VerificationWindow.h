// The verification window, shared by icd and the IDE: the driver's verification report on three pages
// (program memory, data EEPROM, configuration). A memory page shows at most 199 rows and the "****"
// row; the configuration page shows the actual and expected bytes and the fuse names, a name that
// differs from the expected one in red. A page's tab is shown only when its list has rows.
#pragma once

#include "Verification.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace zul {

class VerificationWindow : public QDialog, public IVerificationView {
    Q_OBJECT
public:
    explicit VerificationWindow(QWidget* parent = nullptr);
    // Fills the pages and shows the window modally.
    void ShowResults(const VerificationReport& report) override;
    // Fills the pages without showing the window.
    void Fill(const VerificationReport& report);

    QTabWidget* Pages() const { return pages_; }
    QTreeWidget* ProgramList() const { return program_; }
    QTreeWidget* DataList() const { return data_; }
    QTreeWidget* FuseList() const { return fuses_; }
    QPlainTextEdit* ActualMemo() const { return actual_; }
    QPlainTextEdit* ExpectedMemo() const { return expected_; }

private:
    QTabWidget* pages_;
    QWidget* programPage_;
    QWidget* dataPage_;
    QWidget* configurationPage_;
    QTreeWidget* program_;
    QTreeWidget* data_;
    QTreeWidget* fuses_;
    QPlainTextEdit* actual_;
    QPlainTextEdit* expected_;
};

}  // namespace zul
