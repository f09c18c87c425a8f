// The 12-bit code numbering, the operations the core lacks, and the assembler table with its fillers.
#include "pic12/isa/Pic12InstructionSet.h"
#include "pic12/isa/Pic12Table.h"

#include "isa/AsmTable.h"
#include "IsaChecks.h"

#include <gtest/gtest.h>

namespace zul::pic12 {
namespace {

using isa::Dest;
using isa::Op;

TEST(Pic12Table, EveryCodeNamesOneOperationAndBack) {
    EXPECT_EQ(testing::numberingFaults(Pic12InstructionSet(), kCodeCount), "");
}

TEST(Pic12Table, EveryInstructionWordDecodesToItsRowAndOperand) {
    EXPECT_EQ(testing::wordDecodingFaults(codeTable(), kWordLayout), "");
}

// Among codes 0 to 31 a W form has an odd code and its file form the even code just below: ADDWF
// to the file is 0, ADDWF to W is 1.
TEST(Pic12Table, FileOperationsHaveTheirFFormOneBelow) {
    for (unsigned w = 1; w < 32; w += 2) {
        // Skipping 5 and 21 leaves their even neighbours 4 and 20 unchecked as well; 20 is MOVWF,
        // which has no W form.
        if (w == 5 || w == 21) continue;  // CLRW and NOP sit among them without a pair
        EXPECT_EQ(codeTable()[w - 1].op, codeTable()[w].op) << w;
        EXPECT_EQ(codeTable()[w - 1].dest, Dest::F) << w;
        // For example, XORWF on file 0x0A is 0x18A to W and 0x1AA to the file.
        EXPECT_EQ(codeTable()[w - 1].base, codeTable()[w].base | 0x20) << w;  // the d bit
    }
}

TEST(Pic12Table, TheCoreHasNoAddlwSublwReturnOrRetfie) {
    // A generator that asks for one of them gets no code, so it fails instead of writing a wrong word.
    Pic12InstructionSet pic12;
    // The list goes beyond the four in the test's name: MOVFF and BRA, for instance, are
    // instructions of larger PIC cores.
    for (Op op : {Op::AddLW, Op::SubLW, Op::Return, Op::RetFIE, Op::MovFF, Op::BRA, Op::JumpLabel, Op::MovPUW})
        EXPECT_FALSE(pic12.code(op));
}

// The codes are written out as numbers, so even a renumbering consistent with itself fails here.
// Pic12LabelResolutionTest builds its entries from the same literals, such as 38, 41 and 49.
TEST(Pic12Table, CodesAreThoseTheCompilerAndItsOutputsUse) {
    Pic12InstructionSet pic12;
    struct Case {
        Op op;
        // Operations without a destination, such as GOTO, are looked up with Dest::W.
        Dest dest;
        unsigned code;
    } cases[] = {
        {Op::AddWF, Dest::F, 0},      {Op::ClrW, Dest::W, 5},       {Op::BTFSC, Dest::W, 34},
        {Op::Call, Dest::W, 37},      {Op::CallLabel, Dest::W, 38}, {Op::Goto, Dest::W, 40},
        {Op::GotoLabel, Dest::W, 41}, {Op::Tris, Dest::W, 47},      {Op::PagedGotoLabel, Dest::W, 49},
        {Op::MovPHW, Dest::W, 50},    {Op::MovPLW, Dest::W, 51},    {Op::DataWord, Dest::W, 52},
        {Op::EmptySlot, Dest::W, 53},
    };
    for (const Case& c : cases) EXPECT_EQ(pic12.code(c.op, c.dest), c.code) << "code " << c.code;
}

TEST(Pic12Table, AssemblerTableEndsInFourFillers) {
    Pic12InstructionSet pic12;
    auto table = pic12.assemblerTable();
    ASSERT_EQ(table.size(), 39u);
    using namespace isa::OperandKind;
    // CALL and GOTO carry the codes of their label forms, 38 and 41, not 37 and 40, and ADDWF
    // carries its W form's code, 1.
    const testing::AsmRecordCase cases[] = {
        {"ADDWF", 1, 1, File, 0x64},      {"CLRW", 4, 5, 0, 0},
        {"MOVWF", 12, 20, File, 0},       {"BSF", 21, 33, BitAddress, 0},
        {"CALL", 25, 38, CodeAddress, 0}, {"GOTO", 26, 41, CodeAddress, 0},
        {"TRIS", 32, 47, Literal, 0},     {"MOVPLW", 35, 51, CodeAddress, 0},
    };
    EXPECT_EQ(testing::asmRecordFaults(table, cases), "");
    for (const char* missing : {"ADDLW", "SUBLW", "RETURN", "RETFIE"})
        EXPECT_EQ(isa::findMnemonic(table, missing), isa::kNoAsmRecord) << missing;
    // Record numbers start at 1, so the last one equals the table's size, 39; MOVPLW at 35 is the
    // last record before the fillers.
    for (uint16_t n = 36; n <= 39; ++n) {
        EXPECT_EQ(isa::asmRecord(table, n).mnemonic, "@");
        EXPECT_EQ(isa::asmRecord(table, n).code, 21);  // NOP
    }
}

}  // namespace
}  // namespace zul::pic12
