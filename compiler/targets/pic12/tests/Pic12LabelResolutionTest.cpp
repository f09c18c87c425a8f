// 12-bit label resolution over images of PIC16F57 (four pages of 512 words): label forms become GOTO,
// CALL and MOVLW with the address within the label's page, the STATUS.PA0/PA1 placeholders take the
// page bits, a CALL to a call vector entry goes to its target, and a missing label is internal error 36.
#include "CompileArguments.h"
#include "CompileSession.h"
#include "ErrorTable.h"
#include "Pic12LabelResolution.h"
#include "Pic12Target.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "pic12/isa/Pic12InstructionSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::compiler {
namespace {

isa::InsnEntry insn(uint8_t code, uint16_t operand) {
    isa::InsnEntry e;
    e.code = code;
    e.operand = operand;
    return e;
}

// Codes of the 12-bit numbering and the bit addresses of STATUS.PA0 and STATUS.PA1.
constexpr uint8_t kBcf = 32, kGoto = 40, kCallLabel = 38, kGotoLabel = 41, kPagedGoto = 49, kMovPHW = 50, kMovPLW = 51,
                  kNop = 21;
constexpr uint16_t kPa0 = 29, kPa1 = 30;

class Pic12Labels : public ::testing::Test {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice("PIC16F57"));
        memory().InitCodeImages();
    }
    ProgramMemory& memory() { return session.programMemory(); }
    void store(uint32_t page, uint32_t start, const std::vector<isa::InsnEntry>& entries,
               std::vector<ListLabel> labels = {}) {
        memory().StoreInsnsInImage(memory().ImageOfPage(page), start, entries, labels);
    }
    uint16_t word(uint32_t address) {
        const isa::InsnEntry e = memory().GetCodeImageEntry(address);
        return isa.encode(e, nullptr, address, {}).word[0];
    }
    uint8_t resolve() {
        uint8_t status = code::NoErrors;
        ResolvePic12CodeLabels(session, status);
        return status;
    }

    pic12::Pic12InstructionSet isa;
    Pic12Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
};

TEST_F(Pic12Labels, LabelFormsTakeAddressesPageBitsAndCallVectors) {
    constexpr uint16_t inPage3 = 1, inPage0 = 2, vectorLow = 3, vectorHigh = 4;
    store(0, 0x10,
          {insn(kBcf, kPa0), insn(kBcf, kPa1), insn(kPagedGoto, inPage3), insn(kGotoLabel, inPage0),
           insn(kMovPHW, inPage3), insn(kMovPLW, inPage3), insn(kCallLabel, vectorLow), insn(kCallLabel, vectorHigh),
           insn(kCallLabel, inPage0)});
    // Call vector entries: GOTOs already resolved, one below 256 and one above.
    store(0, 0x05, {insn(kGoto, 0x80), insn(kGoto, 0x150)}, {{vectorLow, 1}, {vectorHigh, 2}});
    store(0, 0x40, {insn(kNop, 0)}, {{inPage0, 1}});
    store(3, 0x134, {insn(kNop, 0)}, {{inPage3, 1}});
    ASSERT_EQ(resolve(), code::NoErrors);

    const std::vector<uint16_t> expected = {
        0x5A3,  // BSF STATUS,PA0: page 3 bit 0
        0x5C3,  // BSF STATUS,PA1: page 3 bit 1
        0xB34,  // GOTO 0x134 within page 3
        0xA40,  // GOTO 0x40
        0xC07,  // MOVLW 7: page 3 x 2 + bit 8 of 0x134
        0xC34,  // MOVLW 0x34
        0x980,  // CALL 0x80: through the vector entry to its target
        0x906,  // CALL 6: the vector's GOTO is above 256, so the vector itself
        0x940,  // CALL 0x40
    };
    for (uint32_t k = 0; k < expected.size(); ++k) EXPECT_EQ(word(0x10 + k), expected[k]) << k;
}

TEST_F(Pic12Labels, MissingLabelIsAnInternalError) {
    store(0, 0x10, {insn(kGotoLabel, 99)});
    EXPECT_EQ(resolve(), code::InternalError);
}

}  // namespace
}  // namespace zul::compiler
