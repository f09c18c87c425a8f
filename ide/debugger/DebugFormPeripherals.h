// The Peripherals window: one peripheral of the target part at a time (PeripheralsLogic), chosen in
// the drop-down list, its registers and bit groups decoded from the target's RAM after every halt.
#pragma once

#include "DebugDockForm.h"
#include "PeripheralsLogic.h"

class QComboBox;
class QPlainTextEdit;

namespace zul {

class TDebugFormPeripherals : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormPeripherals(DebugController* controller, QWidget* parent = nullptr);

    PeripheralsLogic& logic() { return logic_; }
    QComboBox* selection() const { return selection_; }
    QPlainTextEdit* text() const { return text_; }

    bool SessionStarted() override;
    void Refresh() override;
    bool LoadSettings(IniFile& ini) override;
    bool SaveSettings(IniFile& ini) override { return logic_.SaveSettings(ini); }

private:
    void Choose(int index);
    void ShowSelection();

    PeripheralsLogic logic_;
    QComboBox* selection_;
    QPlainTextEdit* text_;
};

}  // namespace zul
