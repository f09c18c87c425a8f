// The PIC18 translator: the steps of the translator that the PIC18 core does its own way.
//
// In: the byte operands and counts the core-neutral generators hand over. Out: PIC18 instructions:
// values behind FSR0 reached through INDF0, PREINC0, POSTINC0 and POSTDEC0 (FSR0 steps as a 12-bit
// pointer, so a value may straddle a 256-byte boundary), carries through ADDWFC, SUBWFB and SUBFWB,
// the file-to-file MOVFF, NEGF and BTG. Also the PIC18 register table and the code generator
// (sink and translator) the PIC18 build makes for a compile.
#pragma once

#include "CodeGenerator.h"
#include "Translator.h"

namespace zul::compiler {

const CoreRegisters& Pic18Registers();

class Pic18Translator final : public Translator {
public:
    Pic18Translator(const TranslatorTables& tables, InstructionSink& sink);

protected:
    ByteRef IndirectByte(unsigned n, WRecord& w) override;
    void StepPointer(int delta, uint16_t flags) override;
    void MoveFileToFile(ByteRef destination, ByteRef source) override;
    void AddWithCarry(ByteRef a, ByteRef b, ByteRef c) override;
    void SubtractByte(ByteRef a, ByteRef b, ByteRef c, bool borrowIn) override;
    bool ComparesBySubtraction(bool, bool) const override { return true; }
    bool ComparesElementInPlace() const override { return true; }
    // From level 7 on a variable of several bytes is tested against 0 by ORing its bytes in W.
    bool WideZeroByOr() const override { return sink_.settings().optimization >= 7; }
    void CompareSubtractByte(ByteRef x, ByteRef y, bool borrowIn) override;
    uint16_t SignedBelowBit() override;
    void GenNegate(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) override;
    void GenIncDecIndirect16(bool increment, bool post, uint32_t step, WRecord& w) override;
    void GenIncDecIndirect32(bool increment, bool post, uint32_t step, WRecord& w) override;
    void ToggleBit(uint16_t bitAddress, uint16_t reference) override;
    bool SetFile(ByteRef byte) override;
    bool ShiftByteInW(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned n, WRecord& w) override;
    isa::Op RotateLeftOp() const override { return isa::Op::RLCF; }
    bool RotatesCarryIntoClearedByte() const override { return true; }
    uint16_t ProductLow() const override { return 0xFF3; }
    bool SkipsOnCompare() const override { return true; }
    isa::Op RotateRightOp() const override { return isa::Op::RRCF; }
};

// The PIC18 sink and translator for one compile, set up for the selected part.
std::unique_ptr<CodeGenerator> MakePic18CodeGenerator(const TranslatorTables& tables);

}  // namespace zul::compiler
