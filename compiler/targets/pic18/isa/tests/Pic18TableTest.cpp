// The PIC18 code numbering, the symbolic operations behind it and the assembler table.
#include "pic18/isa/Pic18InstructionSet.h"
#include "pic18/isa/Pic18Table.h"

#include "isa/AsmTable.h"
#include "IsaChecks.h"

#include <gtest/gtest.h>

#include <set>

namespace zul::pic18 {
namespace {

using isa::Dest;
using isa::Op;

TEST(Pic18Table, EveryCodeNamesOneOperationAndBack) {
    // The checker returns a description of the faults it finds, so an empty string means the
    // numbering holds and a failure prints what is wrong.
    EXPECT_EQ(testing::numberingFaults(Pic18InstructionSet(), kCodeCount), "");
    // Codes run from 0 to kCodeCount - 1, so the count itself is the first value out of range.
    EXPECT_THROW(baseWord(kCodeCount), std::out_of_range);
}

TEST(Pic18Table, FileOperationsHaveTheirFFormOneBelow) {
    Pic18InstructionSet pic18;
    for (Op op : {Op::AddWF, Op::AddWFC, Op::AndWF,  Op::ComF,  Op::DecF,   Op::DecFSZ, Op::DcFSNZ,
                  Op::IncF,  Op::IncFSZ, Op::InFSNZ, Op::IorWF, Op::MovF,   Op::RLCF,   Op::RLNCF,
                  Op::RRCF,  Op::RRNCF,  Op::SubFWB, Op::SubWF, Op::SubWFB, Op::SwapF,  Op::XorWF}) {
        // Dereferenced unchecked, so each operation in the list must have a W form.
        uint8_t w = *pic18.code(op, Dest::W);
        // AddWF shows the rule: W is code 1 with word 0x2400, F is code 0 with word 0x2600. Code 0
        // is a real instruction, so a missing form is told by an empty optional and not by zero.
        EXPECT_EQ(pic18.code(op, Dest::F), w - 1);
        // The ",F" form sets the d bit (bit 9) of the word.
        EXPECT_EQ(baseWord(w - 1), baseWord(w) | 0x200);
    }
    // MOVWF has no d bit, so asking for its F form yields nothing.
    EXPECT_FALSE(pic18.code(Op::MovWF, Dest::F));
}

TEST(Pic18Table, OperationsOfOtherCoresHaveNoCode) {
    Pic18InstructionSet pic18;
    for (Op op : {Op::RLF, Op::RRF, Op::Option, Op::Tris, Op::PagedGotoLabel}) EXPECT_FALSE(pic18.code(op));
}

TEST(Pic18Table, CodesAreThoseTheOutputsShow) {
    // The numbering is observable: the instruction list, the jump forms and the image slots.
    Pic18InstructionSet pic18;
    // Dest::W also stands for operations that have no destination. Base words are not unique:
    // codes 73, 97, 102 and 106 share 0xEF00, so a word cannot be turned back into its code by
    // this table alone.
    struct Case {
        Op op;
        Dest dest;
        unsigned code;
        uint16_t base;
    } cases[] = {
        {Op::AddWF, Dest::F, 0, 0x2600},         {Op::AddWF, Dest::W, 1, 0x2400},
        {Op::MovFF, Dest::W, 28, 0xC000},        {Op::Nop, Dest::W, 32, 0x0000},
        {Op::BCF, Dest::W, 53, 0x9000},          {Op::BRA, Dest::W, 67, 0xD000},
        {Op::Call, Dest::W, 70, 0xEC00},         {Op::Goto, Dest::W, 73, 0xEF00},
        {Op::MovLB, Dest::W, 75, 0x0100},        {Op::MovLW, Dest::W, 76, 0x0E00},
        {Op::RetFIEFast, Dest::W, 82, 0x0011},   {Op::ReturnFast, Dest::W, 85, 0x0013},
        {Op::TblRdPreInc, Dest::W, 91, 0x000B},  {Op::TblWtPostDec, Dest::W, 94, 0x000E},
        {Op::RelJumpLabel, Dest::W, 97, 0xEF00}, {Op::ClrW, Dest::W, 100, 0x6AE8},
        {Op::CallLabel, Dest::W, 101, 0xEC00},   {Op::JumpLabel, Dest::W, 102, 0xEF00},
        {Op::LFSR, Dest::W, 103, 0xEE00},        {Op::SecondWord, Dest::W, 104, 0xF000},
        {Op::CallFast, Dest::W, 105, 0xED00},    {Op::GotoLabel, Dest::W, 106, 0xEF00},
        {Op::DataWord, Dest::W, 107, 0},         {Op::DataLabel, Dest::W, 108, 0},
        {Op::FNop, Dest::W, 111, 0xFFFF},        {Op::MovPUW, Dest::W, 112, 0x0D00},
        {Op::EmptySlot, Dest::W, 113, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pic18.code(c.op, c.dest), c.code);
        EXPECT_EQ(baseWord(static_cast<uint8_t>(c.code)), c.base) << "code " << c.code;
    }
}

TEST(Pic18Table, TwoWordCodes) {
    Pic18InstructionSet pic18;
    std::set<unsigned> twoWord;
    for (unsigned code = 0; code < kCodeCount; ++code)
        if (pic18.isTwoWord(static_cast<uint8_t>(code))) twoWord.insert(code);
    // The whole set is compared, so a code wrongly marked as two-word fails just as a missing one
    // does. The label forms (97, 101, 102, 106) belong to it, while the second word itself, code
    // 104, counts as a single word.
    EXPECT_EQ(twoWord, (std::set<unsigned>{28, 70, 73, 97, 101, 102, 103, 105, 106}));
}

TEST(Pic18Table, AssemblerTableLookups) {
    auto table = assemblerTable();
    ASSERT_EQ(table.size(), 79u);
    // Each case gives the mnemonic, its record number, the code and the two operand kinds.
    // Instructions with a destination are recorded under their W code, as ADDWF under 1. DECFSNZ
    // and DCFSNZ are two spellings with separate records for the same code, 17.
    const testing::AsmRecordCase cases[] = {
        {"ADDWF", 1, 1, isa::OperandKind::File, isa::OperandKind::DestinationSet},
        {"DECFSNZ", 11, 17, isa::OperandKind::File, 0x64},
        {"DCFSNZ", 12, 17, isa::OperandKind::File, 0x64},
        {"MOVFF", 19, 28, isa::OperandKind::File, isa::OperandKind::File},
        {"RRCF", 24, 38, isa::OperandKind::File, 0x64},
        {"BSF", 36, 54, isa::OperandKind::BitAddress, 0},
        {"CALL", 52, 101, isa::OperandKind::CodeAddress, 0},
        {"GOTO", 55, 106, isa::OperandKind::CodeAddress, 0},
        {"RETFIE", 60, 81, 0x2000000, 0},
        {"TBLRD", 68, 88, 0x400000, 0},
        {"LFSR", 77, 103, isa::OperandKind::Literal, isa::OperandKind::Literal},
        {"DATA", 79, 108, isa::OperandKind::CodeAddress, 0},
    };
    EXPECT_EQ(testing::asmRecordFaults(table, cases), "");
    EXPECT_EQ(isa::findMnemonic(table, "HALT"), isa::kNoAsmRecord);
    EXPECT_EQ(isa::findMnemonic(table, "addwf"), isa::kNoAsmRecord);  // the caller upper-cases
    // Records are numbered from 1, so 0 and 80 are the nearest numbers outside a table of 79.
    EXPECT_THROW(isa::asmRecord(table, 0), std::out_of_range);
    EXPECT_THROW(isa::asmRecord(table, 80), std::out_of_range);
}

TEST(Pic18Table, EveryRecordWithADestinationIsAFileOperation) {
    Pic18InstructionSet pic18;
    for (const isa::AsmRecord& r : assemblerTable()) {
        if (!(r.secondKinds & isa::OperandKind::Destination)) continue;
        // An assembler that reads ",F" can subtract one from the record's code only if the code
        // below is the same operation with the other destination. This holds that rule for each
        // record that accepts one.
        std::optional<isa::OpForm> w = pic18.operation(r.code), f = pic18.operation(r.code - 1);
        // Fatal, as both optionals are dereferenced next.
        ASSERT_TRUE(w && f) << r.mnemonic;
        EXPECT_EQ(w->dest, Dest::W) << r.mnemonic;
        EXPECT_EQ(f->op, w->op) << r.mnemonic;
        EXPECT_EQ(f->dest, Dest::F) << r.mnemonic;
    }
}

TEST(Pic18Table, NextMnemonicVariantStepsOnlyWithinOneMnemonic) {
    // No PIC18 mnemonic has a second record; a table that has one steps to it.
    auto table = assemblerTable();
    uint16_t n = isa::findMnemonic(table, "DECFSNZ");
    // Record 12 has the same code as record 11 but another spelling, so the step depends on the
    // mnemonic and not on the code.
    EXPECT_FALSE(isa::nextMnemonicVariant(table, n));
    EXPECT_EQ(n, 11);
    const isa::AsmRecord twoForms[] = {{"TRIS", 47, 2, 0}, {"TRIS", 48, 1, 0}, {"NOP", 21, 0, 0}};
    // The number is updated in place. From 1 it moves to 2, the second TRIS; from 2 the next
    // record is NOP, so the call returns false and leaves it at 2.
    uint16_t t = 1;
    EXPECT_TRUE(isa::nextMnemonicVariant(twoForms, t));
    EXPECT_EQ(t, 2);
    EXPECT_FALSE(isa::nextMnemonicVariant(twoForms, t));
    EXPECT_EQ(t, 2);
}

}  // namespace
}  // namespace zul::pic18
