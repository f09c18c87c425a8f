// The 12-bit listing disassembler: the text of each instruction group, names in the "List/Sym"
// form (whole, never cut), TRIS operands, and each part's own register names.
#include "pic12/isa/Pic12Disassembler.h"

#include "IsaChecks.h"
#include "ListingFakes.h"

#include <gtest/gtest.h>

namespace zul::pic12 {
namespace {

using isa::InsnEntry;

std::string text(uint16_t word, const InsnEntry& entry = {}, const isa::ListingContext& context = {}) {
    return DisassembleCodeWord(word, entry, context);
}

TEST(Pic12Disassembler, WordTexts) {
    struct Case {
        uint16_t word;
        const char* text;
    } cases[] = {
        {0x5A3, "BSF    03.5"}, {0x743, "BTFSS  03.2"}, {0x4FF, "BCF    1F.7"}, {0x6A4, "BTFSC  04.5"},
        {0xBFF, "GOTO   1FF"},  {0xA00, "GOTO   000"},  {0xB00, "GOTO   100"},  {0x9F0, "CALL   0F0"},
        {0x006, "TRIS   6"},    {0x005, "TRIS   5"},    {0x001, "???"},         {0x008, "???"},
        {0x040, "CLRW"},        {0x041, "???"},         {0x000, "NOP"},         {0x002, "OPTION"},
        {0x003, "SLEEP"},       {0x004, "CLRWDT"},      {0x025, "MOVWF  05"},   {0x07F, "CLRF   1F"},
        {0x2A5, "INCF   05,F"}, {0x2FF, "DECFSZ 1F,F"}, {0x0DF, "DECF   1F,W"}, {0x1C0, "ADDWF  00,W"},
        {0x3E7, "INCFSZ 07,F"}, {0x080, "SUBWF  00,W"}, {0x800, "RETLW  00"},   {0xCAB, "MOVLW  AB"},
        {0xD12, "IORLW  12"},   {0xE12, "ANDLW  12"},   {0xF12, "XORLW  12"},   {0x1000, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.word), c.text) << std::hex << c.word;
}

TEST(Pic12Disassembler, DataWordsShowTheirBytes) {
    InsnEntry data;
    data.flags = isa::InsnFlag::DataWord;
    EXPECT_EQ(text(0xA05, data), "DATA 05,0A");
}

TEST(Pic12Disassembler, TrisOperandLetterIsTheDigitOfTheLowFourBits) {
    EXPECT_EQ(TrisOperandLetter(5), '5');
    EXPECT_EQ(TrisOperandLetter(7), '7');
    EXPECT_EQ(TrisOperandLetter(0x1C), 'C');
}

// General RAM from 0x0A of each 32-byte bank: 0x08 and 0x09 are registers the name table lacks.
class FakeDataMemory : public isa::DataMemoryMap {
public:
    bool isGeneralRamByte(uint16_t address) const override { return (address & 0x1F) >= 0x0A; }
};

class Pic12SymbolicListing : public ::testing::Test {
protected:
    std::string symbolic(uint16_t word, uint16_t fileAddress = 0, uint16_t flags = 0, uint16_t reference = 0) {
        return DisassembleCodeWord(word, testing::listedEntry(fileAddress, flags, reference), listing.context);
    }

    FakeDataMemory ram;
    testing::SymbolicListing listing{&ram, 0x10, 4};
};

TEST_F(Pic12SymbolicListing, RegisterNamesAreThePartsOwnAndShownWhole) {
    listing.context.partName = "PIC16F57";
    EXPECT_EQ(symbolic(0x2A5, 0x05), "INCF   PORTA,F");
    EXPECT_EQ(symbolic(0x023, 0x03), "MOVWF  STATUS");
    EXPECT_EQ(symbolic(0x5A3, 0x03), "BSF    STATUS.5");
    EXPECT_EQ(symbolic(0x224, 0x24), "MOVF   FSR,F");  // the registers below 0x10 are in every bank
    EXPECT_EQ(symbolic(0x027, 0x67), "MOVWF  PORTC");
    EXPECT_EQ(symbolic(0x028, 0x08), "MOVWF  08");  // a register without a name keeps its number
    // Another part, its own names: the 12F509's 0x05 and 0x06 are OSCCAL and GPIO, and it has no 0x07.
    listing.context.partName = "12F509";
    EXPECT_EQ(symbolic(0x2A5, 0x05), "INCF   OSCCAL,F");
    EXPECT_EQ(symbolic(0x026, 0x26), "MOVWF  GPIO");
    EXPECT_EQ(symbolic(0x027, 0x07), "MOVWF  07");
    // The 16F526's bank 1 has registers of its own at 0x21, 0x25 and 0x26 and bank 0's beside them.
    listing.context.partName = "PIC16F526";
    EXPECT_EQ(symbolic(0x021, 0x01), "MOVWF  TMR0");
    EXPECT_EQ(symbolic(0x021, 0x21), "MOVWF  EECON");
    EXPECT_EQ(symbolic(0x025, 0x25), "MOVWF  EEDATA");
    EXPECT_EQ(symbolic(0x027, 0x27), "MOVWF  PORTC");
    // No part: only the registers every 12-bit part has in every bank.
    listing.context.partName.clear();
    EXPECT_EQ(symbolic(0x023, 0x23), "MOVWF  STATUS");
    EXPECT_EQ(symbolic(0x021, 0x01), "MOVWF  01");
    EXPECT_EQ(symbolic(0x025, 0x05), "MOVWF  05");
    listing.context.partName = "PIC16F57";
    listing.context.symbolic = false;
    EXPECT_EQ(symbolic(0x2A5, 0x05), "INCF   05,F");
}

TEST_F(Pic12SymbolicListing, GeneralRamShowsVariablesScratchAndProcedures) {
    namespace Flag = isa::InsnFlag;
    EXPECT_EQ(symbolic(0x031, 0x11), "MOVWF  @11");  // inside the scratch area
    EXPECT_EQ(symbolic(0x031, 0x31), "MOVWF  11");   // the same field in bank 1
    EXPECT_EQ(symbolic(0x02C, 0x0C), "MOVWF  0C");   // below the scratch area
    EXPECT_EQ(symbolic(0x03A, 0x1A, Flag::ScratchOperand), "MOVWF  @@1A");
    EXPECT_EQ(symbolic(0x03A, 0x3A, Flag::IdentifierOperand, 9), "MOVWF  id9@3a/8");
    EXPECT_EQ(symbolic(0x67A, 0x3A, Flag::IdentifierOperand, 9), "BTFSC  id9@3a/3");
    EXPECT_EQ(symbolic(0xC12, 0, Flag::ProcedureOperand, 2), "MOVLW  proc2");
    EXPECT_EQ(symbolic(0x912, 0, Flag::ProcedureOperand, 2), "CALL   proc2");
    EXPECT_EQ(symbolic(0xA40, 0, Flag::TargetReturns), "GOTO   040 (RETURN)");
}

}  // namespace
}  // namespace zul::pic12
