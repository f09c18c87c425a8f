// The PIC18 listing disassembler: texts of each instruction group, two-word instructions, names in
// the "List/Sym" form, and the register names against gputils' part headers.
#include "pic18/isa/Pic18Disassembler.h"

#include "IsaChecks.h"
#include "ListingFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zul::pic18 {
namespace {

using isa::InsnEntry;
using isa::ListedWord;

isa::ListingContext plainListing() {
    isa::ListingContext context;
    context.accessBankSplit = 0x7F;
    return context;
}

isa::Disassembly listed(std::vector<ListedWord> words, uint32_t position, const isa::ListingContext& context) {
    return disassembleInstruction(words, position, context);
}

std::string text(uint16_t word, uint32_t position = 0, const isa::ListingContext& context = plainListing()) {
    isa::Disassembly d = listed({{word, {}}}, position, context);
    EXPECT_EQ(d.words, 1);
    return d.text;
}

std::string pairText(uint16_t first, uint16_t second, const isa::ListingContext& context = plainListing()) {
    isa::Disassembly d = listed({{first, {}}, {second, {}}}, 0, context);
    EXPECT_EQ(d.words, 2);
    return d.text;
}

// clang-format off
TEST(Pic18Disassembler, OneWordTexts) {
    struct Case {
        uint16_t word;
        uint32_t position;
        const char* text;
    } cases[] = {
        {0x6E8A, 0, "MOVWF  F8A"},       {0x6F20, 0, "MOVWF  x20"},      {0x6E20, 0, "MOVWF  20"},
        {0x8A8A, 0, "BSF    F8A.5"},     {0x9F23, 0, "BCF    x23.7"},    {0xB47F, 0, "BTFSC  7F.2"},
        {0x2620, 0, "ADDWF  20,F"},      {0x2520, 0, "ADDWF  x20,W"},    {0x1E30, 0, "COMF   30,F"},
        {0x4C10, 0, "DCFSNZ 10,W"},      {0x6080, 0, "CPFSLT F80"},      {0x6AE8, 0, "CLRF   FE8"},
        {0x0630, 0, "DECF   30,F"},      {0x0530, 0, "DECF   x30,W"},    {0x03A5, 0, "MULWF  xA5"},
        {0x0EAB, 0, "MOVLW  AB"},        {0x0800, 0, "SUBLW  00"},       {0x0FFF, 0, "ADDLW  FF"},
        {0x0105, 0, "MOVLB  5"},         {0x0011, 0, "RETFIE 1"},        {0x0010, 0, "RETFIE 0"},
        {0x0013, 0, "RETURN 1"},         {0x0012, 0, "RETURN 0"},        {0x0000, 0, "NOP   "},
        {0x0003, 0, "SLEEP "},           {0x0004, 0, "CLRWDT"},          {0x0007, 0, "DAW   "},
        {0x0009, 0, "TBLRD*+"},          {0x000F, 0, "TBLWT+*"},         {0x00FF, 0, "RESET"},
        {0x00E0, 0, "TRAP"},             {0x00E1, 0, "TRET"},
        {0xD7FE, 0x100, "BRA    01FE"},  {0xDFFE, 0x001, "RCALL  0000"},  {0xE001, 0x010, "BZ    0024"},
        {0xE1FE, 0x010, "BNZ   001E"},   {0xE7FF, 0x000, "BNN   0000"},
        {0xFFFF, 0, "NOP(FFFF)"},
        // words no instruction has
        {0x0001, 0, "???"}, {0x0002, 0, "???"}, {0x0014, 0, "???"}, {0x0110, 0, "???"},
        {0x0020, 0, "???"}, {0xE800, 0, "???"}, {0xF123, 0, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.word, c.position), c.text) << std::hex << c.word;
}
// clang-format on

TEST(Pic18Disassembler, TwoWordInstructionsAreReadFromBothWords) {
    EXPECT_EQ(pairText(0xEC12, 0xF000), "CALL   0024");
    EXPECT_EQ(pairText(0xED12, 0xF000), "CALL   0024,1");
    EXPECT_EQ(pairText(0xEF45, 0xF123), "GOTO   2468A");
    EXPECT_EQ(pairText(0xEE12, 0xF034), "LFSR  FSR1,234");
    EXPECT_EQ(pairText(0xEE20, 0xF005), "LFSR  FSR2,005");
    EXPECT_EQ(pairText(0xC123, 0xF456), "MOVFF  123,456");
    EXPECT_EQ(pairText(0xC020, 0xF07F), "MOVFF  20,7F");
    EXPECT_TRUE(startsTwoWordInstruction(0xC000));
    EXPECT_TRUE(startsTwoWordInstruction(0xEC00));
    EXPECT_TRUE(startsTwoWordInstruction(0xED00));
    EXPECT_TRUE(startsTwoWordInstruction(0xEE00));
    EXPECT_TRUE(startsTwoWordInstruction(0xEF00));
    EXPECT_FALSE(startsTwoWordInstruction(0xE800));
    EXPECT_FALSE(startsTwoWordInstruction(0xD000));
}

TEST(Pic18Disassembler, AFirstWordWithoutItsSecondWordStandsAlone) {
    // Followed by an ordinary instruction, or by nothing: the first word is not an instruction on
    // its own, and the next word is listed for itself.
    isa::Disassembly d = listed({{0xEC12, {}}, {0x0E05, {}}}, 0, plainListing());
    EXPECT_EQ(d.text, "???");
    EXPECT_EQ(d.words, 1);
    d = listed({{0xC123, {}}}, 0, plainListing());
    EXPECT_EQ(d.text, "???");
    EXPECT_EQ(d.words, 1);
}

TEST(Pic18Disassembler, DataWordsShowTheirBytes) {
    InsnEntry data;
    data.flags = isa::InsnFlag::DataWord;
    isa::Disassembly d = listed({{0x1234, data}}, 0, plainListing());
    EXPECT_EQ(d.text, "DATA 34,12");
    EXPECT_EQ(d.words, 1);
    // Data is data even when its value looks like the first word of a CALL.
    EXPECT_EQ(listed({{0xEC12, data}, {0xF000, {}}}, 0, plainListing()).text, "DATA 12,EC");
}

TEST(Pic18Disassembler, BranchTargetsAreByteAddresses) {
    EXPECT_EQ(formatBranchTarget(0x7FE, 0x100, 11), "01FE");
    EXPECT_EQ(formatBranchTarget(0x3FF, 0x100, 11), "0A00");
    EXPECT_EQ(formatBranchTarget(0x80, 0x1000, 8), "1F02");
    EXPECT_EQ(formatBranchTarget(0x001, 0xFFFF, 8), "20002");
}

class SymbolicListing : public ::testing::Test {
protected:
    SymbolicListing() {
        context.symbolic = true;
        context.accessBankSplit = 0x7F;
        context.scratchAddress = 0x10;
        context.scratchSize = 8;
        context.names = &names;
    }
    std::string symbolic(uint16_t word, InsnEntry e = {}) { return listed({{word, e}}, 0, context).text; }

    testing::FakeListingNames names;
    isa::ListingContext context;
};

TEST_F(SymbolicListing, SpecialFunctionRegistersByName) {
    EXPECT_EQ(symbolic(0x6E8A), "MOVWF  LATB");
    EXPECT_EQ(symbolic(0x8AD8), "BSF    STATUS.5");
    EXPECT_EQ(symbolic(0x6EB5), "MOVWF  VRCON ");  // the name keeps its trailing blank
    EXPECT_EQ(pairText(0xCFE9, 0xFFEF, context), "MOVFF  FSR0L,INDF0");
    // A register the table has no name for keeps its number instead of vanishing.
    EXPECT_EQ(symbolic(0x6ED4), "MOVWF  FD4");
}

TEST_F(SymbolicListing, LowerAccessBankRegistersOfSmallSplitsTakeTheNameWithTheSameLowBits) {
    context.accessBankSplit = 0x5F;
    EXPECT_EQ(symbolic(0x6E60), "MOVWF  BSR");  // 0xF60 shown as 0xFE0
    context.symbolic = false;
    EXPECT_EQ(symbolic(0x6E60), "MOVWF  F60");
}

TEST_F(SymbolicListing, VariablesScratchAndProcedures) {
    InsnEntry scratch;
    scratch.flags = isa::InsnFlag::ScratchOperand;
    EXPECT_EQ(symbolic(0x6E30, scratch), "MOVWF  @@30");
    EXPECT_EQ(symbolic(0x6F30, scratch), "MOVWF  @@x30");

    InsnEntry variable;
    variable.flags = isa::InsnFlag::IdentifierOperand;
    variable.referenceType = 17;
    variable.fileAddress = 0x121;
    EXPECT_EQ(symbolic(0x6F21, variable), "MOVWF  id17@121/8");
    variable.fileAddress = 0x25;
    EXPECT_EQ(symbolic(0x8625, variable), "BSF    id17@25/3");

    EXPECT_EQ(symbolic(0x6E12), "MOVWF  @12");   // inside the scratch area
    EXPECT_EQ(symbolic(0x6E08), "MOVWF  08");    // below it
    EXPECT_EQ(symbolic(0x6E40), "MOVWF  40");    // above it
    EXPECT_EQ(symbolic(0x8412), "BSF    12.2");  // a bit operand in the scratch area keeps its number
    EXPECT_EQ(symbolic(0x0E12), "MOVLW  12");    // a literal is no address

    InsnEntry call;
    call.flags = isa::InsnFlag::ProcedureOperand;
    call.referenceType = 4;
    EXPECT_EQ(listed({{0xEC12, call}, {0xF000, {}}}, 0, context).text, "CALL   proc4");
    InsnEntry jump;
    jump.flags = isa::InsnFlag::TargetReturns;
    EXPECT_EQ(listed({{0xEF12, jump}, {0xF000, {}}}, 0, context).text, "GOTO   0024 (RETURN)");
}

// Every register name of the listing is the name gputils gives that address on the 18F452 or,
// for registers the 18F452 lacks, on the 18F8720.
TEST(Pic18Disassembler, RegisterNamesAreThoseOfThePartHeaders) {
    auto p18f452 = testing::headerNames("p18f452");
    auto p18f8720 = testing::headerNames("p18f8720");
    // Older names the listing keeps: gputils' headers call these SSPCON1 and CVRCON.
    const std::map<std::string, std::string> olderNames{{"SSPCON", "SSPCON1"}, {"VRCON", "CVRCON"}};
    int named = 0;
    for (uint16_t address = 0xF80; address <= 0xFFF; ++address) {
        std::string name(sfrName(address));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) continue;
        ++named;
        std::string headerName = olderNames.count(name) ? olderNames.at(name) : name;
        bool found = p18f452[address].count(headerName) || p18f8720[address].count(headerName);
        EXPECT_TRUE(found) << name << " at " << std::hex << address;
    }
    EXPECT_EQ(named, 118);
    EXPECT_EQ(sfrName(0xF7F), "");
}

}  // namespace
}  // namespace zul::pic18
