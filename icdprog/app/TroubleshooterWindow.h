// The serial troubleshooter "ICD Serial Tests" over its logic (Tcommdiagwnd): the port number, the
// three tests, the result lines and Save Results. Closing is refused while a test runs.
#pragma once

#include "CommDiag.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zul {

class FileDialogs;

class TroubleshooterWindow : public QDialog, public ICommDiagView {
    Q_OBJECT
public:
    TroubleshooterWindow(QWidget* parent, FileDialogs& dialogs, Tcommdiagwnd::LowLevel ll);
    Tcommdiagwnd& Logic() { return logic_; }

    void ClearResults() override;
    void AddResult(const std::string& line) override;
    bool ResultsEmpty() const override;
    void SetControlsEnabled(bool enabled) override;
    void Flash() override;
    int PortNumber() const override;

    QPushButton* Button(const QString& caption) const;
    QSpinBox* Port() const { return port_; }
    QPlainTextEdit* Results() const { return results_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    FileDialogs& dialogs_;
    Tcommdiagwnd logic_;
    bool parked_ = false;  // the show parked the driver's transport; the hide restores it
    QSpinBox* port_;
    QPlainTextEdit* results_;
};

}  // namespace zul
