// The flow questions the 14-bit and 12-bit cores' whole-procedure rewrites ask of a procedure's
// instruction list, with the word cores' own flag effects (INCF and DECF set Z alone, RLF and RRF
// read the carry, TRIS and OPTION read W) and their way out of a procedure entered by a jump.
#pragma once

#include "ProcedureFlow.h"

namespace zul::compiler {

class WordFlow : public ProcedureFlow {
public:
    // bankSize: the bytes of a data bank (128 on the 14-bit core, 32 on the 12-bit core).
    WordFlow(InstructionSink& sink, uint16_t bankSize) : ProcedureFlow(sink), bankSize_(bankSize) {}

    // The STATUS bits C, DC and Z, and W, as WordWAndFlagsSetFirst reads them.
    static constexpr unsigned kCarry = 1, kDigitCarry = 2, kZero = 4, kFlags = 7, kW = 32;

    // What the ways WordWAndFlagsSetFirst follows may do.
    struct FlagWays {
        // A way may leave the procedure (a return, the jump back from a procedure entered by a
        // jump) with flags open, not with W open (but by RETLW); else leaving answers false.
        bool mayLeave = true;
        // Only the operations that count a loop's trips and test its counter (the byte and literal
        // operations, the bit operations, MOVLW and the address loads, NOP, CLRWDT, GOTO to a label,
        // RETURN, RETLW, the paged jump) are followed; any other (SLEEP, RETFIE, ...) answers false.
        bool listedOnly = false;
    };
    // Whether every way from entry `from` on writes what `opened` names before it reads it. A call,
    // a jump that cannot be followed, a name of STATUS other than a bit operation answer false.
    bool WordWAndFlagsSetFirst(uint32_t from, unsigned opened) const { return WordWAndFlagsSetFirst(from, opened, {}); }
    bool WordWAndFlagsSetFirst(uint32_t from, unsigned opened, FlagWays rules) const;
    // Whether a byte operation's address names STATUS (in any bank).
    bool NamesStatus(uint16_t file) const;
    // Whether entry k leaves the procedure: a return, or the jump back from a procedure entered by
    // a jump.
    bool LeavesAt(uint32_t k) const;
    // Whether entry k calls a procedure (CALL, or a jump into a procedure entered by a jump, which
    // comes back to the entry after it).
    bool CallAt(uint32_t k) const;
    // Whether some way from entry `from` on reads the byte before it writes it (true as well where a
    // way cannot be followed); with `exitReads` leaving the procedure reads it, else frees it; with
    // `callsReach` a call reads it, else the way goes on after the call. Literal operands are no
    // bytes.
    bool ByteReadOnSomeWay(uint32_t from, uint16_t file, bool exitReads, bool callsReach) const;
    // Whether two addresses may name the same byte (the same address, or the same place in RAM that
    // every bank may share).
    bool SameByte(uint16_t one, uint16_t other) const;
    // Whether entry k names a data byte (a file or bit operation, no label).
    bool NamesByte(uint32_t k) const;
    // Whether entry k writes the byte it names (every operation on a byte but a read into W and a
    // bit test).
    bool Writes(uint32_t k) const;

protected:
    uint16_t bankSize_;
};

// The ways of WordFlow::WordWAndFlagsSetFirst where leaving the procedure answers false.
inline constexpr WordFlow::FlagWays kNoWayOut{.mayLeave = false, .listedOnly = false};

}  // namespace zul::compiler
