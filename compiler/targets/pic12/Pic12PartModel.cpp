// The 12-bit part-model rules: ports without TRIS registers, pointer sizes and the scratch area.
#include "Pic12PartModel.h"

#include "Pic12Builtins.h"

namespace zul::compiler {

namespace {
// PORT, LAT (the port itself), TRIS (none) and the record byte of the pin mask.
const PortRegisters kPic12Ports[] = {
    {'A', 5, 5, 0, 603}, {'B', 6, 6, 0, 604}, {'C', 7, 7, 0, 605}, {'D', 8, 8, 0, 606}, {'E', 9, 9, 0, 607},
};

const PointerOption kPic12PointerOptions[] = {{"*=8", 8}, {"*=5", 5}};

// 5-bit pointers hold the address within a bank only: the first bank's 32 addresses.
constexpr size_t kFiveBitPointerReach = 32;
}  // namespace

std::span<const PortRegisters> Pic12PartModel::ports() const { return kPic12Ports; }

const BuiltinRegisters* Pic12PartModel::builtinRegisters() const { return &Pic12BuiltinRegisters(); }

std::span<const PointerOption> Pic12PartModel::pointerOptions() const { return kPic12PointerOptions; }

size_t Pic12PartModel::PointerReach(uint8_t pointerBits) const {
    return pointerBits <= 5 ? kFiveBitPointerReach : SIZE_MAX;
}

ScratchLayout Pic12PartModel::Scratch(const DEVICE_RECORD& record, bool large, uint8_t pointerBits) const {
    const int n = large ? 1 : 0;
    if (record.portMask('E') != 0) {
        const int size = 3 * n + 4;
        return {static_cast<uint8_t>(size), size - 2, size - 1};
    }
    if (pointerBits == 8) {
        const int size = 3 * n + 3;
        return {static_cast<uint8_t>(size), size - 1};
    }
    return {static_cast<uint8_t>(3 * n + 2)};
}

}  // namespace zul::compiler
