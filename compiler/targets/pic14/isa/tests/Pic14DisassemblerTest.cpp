// The 14-bit listing disassembler: the text of each instruction group, names in the "List/Sym"
// form, and the register names against gputils' part headers.
#include "pic14/isa/Pic14Disassembler.h"

#include "IsaChecks.h"
#include "ListingFakes.h"

#include <gtest/gtest.h>

namespace zul::pic14 {
namespace {

using isa::InsnEntry;

std::string text(uint16_t word, const InsnEntry& entry = {}, const isa::ListingContext& context = {}) {
    return DisassembleCodeWord(word, entry, context);
}

// clang-format off
TEST(Pic14Disassembler, WordTexts) {
    struct Case {
        uint16_t word;
        const char* text;
    } cases[] = {
        {0x1D03, "BTFSS  03.2"},  {0x1283, "BCF    03.5"},  {0x1683, "BSF    03.5"},  {0x1BFF, "BTFSC  7F.7"},
        {0x0066, "TRIS   6"},     {0x0065, "TRIS   5"},     {0x0061, "???"},          {0x0060, "???"},
        {0x0020, "???"},          {0x0000, "NOP"},          {0x0008, "RETURN"},       {0x0009, "RETFIE"},
        {0x0062, "OPTION"},       {0x0063, "SLEEP"},        {0x0064, "CLRWDT"},       {0x0001, "???"},
        {0x0103, "CLRW"},         {0x0100, "CLRW"},         {0x017F, "CLRW"},         {0x0185, "CLRF   05"},
        {0x00A5, "MOVWF  25"},    {0x0285, "SUBWF  05,F"},  {0x0B20, "DECFSZ 20,W"},  {0x03A0, "DECF   20,F"},
        {0x07FF, "ADDWF  7F,F"},  {0x0F00, "INCFSZ 00,W"},  {0x0DC5, "RLF    45,F"},  {0x0C45, "RRF    45,W"},
        {0x2A34, "GOTO   234"},   {0x27FF, "CALL   7FF"},   {0x2000, "CALL   000"},
        {0x3012, "MOVLW  12"},    {0x3412, "RETLW  12"},    {0x3812, "IORLW  12"},    {0x3912, "ANDLW  12"},
        {0x3A12, "XORLW  12"},    {0x3C12, "SUBLW  12"},    {0x3E12, "ADDLW  12"},
        // literal words with free bits set, which the encoder never writes, and wider words
        {0x3112, "???"},          {0x3512, "???"},          {0x3B00, "???"},          {0x3F12, "???"},
        {0x4000, "???"},          {0xFFFF, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.word), c.text) << std::hex << c.word;
}
// clang-format on

TEST(Pic14Disassembler, DataWordsShowTheirBytes) {
    InsnEntry data;
    data.flags = isa::InsnFlag::DataWord;
    EXPECT_EQ(text(0x3412, data), "DATA 12,34");
    EXPECT_EQ(text(0x0066, data), "DATA 66,00");  // data is data even when it looks like TRIS
}

// General RAM at 0x20..0x7F of each bank, except 0x50..0x5F of bank 0, which the part lacks.
class FakeDataMemory : public isa::DataMemoryMap {
public:
    bool isGeneralRamByte(uint16_t address) const override {
        return (address & 0x7F) >= 0x20 && !(address >= 0x50 && address <= 0x5F);
    }
};

class Pic14SymbolicListing : public ::testing::Test {
protected:
    std::string symbolic(uint16_t word, uint16_t fileAddress = 0, uint16_t flags = 0, uint16_t reference = 0) {
        return DisassembleCodeWord(word, testing::listedEntry(fileAddress, flags, reference), listing.context);
    }

    FakeDataMemory ram;
    testing::SymbolicListing listing{&ram, 0x20, 8};
};

TEST_F(Pic14SymbolicListing, RegistersByNameInTheBankOfTheEntry) {
    listing.context.partName = "PIC16F877A";
    EXPECT_EQ(symbolic(0x0083, 0x03), "MOVWF  STATUS");
    EXPECT_EQ(symbolic(0x0083, 0x83), "MOVWF  STATUS");  // every bank mirrors it
    EXPECT_EQ(symbolic(0x1683, 0x03), "BSF    STATUS.5");
    EXPECT_EQ(symbolic(0x0086, 0x06), "MOVWF  PORTB");
    EXPECT_EQ(symbolic(0x0086, 0x86), "MOVWF  TRISB");
    EXPECT_EQ(symbolic(0x0081, 0x81), "MOVWF  OPTION");
    EXPECT_EQ(symbolic(0x081F, 0x1F), "MOVF   ADCON0,W");
    EXPECT_EQ(symbolic(0x080C, 0x10C), "MOVF   EEDATA,W");
    // A register the part does not name in that bank keeps its number instead of vanishing or taking
    // the name of another register.
    EXPECT_EQ(symbolic(0x0087, 0x107), "MOVWF  07");
    // Another part, its own names.
    listing.context.partName = "16F628A";
    EXPECT_EQ(symbolic(0x081F, 0x1F), "MOVF   CMCON,W");
    EXPECT_EQ(symbolic(0x080D, 0x0D), "MOVF   0D,W");
    EXPECT_EQ(symbolic(0x009A, 0x9A), "MOVWF  EEDATA");
    // No part: only the registers of the core.
    listing.context.partName.clear();
    EXPECT_EQ(symbolic(0x0083, 0x03), "MOVWF  STATUS");
    EXPECT_EQ(symbolic(0x0086, 0x06), "MOVWF  06");
    EXPECT_EQ(symbolic(0x00D0, 0x50), "MOVWF  50");
}

TEST_F(Pic14SymbolicListing, GeneralRamShowsVariablesScratchAndProcedures) {
    namespace Flag = isa::InsnFlag;
    EXPECT_EQ(symbolic(0x00A2, 0x22), "MOVWF  @22");  // inside the scratch area
    EXPECT_EQ(symbolic(0x00A8, 0x28), "MOVWF  28");   // above it
    EXPECT_EQ(symbolic(0x00A2, 0xA2), "MOVWF  22");   // the same field in bank 1 is no scratch byte
    EXPECT_EQ(symbolic(0x00B0, 0x30, Flag::ScratchOperand), "MOVWF  @@30");
    EXPECT_EQ(symbolic(0x00A1, 0xA1, Flag::IdentifierOperand, 17), "MOVWF  id17@a1/8");
    EXPECT_EQ(symbolic(0x15A1, 0xA1, Flag::IdentifierOperand, 17), "BSF    id17@a1/3");
    EXPECT_EQ(symbolic(0x3012, 0, Flag::ProcedureOperand, 4), "MOVLW  proc4");  // a label's address byte
    EXPECT_EQ(symbolic(0x3003), "MOVLW  03");                                   // a literal is no register
    EXPECT_EQ(symbolic(0x2012, 0, Flag::ProcedureOperand, 4), "CALL   proc4");
    EXPECT_EQ(symbolic(0x2A34, 0, Flag::TargetReturns), "GOTO   234 (RETURN)");
    listing.context.symbolic = false;
    EXPECT_EQ(symbolic(0x2012, 0, Flag::ProcedureOperand, 4), "CALL   012");
    EXPECT_EQ(symbolic(0x0083, 0x03), "MOVWF  03");
}

TEST_F(Pic14SymbolicListing, WithoutThePartsDataMemoryEveryAddressIsGeneralRam) {
    listing.context.dataMemory = nullptr;
    EXPECT_EQ(symbolic(0x0083, 0x03), "MOVWF  03");
    EXPECT_EQ(symbolic(0x00A2, 0x22), "MOVWF  @22");
}

}  // namespace
}  // namespace zul::pic14
