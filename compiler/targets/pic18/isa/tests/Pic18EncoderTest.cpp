// The PIC18 encoder: operand shaping by instruction group, two-word instructions as pairs, and
// the words gpasm assembles for the same instructions.
#include "pic18/isa/Pic18Encoder.h"
#include "pic18/isa/Pic18InstructionSet.h"
#include "pic18/isa/Pic18Table.h"

#include "isa/ProgramWords.h"
#include "Gputils.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::pic18 {
namespace {

using isa::InsnEntry;

// The last address of the low access range, itself included: 0x07F is reached with a = 0, while
// 0x080 is banked. The same number places the upper range, because addresses in bank 15 whose low
// byte lies above it (0xF80 to 0xFFF) also take a = 0.
constexpr uint16_t kSplit = 0x7F;

InsnEntry entry(uint8_t code, uint16_t operand, uint16_t flags = 0) {
    InsnEntry e;
    e.code = code;
    e.operand = operand;
    e.flags = flags;
    return e;
}

InsnEntry secondWord(uint16_t operand) { return entry(Code::SecondWord, operand); }

// Passes null for the following slot, so it suits entries that stand alone. The count check is not
// fatal: after a wrong length the first word is still returned and compared, and the caller's
// message names the case.
uint16_t oneWord(const InsnEntry& e, uint32_t address = 0) {
    isa::CodeWords words = encodeInstruction(e, nullptr, address, kSplit);
    EXPECT_EQ(words.count, 1);
    return words.word[0];
}

TEST(Pic18Encoder, FileOperandsChooseAccessBankOrBankSelect) {
    struct Case {
        uint16_t address, field;
    } cases[] = {
        {0x000, 0x000}, {0x07F, 0x07F},                                  // general access RAM: a = 0
        {0x080, 0x180}, {0x123, 0x123}, {0x5FF, 0x1FF}, {0xF7F, 0x17F},  // banked: a = 1
        {0xF80, 0x080}, {0xFE8, 0x0E8}, {0xFFF, 0x0FF},                  // special function registers: a = 0
    };
    // The field is nine bits: the low eight are the address within a bank and bit 8 is the a bit.
    // The bank number is dropped, so 0x5FF gives 0x1FF just as 0x1FF would; choosing the bank is
    // left to a separate MOVLB.
    for (const Case& c : cases) EXPECT_EQ(fileOperandField(c.address, kSplit), c.field) << std::hex << c.address;
    // A part whose access bank ends at 0x5F.
    EXPECT_EQ(fileOperandField(0x060, 0x5F), 0x160);
    // The split moves both ranges at once: 0xF60 is banked when the split is 0x7F but in the
    // access bank here, because 0x60 is above 0x5F.
    EXPECT_EQ(fileOperandField(0xF60, 0x5F), 0x060);
}

TEST(Pic18Encoder, OneWordInstructions) {
    // Addresses and branch targets count words, not bytes. Bit operands are the data address times
    // 8 plus the bit number, so BSF LATB,3 is 0xF8A * 8 + 3 and becomes 0x8000 | 3 << 9 | 0x8A =
    // 0x868A.
    struct Case {
        uint8_t code;
        uint16_t operand;
        uint32_t address;
        uint16_t word;
        const char* what;
    } cases[] = {
        {29, 0x07F, 0, 0x6E7F, "MOVWF 0x7F, access"},
        {29, 0x080, 0, 0x6F80, "MOVWF 0x80, banked"},
        {29, 0xF80, 0, 0x6E80, "MOVWF PORTA"},
        {29, 0xF7F, 0, 0x6F7F, "MOVWF 0xF7F, banked"},
        {0, 0x020, 0, 0x2620, "ADDWF 0x20,F"},
        {1, 0x120, 0, 0x2520, "ADDWF 0x120,W"},
        {12, 0x030, 0, 0x0630, "DECF 0x30,F"},
        {30, 0x1A5, 0, 0x03A5, "MULWF banked"},
        {54, 0xF8A * 8 + 3, 0, 0x868A, "BSF LATB,3"},
        {53, 0x123 * 8 + 7, 0, 0x9F23, "BCF 0x123,7"},
        {57, 0x010 * 8 + 0, 0, 0x7010, "BTG 0x10,0"},
        {76, 0x1AB, 0, 0x0EAB, "MOVLW keeps the low byte"},
        {83, 0x05, 0, 0x0C05, "RETLW 5"},
        {67, 0x0FF, 0x100, 0xD7FE, "BRA from 0x100 to 0x0FF"},
        {67, 0x101 + 0x3FF, 0x100, 0xD3FF, "BRA 1023 words ahead"},
        {68, 0x000, 0x001, 0xDFFE, "RCALL back to 0"},
        {69, 0x012, 0x010, 0xE001, "BZ from 0x10 to 0x12"},
        {65, 0x00F, 0x010, 0xE1FE, "BNZ back by one"},
        {75, 5, 0, 0x0105, "MOVLB 5"},
        {75, 255, 0, 0x0100, "MOVLB 255 (no bank) selects bank 0"},
        {80, 0x1234, 0, 0x00FF, "RESET ignores its operand"},
        {100, 0x1234, 0, 0x6AE8, "CLRW ignores its operand"},
        {84, 0x77, 0, 0x0012, "RETURN ignores its operand"},
        {85, 0, 0, 0x0013, "RETURN FAST"},
        {82, 0, 0, 0x0011, "RETFIE FAST"},
        {109, 9, 0, 0x00E0, "TRAP"},
        {32, 0x55, 0, 0x0000, "NOP ignores its operand"},
        {89, 0x55, 0, 0x0009, "TBLRD*+"},
        {111, 0, 0, 0xFFFF, "filler word"},
        {113, 0, 0, 0x0000, "empty slot"},
        {104, 0x456, 0, 0xF456, "a second word on its own"},
    };
    // Relative branches measure from the word after the branch. BRA at 0x100 to 0x0FF is 0x0FF -
    // 0x101 = -2, which is 0x7FE in eleven bits and gives 0xD7FE; BNZ keeps eight bits, so the
    // same distance gives 0xE1FE.
    for (const Case& c : cases) EXPECT_EQ(oneWord(entry(c.code, c.operand), c.address), c.word) << c.what;
}

TEST(Pic18Encoder, MovlbKeepsTheBankNumberInsideTheBankSelectRegister) {
    // A bank number wider than the four BSR bits must not reach the opcode bits next to them.
    EXPECT_EQ(oneWord(entry(75, 15)), 0x010F);
    // 16 has none of the low four bits set, so it wraps to bank 0 and bit 4 does not leak into the
    // word.
    EXPECT_EQ(oneWord(entry(75, 16)), 0x0100);
    // 0x1F keeps its low four bits and selects bank 15, whereas 255, which has the same low bits,
    // selects bank 0 in the table above. The "no bank" value therefore has to be told apart before
    // the number is masked.
    EXPECT_EQ(oneWord(entry(75, 0x1F)), 0x010F);
    EXPECT_EQ(oneWord(entry(75, 0xFE)), 0x010E);
}

TEST(Pic18Encoder, RawWordsComeOutAsTheirOperand) {
    EXPECT_EQ(oneWord(entry(Code::DataWord, 0x1234)), 0x1234);
    // The flag outranks the code: code 76 would otherwise give MOVLW with the low byte, 0x0EEF.
    EXPECT_EQ(oneWord(entry(76, 0xBEEF, isa::InsnFlag::RawWord)), 0xBEEF);
    // Even in the second slot of a two-word instruction.
    InsnEntry data = entry(Code::DataWord, 0xABCD);
    // The target 0x0120 would normally put 0xF001 in the second word. The data entry replaces that
    // word whole, so the upper target bits are not merged into it, yet the pair still counts as
    // two words.
    isa::CodeWords goTo = encodeInstruction(entry(73, 0x0120), &data, 0, kSplit);
    EXPECT_EQ(goTo.count, 2);
    EXPECT_EQ(goTo.word[0], 0xEF20);
    EXPECT_EQ(goTo.word[1], 0xABCD);
    InsnEntry raw = entry(104, 0x2222, isa::InsnFlag::RawWord);
    // Without the flag, code 104 would contribute only its low twelve bits and the second word
    // would be 0xF222.
    EXPECT_EQ(encodeInstruction(entry(28, 0x001), &raw, 0, kSplit).word[1], 0x2222);
}

TEST(Pic18Encoder, TwoWordInstructionsAreEncodedAsPairs) {
    // For GOTO and CALL the second slot's operand holds the target bits above the first 16.
    // Operands 0x2345 and 1 make word 0x12345, whose low eight bits go into the first word
    // (0xEF45) and whose next twelve go into the second (0xF123).
    struct Case {
        uint8_t code;
        uint16_t operand, secondOperand;
        uint16_t first, second;
        const char* what;
    } cases[] = {
        {73, 0x2345, 1, 0xEF45, 0xF123, "GOTO word 0x12345"},
        {70, 0x0012, 0, 0xEC12, 0xF000, "CALL word 0x12"},
        {105, 0x0012, 0, 0xED12, 0xF000, "CALL FAST word 0x12"},
        {70, 0xFFFF, 0xF, 0xECFF, 0xFFFF, "CALL the last word of the 21-bit space"},
        {106, 0x0400, 0, 0xEF00, 0xF004, "GOTO label form"},
        {28, 0x123, 0x456, 0xC123, 0xF456, "MOVFF 0x123 to 0x456"},
        {28, 0xF8A, 0x020, 0xCF8A, 0xF020, "MOVFF LATB to 0x20"},
        {103, 0x1234, 0x999, 0xEE12, 0xF034, "LFSR 1, 0x234 (its second slot's operand is not used)"},
        {103, 0x2FFF, 0, 0xEE2F, 0xF0FF, "LFSR 2, 0xFFF"},
    };
    for (const Case& c : cases) {
        InsnEntry second = secondWord(c.secondOperand);
        // The address 0x40 must leave no trace in the result, since these instructions hold
        // absolute addresses. MOVFF also carries full 12-bit data addresses, so the access split
        // plays no part in it.
        isa::CodeWords words = encodeInstruction(entry(c.code, c.operand), &second, 0x40, kSplit);
        EXPECT_EQ(words.count, 2) << c.what;
        EXPECT_EQ(words.word[0], c.first) << c.what;
        EXPECT_EQ(words.word[1], c.second) << c.what;
    }
}

TEST(Pic18Encoder, NothingCarriesOverFromOneInstructionToTheNext) {
    // After a GOTO at 0x10 the entry at 0x11 encoded on its own is just that entry: no second word
    // is left waiting for it.
    InsnEntry second = secondWord(0);
    // The returned words are dropped on purpose; the call is made only for any state it might
    // leave behind.
    encodeInstruction(entry(73, 0x2345), &second, 0x10, kSplit);
    EXPECT_EQ(oneWord(entry(76, 0x42), 0x11), 0x0E42);
    EXPECT_EQ(oneWord(entry(104, 0x001), 0x11), 0xF001);
}

TEST(Pic18Encoder, ProgramWordsPairEachTwoWordInstructionWithTheNextSlot) {
    Pic18InstructionSet pic18;
    std::vector<InsnEntry> program = {
        entry(76, 0x05),    // 0: MOVLW 5
        entry(73, 0x0005),  // 1: GOTO 5
        secondWord(0),      // 2
        entry(28, 0x020),   // 3: MOVFF 0x20 to 0x21
        secondWord(0x021),  // 4
        entry(67, 0x0000),  // 5: BRA 0
        entry(70, 0x0000),  // 6: CALL in the last slot: no room for its second word
    };
    std::vector<uint16_t> words = isa::encodeProgramWords(pic18, program, 0, isa::EncodeContext{kSplit});
    // One word comes out per slot, even for the CALL that has no partner. Slot numbers serve as
    // word addresses: the BRA in slot 5 goes to 0, a distance of 0 - 6 = -6, hence 0xD7FA.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x0E05, 0xEF05, 0xF000, 0xC020, 0xF021, 0xD7FA, 0xEC00}));
}

// The same instructions assembled by gpasm and encoded by us, word for word.
TEST(Pic18Encoder, AgreesWithGpasm) {
    // A line needs as many entries as the words gpasm emits for it, or every later line is
    // compared at the wrong address.
    struct Line {
        const char* source;
        std::vector<InsnEntry> entries;
    };
    // gpasm takes byte addresses for code and the entries take word addresses, hence the halving.
    // A file operand with a = 0 and f above 0x7F is given as a bank 15 address (0x8A becomes
    // 0xF8A); with a = 1 any banked address with that low byte serves. New lines shift the
    // relative branches, which must stay in range.
    const std::vector<Line> lines = {
        {"movff 0x123, 0x456", {entry(28, 0x123), secondWord(0x456)}},
        {"movff 0xF8A, 0x020", {entry(28, 0xF8A), secondWord(0x020)}},
        {"call 0x1234, 0", {entry(70, 0x1234 / 2), secondWord(0)}},
        {"call 0x2468, 1", {entry(105, 0x2468 / 2), secondWord(0)}},
        {"goto 0x7FFE", {entry(73, 0x7FFE / 2), secondWord(0)}},
        {"lfsr 2, 0xABC", {entry(103, 0x2ABC), secondWord(0)}},
        {"lfsr 0, 0x100", {entry(103, 0x0100), secondWord(0)}},
        {"bra 0x0000", {entry(67, 0)}},
        {"rcall 0x0100", {entry(68, 0x80)}},
        {"bnz 0x0010", {entry(65, 0x08)}},
        {"bnov 0x0040", {entry(64, 0x20)}},
        {"movlb 0x0F", {entry(75, 0x0F)}},
        {"btg 0x8A, 7, 0", {entry(57, 0xF8A * 8 + 7)}},
        {"bcf 0x23, 0, 1", {entry(53, 0x123 * 8)}},
        {"btfss 0x7F, 3, 0", {entry(56, 0x07F * 8 + 3)}},
        {"addwf 0x7F, 1, 0", {entry(0, 0x07F)}},
        {"addwf 0x80, 0, 0", {entry(1, 0xF80)}},
        {"movwf 0x80, 1", {entry(29, 0x180)}},
        {"setf 0xE8, 0", {entry(41, 0xFE8)}},
        {"subwfb 0x10, 0, 1", {entry(47, 0x510)}},
        {"retfie 1", {entry(82, 0)}},
        {"return 0", {entry(84, 0)}},
        {"tblrd*+", {entry(89, 0)}},
        {"tblwt+*", {entry(95, 0)}},
        {"clrf 0xE8, 0", {entry(100, 0)}},
        {"mulwf 0x20, 0", {entry(30, 0x20)}},
        {"decf 0x30, 1, 0", {entry(12, 0x30)}},
        {"movlw 0xAB", {entry(76, 0xAB)}},
        {"reset", {entry(80, 0x55)}},
        {"dw 0x1234", {entry(Code::DataWord, 0x1234)}},
    };
    // Starting at address 0 makes gpasm's word addresses equal to the slot numbers used below.
    std::string source = "        processor 18f452\n        org 0\n";
    std::vector<InsnEntry> program;
    for (const Line& line : lines) {
        // The leading blanks matter: gpasm reads a word in the first column as a label.
        source += std::string("        ") + line.source + "\n";
        program.insert(program.end(), line.entries.begin(), line.entries.end());
    }
    source += "        end\n";

    testing::ScratchFolder folder;
    testing::HexImage image = testing::readHex(testing::assembleWithGpasm(source, "p18f452", folder.path()));
    Pic18InstructionSet pic18;
    std::vector<uint16_t> ours = isa::encodeProgramWords(pic18, program, 0, isa::EncodeContext{kSplit});
    // Fatal, because the loop below indexes the result by slot.
    ASSERT_EQ(ours.size(), program.size());
    size_t slot = 0;
    for (const Line& line : lines) {
        // The slot number runs on across lines while k restarts, so a failure can name both the
        // word of the instruction and its place in the image.
        for (size_t k = 0; k < line.entries.size(); ++k, ++slot)
            EXPECT_EQ(ours[slot], testing::wordAt(image, static_cast<uint32_t>(slot)))
                << line.source << " word " << k << " at word address " << slot;
    }
}

}  // namespace
}  // namespace zul::pic18
