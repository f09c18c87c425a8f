// The 14-bit code numbering, the symbolic operations behind it and the assembler table.
#include "pic14/isa/Pic14InstructionSet.h"
#include "pic14/isa/Pic14Table.h"

#include "isa/AsmTable.h"
#include "IsaChecks.h"

#include <gtest/gtest.h>

namespace zul::pic14 {
namespace {

using isa::Dest;
using isa::Op;

// The shared check returns its findings as text, so an empty string is a pass and a failure prints
// what went wrong.
TEST(Pic14Table, EveryCodeNamesOneOperationAndBack) {
    EXPECT_EQ(testing::numberingFaults(Pic14InstructionSet(), kCodeCount), "");
}

TEST(Pic14Table, EveryInstructionWordDecodesToItsRowAndOperand) {
    EXPECT_EQ(testing::wordDecodingFaults(codeTable(), kWordLayout), "");
}

// Destination forms come in pairs, the F form on the even code and the W form on the odd code
// above it: ADDWF is 0 with F and 1 with W.
TEST(Pic14Table, FileOperationsHaveTheirFFormOneBelow) {
    Pic14InstructionSet pic14;
    for (Op op : {Op::AddWF, Op::AndWF, Op::ComF, Op::DecF, Op::DecFSZ, Op::IncF, Op::IncFSZ, Op::IorWF, Op::MovF,
                  Op::RLF, Op::RRF, Op::SubWF, Op::SwapF, Op::XorWF}) {
        uint8_t w = *pic14.code(op, Dest::W);
        EXPECT_EQ(w % 2, 1);
        EXPECT_EQ(pic14.code(op, Dest::F), w - 1);
        // The ",F" form sets the d bit (bit 7) of the word.
        EXPECT_EQ(codeTable()[w - 1].base, codeTable()[w].base | 0x80);
    }
    // MOVWF is outside the pairing: its one code, 20, is filed under Dest::W, so asking for the F
    // form must give nothing rather than 19.
    EXPECT_FALSE(pic14.code(Op::MovWF, Dest::F));
}

// FNop must come back without a code too, although Nop has one (21).
TEST(Pic14Table, OperationsOfOtherCoresHaveNoCode) {
    Pic14InstructionSet pic14;
    for (Op op : {Op::AddWFC, Op::MovFF, Op::BRA, Op::LFSR, Op::MovLB, Op::TblRd, Op::CallFast, Op::JumpLabel,
                  Op::RelJumpLabel, Op::MovPUW, Op::SecondWord, Op::DataLabel, Op::FNop})
        EXPECT_FALSE(pic14.code(op));
}

// The codes are written out here instead of being read from the table, so a renumbering that is
// still consistent in itself fails. Operations with no choice of destination are looked up under
// Dest::W.
TEST(Pic14Table, CodesAreThoseTheCompilerAndItsOutputsUse) {
    Pic14InstructionSet pic14;
    struct Case {
        Op op;
        Dest dest;
        unsigned code;
    } cases[] = {
        {Op::AddWF, Dest::F, 0},           {Op::AddWF, Dest::W, 1},      {Op::ClrW, Dest::W, 5},
        {Op::MovWF, Dest::W, 20},          {Op::Nop, Dest::W, 21},       {Op::BCF, Dest::W, 32},
        {Op::BTFSC, Dest::W, 34},          {Op::Call, Dest::W, 37},      {Op::CallLabel, Dest::W, 38},
        {Op::Goto, Dest::W, 40},           {Op::GotoLabel, Dest::W, 41}, {Op::Tris, Dest::W, 47},
        {Op::PagedGotoLabel, Dest::W, 49}, {Op::MovPHW, Dest::W, 50},    {Op::MovPLW, Dest::W, 51},
        {Op::AddLW, Dest::W, 52},          {Op::RetFIE, Dest::W, 53},    {Op::Return, Dest::W, 54},
        {Op::SubLW, Dest::W, 55},          {Op::DataWord, Dest::W, 56},  {Op::EmptySlot, Dest::W, 57},
    };
    for (const Case& c : cases) EXPECT_EQ(pic14.code(c.op, c.dest), c.code) << "code " << c.code;
}

TEST(Pic14Table, AssemblerTableRecordsInOrder) {
    Pic14InstructionSet pic14;
    auto table = pic14.assemblerTable();
    // A fatal check, because the cases below refer to records by number up to 39.
    ASSERT_EQ(table.size(), 39u);
    using namespace isa::OperandKind;
    // After the mnemonic come the record's number, counted from 1, and its code. CALL and GOTO
    // carry the label codes 38 and 41, not the plain 37 and 40.
    const testing::AsmRecordCase cases[] = {
        {"ADDWF", 1, 1, File, 0x64},        {"CLRF", 3, 4, File, 0},       {"CLRW", 4, 5, 0, 0},
        {"MOVWF", 12, 20, File, 0},         {"CLRWDT", 14, 39, 0, 0},      {"SWAPF", 15, 29, File, 0x64},
        {"RRF", 16, 25, File, 0x64},        {"RLF", 17, 23, File, 0x64},   {"BCF", 20, 32, BitAddress, 0},
        {"BTFSS", 23, 35, BitAddress, 0},   {"ANDLW", 24, 36, Literal, 0}, {"CALL", 25, 38, CodeAddress, 0},
        {"GOTO", 26, 41, CodeAddress, 0},   {"TRIS", 32, 47, Literal, 0},  {"MOVPHW", 34, 50, CodeAddress, 0},
        {"MOVPLW", 35, 51, CodeAddress, 0}, {"ADDLW", 36, 52, Literal, 0}, {"RETFIE", 37, 53, 0, 0},
        {"RETURN", 38, 54, 0, 0},           {"SUBLW", 39, 55, Literal, 0},
    };
    EXPECT_EQ(testing::asmRecordFaults(table, cases), "");
    for (const char* missing : {"ADDWFC", "MOVFF", "BRA", "HALT", "@"})
        EXPECT_EQ(isa::findMnemonic(table, missing), isa::kNoAsmRecord);
    // A record with a destination names the W form, whose F form is the code below.
    for (const isa::AsmRecord& r : table) {
        // Without a destination operand the code below belongs to another instruction: CLRW is 5,
        // while 4 is CLRF.
        if (!(r.secondKinds & Destination)) continue;
        EXPECT_EQ(pic14.operation(r.code)->dest, Dest::W) << r.mnemonic;
        // For ADDWF, codes 1 and 0 must both give Op::AddWF.
        EXPECT_EQ(pic14.operation(r.code - 1)->op, pic14.operation(r.code)->op) << r.mnemonic;
    }
}

}  // namespace
}  // namespace zul::pic14
