// The 12-bit translator: the 14-bit steps, with what the 12-bit core lacks written out.
//
// In: the byte operands of the core-neutral generators. Out: 12-bit instructions. The core has no
// ADDLW and no SUBLW: W + k goes through a scratch byte (MOVWF; MOVLW k; ADDWF), k - W is the
// complement of W plus k + 1 (the same carry and zero as SUBLW), an equality with a literal is an
// XORLW; the byte W passes through lies past the bytes values are kept in. Banks of 32 bytes are
// selected by FSR bits 5 and 6; addresses 0..15 are in every bank.
// Also the code generator (sink, translator and peephole pass) the 12-bit build makes for a compile.
#pragma once

#include "WordTranslator.h"

namespace zul::compiler {

// The 12-bit core's registers: no PCLATH (a computed jump is refused).
const CoreRegisters& Pic12Registers();
// FSR bits 5 and 6 over banks of 32 bytes, 0..15 in every bank.
const BankSelection& Pic12BankSelection();

class Pic12Translator final : public WordTranslator {
public:
    Pic12Translator(const TranslatorTables& tables, InstructionSink& sink);

protected:
    // Wide compares of variables and constants: one subtraction through the bytes, the borrow carried
    // by a skip around the next subtrahend's increment, and one test of the carry (signed: the carry
    // turned to Y's sign where the signs differ, as on the 14-bit core).
    bool ComparesBySubtraction(bool, bool indirect) const override { return !indirect; }
    void AddLiteral(uint16_t k) override;
    void AddLiteralWithoutCarry(uint16_t k) override;
    void SubtractFromLiteral(uint16_t k) override;
    void AddCarryToW() override;
    void CompareWithLiteral(uint16_t k) override;
    void AddLiteralToFile(ByteRef file, uint16_t k) override;
    bool ComparesFileMinusLiteral() const override { return true; }

private:
    // The byte W passes through on its way into a sum: one that holds no value meanwhile.
    FileRef LiteralTemp() const;
};

std::unique_ptr<CodeGenerator> MakePic12CodeGenerator(const TranslatorTables& tables);

}  // namespace zul::compiler
