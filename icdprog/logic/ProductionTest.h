// The logic of the "Production Test" window: the unit on its test fixture through the driver's eight
// production tests, and the unit's revision number (bits 4..0 of its revision byte; the kind bits
// 7..5 are never changed here).
//
// In: the driver entries and the view. Out: the memo's text, the spin field's value, the kind label.
#pragma once

#include "DriverBinding.h"

#include <string>

namespace zul {

class IProductionTestView {
public:
    virtual ~IProductionTestView() = default;
    virtual void SetMemo(const std::string& text) = 0;
    virtual void SetRevisionNumber(int number) = 0;
    virtual int RevisionNumber() const = 0;
    virtual void SetKind(const std::string& text) = 0;
    virtual void SetControlsEnabled(bool enabled) = 0;
};

// The name of a unit kind (revision AND 0xE0).
std::string UnitKindName(uint8_t kind);

class TprdTst {
public:
    TprdTst(const DbgEntries& dbg, IProductionTestView& view) : dbg_(dbg), view_(view) {}
    void Test();
    void ReadRevision();   // Get, and when the window is shown
    void WriteRevision();  // Set
    void ShowUnitKind();

private:
    const DbgEntries& dbg_;
    IProductionTestView& view_;
};

}  // namespace zul
