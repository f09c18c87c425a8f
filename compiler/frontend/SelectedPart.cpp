// Part selection.
#include "frontend/SelectedPart.h"

#include "frontend/CompileSession.h"
#include "targets/Target.h"

#include <array>

namespace zul::compiler {

SelectedPart::SelectedPart(CompileSession& session) : session_(session) {}

void SelectedPart::ResetTargetOptions()
{
    locked_ = false;
    selected_ = false;
}

bool SelectedPart::SelectDevice(const std::string& name)
{
    DEVICE_RECORD found;
    if (!session_.database().FindDeviceRecord(name, found))
        return false;
    record_ = found;
    locked_ = false;
    selected_ = true;
    return true;
}

uint8_t SelectedPart::CompilerFamily() const { return session_.target().constants().family; }

std::string FamilyProductName(uint8_t family)
{
    static const std::array<const char*, 7> kProducts = {"QOA", "QOE", "QOR", "QOI", "QOW", "QOV", "QOUXA"};
    const unsigned index = family & 0x7F;
    return index < kProducts.size() ? kProducts[index] : "";
}

}  // namespace zul::compiler
