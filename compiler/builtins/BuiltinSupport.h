// What the built-in handlers share: the core's instruction codes and built-in registers, the pushes
// of single instructions, and the checks of their arguments.
//
// In: the built-in tables and the record being built. Out: Mach Code items in the core's numbering;
// an argument's constant value, or the Ecerror the handler raises when it is not one.
#pragma once

#include "ExprRecord.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <span>
#include <string>

namespace zul::compiler {

// STATUS bits the built-in sequences test.
inline constexpr uint8_t kCarryBit = 0;
inline constexpr uint8_t kZeroBit = 2;

struct BuiltinTables;
struct BuiltinRegisters;
class BuiltinSequences;

// Errata bits of the part record that change the built-ins' sequences.
namespace erratum_bit {
inline constexpr unsigned DontRmwTrisc = 1;              // "Don't RMW on TRISC"
inline constexpr unsigned ExternalTimer1SetsTrisc0 = 6;  // "Ext T1 set TRISC0"
inline constexpr unsigned NopAfterGieClear = 10;         // "NOP after GIE=0"
}  // namespace erratum_bit

// The registers of the build's built-ins; internal error 36 in a build without them.
// Internal error 36 naming `what` and the core when the core has no sequences of the delay, timer,
// CCP and serial built-ins (they write the PIC18's registers).
void RequirePeripheralSequences(const BuiltinTables& tables, const std::string& what);
const BuiltinRegisters& BuiltinRegistersOf(const BuiltinTables& tables);
// The core's built-in sequences; internal error 36 in a build without them.
const BuiltinSequences& BuiltinSequencesOf(const BuiltinTables& tables);

uint8_t InstructionCode(const BuiltinTables& tables, isa::Op op, isa::Dest dest = isa::Dest::W);
// One instruction on an operand (a file register, a literal or nothing).
void PushInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op,
                     const OPERAND_RECORD& operand = NewNoneOperand(), isa::Dest dest = isa::Dest::W);
// BSF, BCF, BTFSS, BTFSC or BTG on a bit of a file register or of a location operand.
void PushBitInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op, uint16_t address, uint8_t bit);
void PushBitInstruction(const BuiltinTables& tables, EXPR_RECORD& record, isa::Op op, const OPERAND_RECORD& location,
                        uint8_t bit);
// The rotate-through-carry operation of the core: RLCF/RRCF, or RLF/RRF.
isa::Op RotateThroughCarry(const BuiltinTables& tables, bool left);
void PushJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label);
// A jump that takes two cycles wherever its label is (a timed loop's back edge), in the core's form.
void PushLoopJump(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t label);
// An empty item that carries label (the place a jump lands).
void PushLabelHere(EXPR_RECORD& record, uint16_t label);
// The built-in's value when it has none: W.
void PushNoValue(EXPR_RECORD& record);

// A scratch byte of the record for the built-in's own use; Ecerror with the record's status when none
// is free.
uint8_t ReserveScratchByte(const BuiltinTables& tables, EXPR_RECORD& record);

// Carry := value - first <= span, as bytes (value within first..first + span; span below 255); W
// is lost.
void PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& value, uint8_t first,
                    uint8_t span);

// CALL of the flash-write run-time routine `name` (with the internal prefix), which `write` fills
// in when the compile first asks for it: one routine per compile.
void CallFlashRoutine(const BuiltinTables& tables, EXPR_RECORD& record, const std::string& name,
                      void (*write)(const BuiltinTables&, EXPR_RECORD&));

// The argument's constant value; Ecerror(error) when it is not a constant.
int32_t ConstantArgument(std::span<const OPERAND_RECORD> arguments, size_t slot, uint8_t error);
bool IsLocation(const OPERAND_RECORD& operand);
// Byte n (from 0, the lowest) of a value as a Byte operand: a constant's byte, a variable's offset,
// a temporary's slot or a register's address n further on.
OPERAND_RECORD ByteOf(const OPERAND_RECORD& operand, unsigned n);
// A Bit operand on bit of a file register.
OPERAND_RECORD RegisterBitOperand(uint16_t address, uint8_t bit);

// A copy's destination or RAM source as a pointer value: a variable that is neither a pointer nor
// an array stands for its address.
OPERAND_RECORD PointerValueOf(const BuiltinTables& tables, OPERAND_RECORD operand);

// FSRnL := the pointer (both FSR bytes under 16-bit pointers; FSRnH cleared under 8-bit ones).
void LoadPointer(const BuiltinTables& tables, EXPR_RECORD& record, uint16_t fsrLow, const OPERAND_RECORD& pointer);

// A loop counted in S2 (S3 its high byte for a wide count).
struct CountedLoop {
    bool wide = false;
};
// Loads the count; a variable count of 0 jumps to `end` at run time, and S3 becomes the number of
// passes of the outer loop (DECFSZ S2 runs 256 times from 0). A constant count must not be 0.
CountedLoop LoadCount(const BuiltinTables& tables, EXPR_RECORD& record, const OPERAND_RECORD& count, uint16_t end,
                      bool forceWide);
// The loop's end: DECFSZ S2,F; GOTO loop (and the same on S3 for a wide count).
void CloseCountedLoop(const BuiltinTables& tables, EXPR_RECORD& record, const CountedLoop& count, uint16_t loop);

}  // namespace zul::compiler
