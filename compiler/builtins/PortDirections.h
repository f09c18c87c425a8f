// Each port's I/O mode and the emitters that make pins and ports inputs or outputs.
//
// In: the #use fast_io, fixed_io and standard_io directives, and the pin and port built-ins' requests
// (a pin is its bit address, 8 x the PORT register's address + bit; bit 15 set keeps the direction).
// Out: the mode of each port 'A' to 'K', and the items that write the direction: nothing under
// FAST_IO, the fixed mask under FIXED_IO, the TRIS bit under STANDARD_IO.
#pragma once

#include "ExprRecord.h"
#include "isa/InstructionSet.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul::compiler {

class IdentifierTable;
class SelectedPart;
class Target;

namespace io_mode {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Fast = 1;
inline constexpr uint8_t Fixed = 2;
inline constexpr uint8_t StandardShadow = 3;  // through the port's "@TRIS_x" shadow byte
inline constexpr uint8_t StandardDirect = 4;  // the TRIS bits set and cleared directly
}  // namespace io_mode

// A pin value with this bit set leaves the pin's direction alone.
inline constexpr uint32_t kKeepDirectionBit = 0x8000;

class PortDirections {
public:
    // The core's instructions from the target, the ports and their registers from the part, the
    // shadow bytes declared in the identifier table.
    PortDirections(const Target& target, const SelectedPart& part, IdentifierTable& identifiers)
        : target_(target), part_(part), identifiers_(identifiers) {}

    // Every port without a mode and the library-code flag cleared (each part selection).
    void Reset();
    // The three I/O-mode directives: text is what follows "(", keyword upper case.
    void ParseUseIoMode(std::string text, const std::string& keyword);

    void EmitPinDirection(EXPR_RECORD& record, uint32_t pin, bool input);
    void EmitTrisInput(EXPR_RECORD& record, uint32_t pin) { EmitPinDirection(record, pin, true); }
    void EmitPortDirection(EXPR_RECORD& record, uint16_t portAddress, uint8_t value);
    // Makes the pin an output (unless bit 15), then sets or clears its LAT bit.
    void EmitPortBitSet(EXPR_RECORD& record, uint32_t pin) { emitPortBit(record, pin, true); }
    void EmitPortBitClear(EXPR_RECORD& record, uint32_t pin) { emitPortBit(record, pin, false); }

    // While set (by the library's own routine generators) FAST_IO and FIXED_IO ports are handled as
    // STANDARD_IO.
    void SetForceStandardIo(bool on) { forceStandardIo_ = on; }
    uint8_t Mode(char letter) const { return ports_.at(index(letter)).mode; }
    uint8_t FixedMask(char letter) const { return ports_.at(index(letter)).fixedMask; }
    // SET_TRIS_x: the port enters the shadow mode when the part needs one and it has no mode yet;
    // true when the shadow is to be written too.
    bool TrisWriteGoesToShadow(char letter);
    // The TRIS register is written whole with MOVWF (the part has no TRIS instruction for it).
    bool WritesTrisWithMovwf(char letter) const;
    // The port's "@TRIS_x" shadow byte, a Byte variable made on first use.
    OPERAND_RECORD Shadow(char letter);
    // The start-up moves of the shadow bytes made so far: each starts at 255 (all inputs).
    void AppendShadowInits(EXPR_RECORD& record) const;

private:
    struct PortState {
        uint8_t mode = io_mode::None;
        uint8_t fixedMask = 0xFF;
        uint16_t shadow = 0;  // the shadow variable's identifier, 0 none yet
    };
    static size_t index(char letter) {
        return letter >= 'A' && letter <= 'K' ? static_cast<size_t>(letter - 'A' + 1) : 0;
    }
    // The STANDARD_IO variant of the port: the shadow on parts that need it, else direct.
    uint8_t standardMode(char letter) const;
    void enterMode(char letter, uint8_t mode);
    // The mode a direction request uses (a port without a mode gets its STANDARD_IO variant).
    uint8_t effectiveMode(char letter);
    void emitPortBit(EXPR_RECORD& record, uint32_t pin, bool set);
    // FIXED_IO: the port's fixed mask to its TRIS register.
    void emitFixedMask(EXPR_RECORD& record, char letter, uint16_t tris);
    // W to TRISx: MOVWF, or the TRIS instruction of a part that has one for the port.
    void emitTrisFromW(EXPR_RECORD& record, char letter, uint16_t tris);

    // One instruction on an operand, and one on a bit of a file register or location.
    void push(EXPR_RECORD& record, isa::Op op, const OPERAND_RECORD& operand, isa::Dest dest = isa::Dest::W) const;
    void pushBit(EXPR_RECORD& record, isa::Op op, const OPERAND_RECORD& location, uint8_t bit) const;
    void pushBit(EXPR_RECORD& record, isa::Op op, uint16_t address, uint8_t bit) const;

    const Target& target_;
    const SelectedPart& part_;
    IdentifierTable& identifiers_;
    std::array<PortState, 12> ports_{};  // '@', then 'A' to 'K'
    bool forceStandardIo_ = false;
};

}  // namespace zul::compiler
