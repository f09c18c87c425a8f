// 14-bit label resolution over images of PIC16F877A (four pages): label forms become GOTO, CALL and
// MOVLW with the address within the label's page, page-select placeholders take the page bits, and
// a missing label or a placeholder before the image's start is internal error 36.
#include "CompileArguments.h"
#include "CompileSession.h"
#include "ErrorTable.h"
#include "Pic14LabelResolution.h"
#include "Pic14Target.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "pic14/isa/Pic14InstructionSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::compiler {
namespace {

namespace flag = isa::InsnFlag;

isa::InsnEntry insn(uint8_t code, uint16_t operand, uint16_t flags = 0) {
    isa::InsnEntry e;
    e.code = code;
    e.operand = operand;
    e.flags = flags;
    return e;
}

// Codes of the 14-bit numbering.
constexpr uint8_t kBcf = 32, kCallLabel = 38, kGotoLabel = 41, kPagedGoto = 49, kMovPHW = 50, kMovPLW = 51, kNop = 21;
constexpr uint16_t kPclath3 = 10 * 8 + 3, kPclath4 = 10 * 8 + 4;

class Pic14Labels : public ::testing::Test {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice("PIC16F877A"));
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
        ResolvePic14CodeLabels(session, status);
        return status;
    }

    pic14::Pic14InstructionSet isa;
    Pic14Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
};

TEST_F(Pic14Labels, LabelFormsTakeAddressesAndPageBits) {
    constexpr uint16_t inPage3 = 1, inPage0 = 2, inPage1 = 3;
    store(0, 0x10,
          {insn(kBcf, kPclath3), insn(kBcf, kPclath4), insn(kPagedGoto, inPage3), insn(kGotoLabel, inPage0),
           insn(kMovPHW, inPage3), insn(kMovPLW, inPage3), insn(kBcf, kPclath4), insn(kBcf, kPclath3),
           insn(kCallLabel, inPage1, flag::AsmProcedureCall)});
    store(0, 0x40, {insn(kNop, 0)}, {{inPage0, 1}});
    store(1, 0x20, {insn(kNop, 0)}, {{inPage1, 1}});
    store(3, 0x134, {insn(kNop, 0)}, {{inPage3, 1}});
    ASSERT_EQ(resolve(), code::NoErrors);

    const std::vector<uint16_t> expected = {
        0x158A,  // BSF PCLATH,3: page 3 bit 0
        0x160A,  // BSF PCLATH,4: page 3 bit 1
        0x2934,  // GOTO 0x134 within page 3
        0x2840,  // GOTO 0x40
        0x3019,  // MOVLW 0x19: bits 8..12 of 0x1934
        0x3034,  // MOVLW 0x34
        0x120A,  // BCF PCLATH,4: page 1 bit 1
        0x158A,  // BSF PCLATH,3: page 1 bit 0
        0x2020,  // CALL 0x20
    };
    for (uint32_t k = 0; k < expected.size(); ++k) EXPECT_EQ(word(0x10 + k), expected[k]) << k;
}

TEST_F(Pic14Labels, MissingLabelsAndPlaceholdersBeforeTheImageAreInternalErrors) {
    store(0, 0x10, {insn(kGotoLabel, 99)});
    EXPECT_EQ(resolve(), code::InternalError);

    SetUp();
    store(0, 0, {insn(kPagedGoto, 1)});
    store(3, 0, {insn(kNop, 0)}, {{1, 1}});
    EXPECT_EQ(resolve(), code::InternalError);
}

}  // namespace
}  // namespace zul::compiler
