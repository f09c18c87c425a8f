// The 14-bit translator: the steps of the translator that the 14-bit core does its own way.
//
// In: the byte operands and counts the core-neutral generators hand over. Out: 14-bit instructions:
// values behind FSR reached through INDF with the pointer walked by INCF/DECF FSR (flagged as pointer
// steps), moves through W, carries and borrows carried by a skip around the next byte's load (so a
// carry out of a middle byte is never lost), negation by COMF and INCF, bit toggles by XORWF, and
// rotations through RLF and RRF. Also the code generator (sink, translator and peephole pass) the
// 14-bit build makes for a compile.
#pragma once

#include "CodeGenerator.h"
#include "WordInsnSink.h"
#include "Translator.h"

#include <functional>
#include <memory>

namespace zul::compiler {

class WordTranslator : public Translator {
public:
    WordTranslator(const TranslatorTables& tables, InstructionSink& sink,
                   const CoreRegisters& registers = WordRegisters());

protected:
    ByteRef IndirectByte(unsigned n, WRecord& w) override;
    void StepPointer(int delta, uint16_t flags) override;
    void MoveFileToFile(ByteRef destination, ByteRef source) override;
    void AddWithCarry(ByteRef a, ByteRef b, ByteRef c) override;
    void SubtractByte(ByteRef a, ByteRef b, ByteRef c, bool borrowIn) override;
    // The top byte into a file of its own: the carry (borrow) added to one operand in W by INCF, the
    // other added (subtracted) and the sum stored, one word less than the move and the guarded add.
    void AddWithCarryAtTop(ByteRef a, ByteRef b, ByteRef c) override;
    void SubtractByteAtTop(ByteRef a, ByteRef b, ByteRef c) override;
    // Compares of variables and constants, one of them perhaps read through FSR (INCF/DECF FSR leave
    // the carry): the borrow travels as in a subtraction.
    bool ComparesBySubtraction(bool, bool) const override { return true; }
    bool BorrowsFromConstants() const override { return false; }
    bool ComparesNarrowSigned() const override { return true; }
    void CompareSubtractByte(ByteRef x, ByteRef y, bool borrowIn) override;
    // Signed: the unsigned borrow, turned to the sign of Y where the signs differ.
    uint16_t SignedBelowBit(ByteRef xTop, ByteRef yTop, bool& setWhenBelow) override;
    void GenNegate(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) override;
    void GenIncDecIndirect16(bool increment, bool post, uint32_t step, WRecord& w) override;
    void GenIncDecIndirect32(bool increment, bool post, uint32_t step, WRecord& w) override;
    void ToggleBit(uint16_t bitAddress, uint16_t reference) override;
    // MOVF f,F and a test of Z (no TSTFSZ on this core).
    void SkipWhenZero(ByteRef byte) override;
    // Also after ANDWF, IORWF, XORWF, ANDLW, IORLW, XORLW into W, none of them the target of a skip.
    bool ZeroFlagOfW() const override;
    bool WideZeroByOr() const override { return true; }
    isa::Op RotateLeftOp() const override { return isa::Op::RLF; }
    isa::Op RotateRightOp() const override { return isa::Op::RRF; }
    bool IncrementSetsCarry() const override { return false; }
    void SetPointerBank(ByteRef high) override;
    void GetPointerBank(ByteRef high) override;

private:
    // W := the byte plus the carry (sense true) or plus the borrow (sense false) pending in STATUS.C,
    // followed by `op` on `into`; when the byte plus one would be 256, the operation is skipped, which
    // leaves the carry (or the borrow) standing as the 9-bit result needs.
    void OperateWithCarryIn(isa::Op op, ByteRef byte, bool carrySense, ByteRef into, isa::Dest dest = isa::Dest::F);
    // W := the byte plus the carry (sense true) or plus the borrow (sense false), modulo 256.
    void LoadWithCarryIn(ByteRef byte, bool carrySense);
    void AddBytesIndirect(uint32_t value, unsigned count);
};

// The 14-bit sink, translator and peephole pass for one compile, set up for the selected part.
std::unique_ptr<CodeGenerator> MakeWordCodeGenerator(const TranslatorTables& tables);

// What a core of the family puts into its code generator: its sink, its translator, and which data
// addresses are general RAM (for the peephole pass).
struct FamilyCore {
    std::function<std::unique_ptr<WordInsnSink>(const TranslatorTables&)> makeSink;
    std::function<std::unique_ptr<Translator>(const TranslatorTables&, WordInsnSink&)> makeTranslator;
    bool (*generalRam)(uint16_t address);
    // What the sink takes from the selected part besides the scratch area (none by default).
    std::function<void(WordInsnSink&, const TranslatorTables&)> configure;
};
std::unique_ptr<CodeGenerator> MakeFamilyCodeGenerator(const TranslatorTables& tables, const FamilyCore& core);

}  // namespace zul::compiler
