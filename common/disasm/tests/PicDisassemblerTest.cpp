// The debugger's instruction texts of both cores: the documented examples exactly, and the edge cases.
#include "PicDisassembler.h"

#include <gtest/gtest.h>

namespace zul::debugger {
namespace {

// One call of DisassembleWord and the exact text it must return. The form of long targets has no
// field, so each row runs with the default, LongTarget::Full.
struct Case {
    char core;
    int32_t address;
    uint16_t word;
    // {} means that no second word is given, which differs from a second word of zero: a CALL row
    // with {} would have to expect an empty text.
    std::optional<uint16_t> following;
    const char* text;
};

// Texts are compared character by character, so padding counts: PIC18 "NOP   " keeps its trailing
// blanks while the 14-bit "NOP" has none. In PIC18 file operands an x marks a set bit 8, and with
// that bit clear addresses from 80 up are shown as F80 to FFF; the pair 0x6A7F and 0x6A80 pins
// that border. For a bit instruction, 0x8A8B has 101 in bits 11-9, hence "F8B.5". Relative
// branches count in words from the next one: 0xE0FF at 0x10 gives (0x10 + 1 - 1) * 2 = 0x20.
const Case kCases[] = {
    // 14-bit core: every operand from column 8
    {'M', 0, 0x0786, {}, "ADDWF  06,F"},
    {'M', 0, 0x0B06, {}, "DECFSZ 06,W"},
    {'M', 0, 0x1683, {}, "BSF    03.5"},
    {'M', 0, 0x2805, {}, "GOTO   005"},
    {'M', 0, 0x3012, {}, "MOVLW  12"},
    {'M', 0, 0x2FFF, {}, "GOTO   7FF"},
    {'M', 0, 0x2123, {}, "CALL   123"},
    {'M', 0, 0x0183, {}, "CLRF   03"},
    {'M', 0, 0x0103, {}, "CLRW"},
    {'M', 0, 0x0085, {}, "MOVWF  05"},
    {'M', 0, 0x0065, {}, "TRIS   5"},
    {'M', 0, 0x0067, {}, "TRIS   7"},
    {'M', 0, 0x0064, {}, "CLRWDT"},
    {'M', 0, 0x0062, {}, "OPTION"},
    {'M', 0, 0x0063, {}, "SLEEP"},
    {'M', 0, 0x0009, {}, "RETFIE"},
    {'M', 0, 0x0008, {}, "RETURN"},
    {'M', 0, 0x0000, {}, "NOP"},
    {'M', 0, 0x0020, {}, "NOP"},
    {'M', 0, 0x0061, {}, "???"},
    {'M', 0, 0x0068, {}, "???"},
    {'M', 0, 0x1F7F, {}, "BTFSS  7F.6"},
    {'M', 0, 0x0E85, {}, "SWAPF  05,F"},
    {'M', 0, 0x0303, {}, "DECF   03,W"},
    {'M', 0, 0x3412, {}, "RETLW  12"},
    {'M', 0, 0x3712, {}, "RETLW  12"},
    {'M', 0, 0x3D12, {}, "SUBLW  12"},
    {'M', 0, 0x3B12, {}, "???"},
    {'M', 0, 0x4000, {}, ""},
    {'M', 0, 0xFFFF, {}, ""},
    // PIC18 core
    {'H', 0, 0x0E05, {}, "MOVLW  05"},
    {'H', 0, 0x6E81, {}, "MOVWF  F81"},
    {'H', 0, 0x2725, {}, "ADDWF  x25,F"},
    {'H', 0, 0x8A8B, {}, "BSF    F8B.5"},
    {'H', 0x10, 0xE0FF, {}, "BZ    0020"},
    {'H', 0x10, 0xD7FF, {}, "BRA    0020"},
    {'H', 0x1000, 0xDC00, {}, "RCALL  1802"},  // the 11-bit offset's sign: -0x400
    {'H', 0, 0xEC34, 0xF012, "CALL   2468"},
    {'H', 0, 0xED34, 0xF012, "CALL   2468,1"},
    {'H', 0, 0xEE12, 0xF034, "LFSR  FSR1,234"},
    {'H', 0, 0xC025, 0xFFE8, "MOVFF  25,FE8"},
    {'H', 0, 0xC0FF, 0xF100, "MOVFF  FF,100"},
    {'H', 0, 0xEFFF, 0xF0FF, "GOTO   1FFFE"},
    {'H', 0, 0xEF00, 0xF080, "GOTO   10000"},
    {'H', 0, 0xEFFF, 0xF07F, "GOTO   FFFE"},
    {'H', 0, 0x6A7F, {}, "CLRF   7F"},
    {'H', 0, 0x6A80, {}, "CLRF   F80"},
    {'H', 0, 0x0012, {}, "RETURN 0"},
    {'H', 0, 0x0011, {}, "RETFIE 1"},
    {'H', 0, 0x0014, {}, "???"},
    {'H', 0, 0x010F, {}, "MOVLB  F"},
    {'H', 0, 0x0225, {}, "MULWF  25"},
    {'H', 0, 0x0725, {}, "DECF   x25,F"},
    {'H', 0, 0x0020, {}, "???"},
    {'H', 0, 0x0000, {}, "NOP   "},
    {'H', 0, 0x0009, {}, "TBLRD*+"},
    {'H', 0, 0x000F, {}, "TBLWT+*"},
    {'H', 0, 0x00FF, {}, "RESET"},
    {'H', 0, 0x00E0, {}, "TRAP"},
    {'H', 0, 0x0001, {}, ""},
    {'H', 0, 0x0002, {}, ""},
    {'H', 0, 0x7F25, {}, "BTG    x25.7"},
    {'H', 0, 0x7E25, {}, "BTG    25.7"},
    {'H', 0, 0xB025, {}, "BTFSC  25.0"},
    {'H', 0, 0x5C25, {}, "SUBWF  25,W"},
    {'H', 0, 0x0A12, {}, "XORLW  12"},
    {'H', 0, 0xE812, {}, "???"},
    {'H', 0, 0xF123, {}, "???"},
    {'H', 0, 0xFFFF, {}, "NOP(FFFF)"},
    {'Q', 0, 0x0000, {}, ""},
    {'m', 0, 0x0000, {}, ""},
};

TEST(PicDisassemblerTest, TextsOfBothCores) {
    // A mismatch does not end the loop, so one run reports each failing row by its core letter and
    // its word in hex.
    for (const Case& c : kCases)
        EXPECT_EQ(DisassembleWord(c.core, c.address, c.word, c.following), c.text)
            << c.core << " " << std::hex << c.word;
}

// The branch offset is a signed byte, so 0xFD is -3, and the byte target is worked out in 32 bits.
// A target of -4 therefore takes eight digits instead of the usual four.
TEST(PicDisassemblerTest, BranchBeforeAddressZeroPrintsTheTwosComplement) {
    EXPECT_EQ(DisassembleWord('H', 0, 0xE0FD), "BZ    FFFFFFFC");    // (0 + 1 - 3) * 2
    // With the whole address the target would be 0x20000; cut to 16 bits the address is 0, and (0
    // + 1 - 1) * 2 = 0.
    EXPECT_EQ(DisassembleWord('H', 0x10000, 0xE0FF), "BZ    0000");  // only the address's low 16 bits count
}

// The first word of a two-word instruction needs its second word; it never takes a word from an
// earlier call.
TEST(PicDisassemblerTest, TwoWordInstructionsTakeOnlyTheWordGiven) {
    EXPECT_EQ(DisassembleWord('H', 0, 0xEC34), "");
    EXPECT_EQ(DisassembleWord('H', 1, 0xF012), "???");  // a second word alone, whatever came before
    // The same first word again, now after a lone second word: it must still give no text, as
    // neither earlier call may leave anything behind.
    EXPECT_EQ(DisassembleWord('H', 0, 0xEC34), "");
    // An ordinary word right after an unfinished CALL must read as itself, not as that CALL's
    // second word.
    EXPECT_EQ(DisassembleWord('H', 1, 0x0E05), "MOVLW  05");
    EXPECT_EQ(DisassembleWord('H', 2, 0xFFFF), "NOP(FFFF)");
    EXPECT_EQ(DisassembleWord('H', 0, 0xEC34, 0x0E05), "???");  // a following word that is no second word
    EXPECT_TRUE(IsPic18FirstOfTwoWords(0xC025));
    EXPECT_TRUE(IsPic18FirstOfTwoWords(0xEE12));
    EXPECT_TRUE(IsPic18FirstOfTwoWords(0xEF00));
    // The top nibble E is not enough to make a first word: 0xE812 lies below CALL, which starts at
    // 0xEC00. 0xF012 can only be the second half of a pair.
    EXPECT_FALSE(IsPic18FirstOfTwoWords(0xE812));
    EXPECT_FALSE(IsPic18FirstOfTwoWords(0xF012));
}

// The driver's form of CALL and GOTO targets: modulo 0x10000, always four digits; nothing else changes.
TEST(PicDisassemblerTest, LongTargetsWithin64KKeepFourDigits) {
    // The target is a word address of 20 bits, its low 8 from the first word and its high 12 from
    // the second, then doubled. For 0xED34 and 0xF812 that is 0x81234 * 2 = 0x102468, of which
    // Within64K keeps 2468. The ",1" comes from bit 8 of the first word and stays in both forms,
    // as do the texts of MOVFF and LFSR.
    const struct {
        uint16_t first, second;
        const char* full;
        const char* within64K;
    } cases[] = {
        {0xEFFF, 0xF0FF, "GOTO   1FFFE", "GOTO   FFFE"},      {0xEF00, 0xF080, "GOTO   10000", "GOTO   0000"},
        {0xEFFF, 0xF07F, "GOTO   FFFE", "GOTO   FFFE"},       {0xED34, 0xF812, "CALL   102468,1", "CALL   2468,1"},
        {0xEC02, 0xF000, "CALL   0004", "CALL   0004"},       {0xC025, 0xFFE8, "MOVFF  25,FE8", "MOVFF  25,FE8"},
        {0xEE12, 0xF034, "LFSR  FSR1,234", "LFSR  FSR1,234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisassembleWord('H', 0, c.first, c.second), c.full) << std::hex << c.first;
        EXPECT_EQ(DisassembleWord('H', 0, c.first, c.second, LongTarget::Within64K), c.within64K)
            << std::hex << c.first;
    }
    // The target form does not replace the second word: without one the text stays empty.
    EXPECT_EQ(DisassembleWord('H', 0, 0xEF00, {}, LongTarget::Within64K), "");
    // The 14-bit GOTO keeps its three digits, since the form applies to PIC18 targets only.
    EXPECT_EQ(DisassembleWord('M', 0, 0x2805, {}, LongTarget::Within64K), "GOTO   005");
}

}  // namespace
}  // namespace zul::debugger
