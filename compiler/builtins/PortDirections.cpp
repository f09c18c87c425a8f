// The I/O-mode directives and the direction emitters of the pin and port built-ins.
#include "PortDirections.h"

#include "BuiltinSupport.h"
#include "DirectiveArguments.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "SelectedPart.h"
#include "Target.h"

namespace zul::compiler {

using isa::Op;

namespace {

constexpr uint8_t kPortEMissingBit = 4;  // FIXED_IO on port E also makes bit 4 of TRISE an output
// The erratum tested in standardMode concerns this port alone; the others go by whether TRIS can
// be read.
constexpr char kErratumPort = 'C';
constexpr int32_t kAllInputs = 0xFF;
constexpr uint8_t kPspTriseBits = 3;  // TRISE bits 0 to 2 are the pins of port E beside the PSP control

}  // namespace

// Filling with a default PortState also forgets the shadow identifiers, so the next Shadow call
// for a port declares its byte again. The fixed masks return to 0xFF.
void PortDirections::Reset() {
    ports_.fill(PortState{});
    forceStandardIo_ = false;
}

// On a part with the TRIS instruction, 'B' gives false and 'D' gives true; on a part without it
// every letter gives true.
bool PortDirections::WritesTrisWithMovwf(char letter) const { return letter > 'C' || !part_.HasTrisInstruction(); }

// BSF and BCF read the whole register, change one bit and write it back. Where TRIS can't be read,
// or must not be changed that way, the bits are changed in a RAM copy instead.
uint8_t PortDirections::standardMode(char letter) const {
    const SelectedPart& part = part_;
    const bool shadow =
        !target_.constants().trisReadable || (letter == kErratumPort && part.HasErratum(erratum_bit::DontRmwTrisc));
    return shadow ? io_mode::StandardShadow : io_mode::StandardDirect;
}

void PortDirections::enterMode(char letter, uint8_t mode) {
    // Declaring the byte on entering the mode lets AppendShadowInits include it even if no
    // direction is emitted afterwards.
    if (mode == io_mode::StandardShadow) Shadow(letter);
    ports_.at(index(letter)).mode = mode;
}

OPERAND_RECORD PortDirections::Shadow(char letter) {
    PortState& port = ports_.at(index(letter));
    // The identifier is kept in the port's state, so later calls return the same variable; 0 means
    // not declared yet.
    if (port.shadow == 0) port.shadow = identifiers_.DeclareGeneratedByteArray(std::string("@TRIS_") + letter, 0);
    return NewVarOperandTyped(port.shadow, type_code::Byte);
}

// Covers just the shadows declared by the time of the call; one made later gets no start value
// from it.
void PortDirections::AppendShadowInits(EXPR_RECORD& record) const {
    for (const PortState& port : ports_)
        if (port.shadow != 0)
            PushAssign(record, NewVarOperandTyped(port.shadow, type_code::Byte), NewConstOperand(kAllInputs));
}

// W must already hold the direction byte; nothing here loads it.
void PortDirections::emitTrisFromW(EXPR_RECORD& record, char letter, uint16_t tris) {
    if (tris == 0) {
        // A core without TRIS registers (12-bit): the TRIS instruction names the port itself, and a
        // port beyond C keeps its direction in the shadow only.
        if (!WritesTrisWithMovwf(letter)) push(record, Op::Tris, NewConstOperand(part_.PortAddressOfLetter(letter)));
        return;
    }
    // The two instructions name the register differently: MOVWF takes it as a register operand,
    // TRIS as a constant.
    if (WritesTrisWithMovwf(letter))
        push(record, Op::MovWF, NewRegOperand(tris));
    else
        push(record, Op::Tris, NewConstOperand(tris));
}

// The standard variant chosen for a port without a mode is stored, while the one returned under
// forceStandardIo_ is not, so the port's own mode applies again once the flag is cleared.
uint8_t PortDirections::effectiveMode(char letter) {
    PortState& port = ports_.at(index(letter));
    if (port.mode == io_mode::None) enterMode(letter, standardMode(letter));
    if (forceStandardIo_ && (port.mode == io_mode::Fast || port.mode == io_mode::Fixed))
        return target_.constants().trisReadable ? io_mode::StandardDirect : io_mode::StandardShadow;
    return port.mode;
}

// Unlike effectiveMode, this leaves a port at None when it needs no shadow, and it ignores
// forceStandardIo_.
bool PortDirections::TrisWriteGoesToShadow(char letter) {
    PortState& port = ports_.at(index(letter));
    if (port.mode == io_mode::None && standardMode(letter) == io_mode::StandardShadow)
        enterMode(letter, io_mode::StandardShadow);
    return port.mode == io_mode::StandardShadow;
}

// FIXED_IO(x_OUTPUTS=pin,...), STANDARD_IO(x), FAST_IO(x).
void PortDirections::ParseUseIoMode(std::string text, const std::string& keyword) {
    const SelectedPart& part = part_;
    auto portExists = [&](char letter) { return part.PinExists(part.PortAddressOfLetter(letter), 0); };
    std::string word;
    if (keyword == "FIXED_IO") {
        ScanWordUntil(text, "=", word);
        const char letter = word.empty() ? ' ' : word[0];
        // Nine characters are the port letter and "_OUTPUTS", as in "B_OUTPUTS". The length is
        // tested first, so the comparison from position 1 stays inside the word.
        if (word.size() != 9 || word.compare(1, 8, "_OUTPUTS") != 0 || !portExists(letter))
            throw Ecerror(code::OptionInvalid, "Not a valid port: " + word);
        PortState& port = ports_.at(index(letter));
        // Starts with every pin an input; each listed pin clears its bit. Pins at bits 0 and 3
        // give 0xFF, then 0xFE, then 0xF6.
        port.fixedMask = 0xFF;
        port.mode = io_mode::Fixed;
        if (!text.empty() && text[0] == ')') text.erase(0, 1);
        while (!text.empty()) {
            const uint32_t pin = ParseNumberArg(text, ",)");
            // A pin is a bit address: 51 is bit 3 of the register at address 6, so the quotient
            // must equal this port's address.
            if (pin / 8 != part.PortAddressOfLetter(letter))
                throw Ecerror(code::UseValueOutOfRange, "Not a valid pin: " + word);
            port.fixedMask &= static_cast<uint8_t>(~(1u << (pin % 8)));
        }
        if (letter == 'E') port.fixedMask &= static_cast<uint8_t>(~(1u << kPortEMissingBit));
        CheckArgsConsumed(text);
        return;
    }
    ScanWordUntil(text, ")", word);
    if (keyword == "FAST_IO") {
        if (word.empty()) word.push_back(' ');
        if (word.size() > 2) text = word.substr(1) + text;
    }
    const char letter = word.empty() ? ' ' : word[0];
    if (!portExists(letter)) throw Ecerror(code::OptionInvalid, "Not a valid port: " + word);
    // Drops the mask of an earlier FIXED_IO for the same port.
    ports_.at(index(letter)).fixedMask = 0xFF;
    enterMode(letter, keyword == "FAST_IO" ? io_mode::Fast : standardMode(letter));
    CheckArgsConsumed(text);
}

void PortDirections::EmitPinDirection(EXPR_RECORD& record, uint32_t pin, bool input) {
    const SelectedPart& part = part_;
    const uint16_t address = static_cast<uint16_t>(pin / 8);
    const uint8_t bit = static_cast<uint8_t>(pin % 8);
    // A TRIS bit of 1 makes the pin an input, 0 an output.
    const Op setOrClear = input ? Op::BSF : Op::BCF;
    if (address == part.TrisAddressOfLetter('Z')) {  // port Z: its direction bits are the register itself
        pushBit(record, setOrClear, address, bit);
        return;
    }
    const char letter = part.PortLetterOfAddress(address);
    // '@' stands for an address that belongs to no port; no instruction is emitted.
    if (letter == '@') return;
    const uint16_t tris = part.TrisAddressOfLetter(letter);
    switch (effectiveMode(letter)) {
    case io_mode::StandardShadow: {
        const OPERAND_RECORD shadow = Shadow(letter);
        // The shadow changes first, then the whole byte goes through W to TRIS, so the port's
        // other pins keep their directions. W is overwritten.
        pushBit(record, setOrClear, shadow, bit);
        push(record, Op::MovF, shadow, isa::Dest::W);
        emitTrisFromW(record, letter, tris);
        break;
    }
    case io_mode::StandardDirect:
        pushBit(record, setOrClear, tris, bit);
        break;
    // The whole mask is written whatever pin and direction were asked for.
    case io_mode::Fixed:
        emitFixedMask(record, letter, tris);
        break;
    // Reached only for Fast, since effectiveMode replaces None with a standard variant.
    default:
        break;
    }
}

void PortDirections::EmitPortDirection(EXPR_RECORD& record, uint16_t portAddress, uint8_t value) {
    const char letter = part_.PortLetterOfAddress(portAddress);
    if (letter == '@') return;
    const uint16_t tris = part_.TrisAddressOfLetter(letter);
    switch (effectiveMode(letter)) {
    case io_mode::StandardShadow:
        push(record, Op::MovLW, NewConstOperand(value));
        // MOVWF leaves W unchanged, so emitTrisFromW below can use the value without loading it
        // again.
        push(record, Op::MovWF, Shadow(letter));
        if (letter == 'E' && part_.PspCount() != 0 && WritesTrisWithMovwf(letter)) {
            // The upper TRISE bits control the parallel slave port: only the pins' bits change.
            for (uint8_t bit = 0; bit < kPspTriseBits; ++bit)
                pushBit(record, (value >> bit & 1) != 0 ? Op::BSF : Op::BCF, tris, bit);
        } else {
            emitTrisFromW(record, letter, tris);
        }
        break;
    case io_mode::StandardDirect:
        push(record, Op::MovLW, NewConstOperand(value));
        push(record, Op::MovWF, NewRegOperand(tris));
        break;
    // The requested value is ignored in favour of the mask from the directive.
    case io_mode::Fixed:
        emitFixedMask(record, letter, tris);
        break;
    default:
        break;
    }
}

// Overwrites W and leaves the port's shadow byte, if it has one, as it was.
void PortDirections::emitFixedMask(EXPR_RECORD& record, char letter, uint16_t tris) {
    push(record, Op::MovLW, NewConstOperand(ports_.at(index(letter)).fixedMask));
    emitTrisFromW(record, letter, tris);
}

void PortDirections::emitPortBit(EXPR_RECORD& record, uint32_t pin, bool set) {
    if ((pin & kKeepDirectionBit) == 0) EmitPinDirection(record, pin, false);
    // Bit 15 must go before the lookup, as it would add 0x1000 to the register address: 0x8033
    // becomes 0x33, bit 3 of address 6.
    const uint32_t lat = part_.LatBitOfPortBit(pin & ~kKeepDirectionBit);
    pushBit(record, set ? Op::BSF : Op::BCF, static_cast<uint16_t>(lat / 8), static_cast<uint8_t>(lat % 8));
}

void PortDirections::push(EXPR_RECORD& record, Op op, const OPERAND_RECORD& operand, isa::Dest dest) const {
    PushPrInsnOp(record, InstructionCodeOf(target_, op, dest), operand);
}

void PortDirections::pushBit(EXPR_RECORD& record, Op op, const OPERAND_RECORD& location, uint8_t bit) const {
    PushPrBitInsn(record, InstructionCodeOf(target_, op), location, bit);
}

void PortDirections::pushBit(EXPR_RECORD& record, Op op, uint16_t address, uint8_t bit) const {
    pushBit(record, op, NewRegOperand(address), bit);
}

}  // namespace zul::compiler
