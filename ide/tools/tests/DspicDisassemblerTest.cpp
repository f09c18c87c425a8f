// The disassembler of 24-bit dsPIC images. The words are encoded from the dsPIC30F/33F
// programmer's reference: one per instruction group and addressing mode, with the line each gives.
#include "Dspic24Disassembler.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zul {
namespace {

// Checks the exact text the disassembler gives for 24-bit words, from one word up to a whole file.
// A table of words and texts runs through the plain text function and through a decoder, which
// puts address and word in front. The later tests cover what one word cannot show: a decoder that
// holds the first word of GOTO, CALL or DO until the next call, the listing of a loaded image, and
// a run from HEX file to output file. Texts compare character by character, so double blanks
// count.
struct Case {
    uint32_t word;
    const char* text;
    // Relative branches depend on it: the target is the address plus 2 plus twice the signed
    // 16-bit offset. 0x32FFFF at 0x100 has offset -1 and gives 0x102 - 2 = 0x100; 0x370003 gives
    // 0x102 + 6 = 0x108.
    uint32_t address = 0x100;
};

// clang-format off
TEST(DspicDisassembler, InstructionTexts) {
    // Offsets of word moves are stored halved: 0x900901 holds 8 and shows 0x010, 0x940101 holds
    // -0x200 and shows -0x400, while the byte move 0x9FFA73 shows its -1 unscaled. A row must not
    // use the first word of a two-word GOTO, CALL or DO, because the loop expects a full line from
    // a single call.
    const Case cases[] = {
        // group 0: control
        {0x000000, "NOP  0x0000"}, {0x010003, "CALL  W3"}, {0x012004, "RCALL  W4"}, {0x014005, "GOTO  W5"},
        {0x016006, "BRA  W6"}, {0x053FF1, "RETLW  #0x3FF,  W1"}, {0x054050, "RETLW.B  #0x005,  W0"},
        {0x060000, "RETURN"}, {0x064000, "RETFIE"}, {0x07FFFF, "RCALL  0x000100"}, {0x090010, "REPEAT  #0x0010"},
        {0x098002, "REPEAT  W2"}, {0x0C0005, "BRA OA,  0x00010C"}, {0x0F0000, "BRA SB,  0x000102"},
        {0x030000, "Unknown: 0000 ???? xxxx xxxx xxxx xxxx"},
        // groups 1, 4 to 7: Wb, Ws in each mode or a 5-bit literal, Wd in each mode
        {0x110203, "SUBR  W2,  W3,  W4"}, {0x18C063, "SUBBR.B  W1,  #0x03,  W0"}, {0x408182, "ADD  W1,  W2,  W3"},
        {0x40D1B2, "ADD.B  W1,  [W2++],  [W3--]"}, {0x4A22FF, "ADDC  W4,  #0x1F,  [--W5]"},
        {0x502911, "SUB  W0,  [W1],  [++W2]"}, {0x608182, "AND  W1,  W2,  W3"}, {0x688182, "XOR  W1,  W2,  W3"},
        {0x708182, "IOR  W1,  W2,  W3"}, {0x780182, "MOV  W2,  W3"}, {0x7A4961, "MOV.B  [W1]+[W4],  [W2]"},
        {0x7B3280, "MOV  W0,  [W5]+[W6]"},
        // groups 2, 8, 9: moves
        {0x212345, "MOV  #0x1234,  W5"}, {0x804000, "MOV  0x0800,  W0"}, {0x888013, "MOV  W3,  0x1002"},
        {0x900901, "MOV  [W1 + 0x010],  W2"}, {0x9FFA73, "MOV.B  W3,  [W4 + -0x001]"},
        {0x940101, "MOV  [W1 + -0x400],  W2"},
        // group 3: branches
        {0x32FFFF, "BRA Z,  0x000100"}, {0x370003, "BRA  0x000108"}, {0x3D0000, "BRA GE,  0x000102"},
        {0x310000, "BRA C or BRA GEU,  0x000102"}, {0x3F0000, "Unknown: 0011 ???? xxxx xxxx xxxx xxxx"},
        // group A: bit operations on Ws and on a file register
        {0xA03002, "BSET  W2,  #0x3"}, {0xA17411, "BCLR.B  [W1],  #0x7"}, {0xA2F005, "BTG  W5,  #0xF"},
        {0xA32801, "BTST.Z  W1,  #0x2"}, {0xA52001, "BTST.C  W1,  W4"}, {0xA43001, "BTSTS.C  W1,  #0x3"},
        {0xA61003, "BTSS  W3,  #0x1"}, {0xA70012, "BTSC  [W2],  #0x0"}, {0xADA800, "BSW.Z  W0,  W5"},
        {0xA8A802, "BSET.B  0x0802,  #0x5"}, {0xAFE020, "BTSC.B  0x0020,  #0x7"},
        // group B: 10-bit literals, file registers, multiplies, table reads and writes, MOV.D
        {0xB03FF1, "ADD  #0x3FF,  W1"}, {0xB0C102, "ADDC.B  #0x010,  W2"}, {0xB10050, "SUB  #0x005,  W0"},
        {0xB282A3, "XOR  #0x02A,  W3"}, {0xB3CAB4, "MOV.B  #0xAB,  W4"}, {0xB30011, "IOR  #0x001,  W1"},
        {0xB42800, "ADD  0x0800"}, {0xB40800, "ADD  0x0800,  WREG"}, {0xB5C010, "SUBB.B  0x0010,  WREG"},
        {0xB62050, "AND  0x0050"}, {0xB70022, "IOR  0x0022,  WREG"}, {0xB7A802, "MOV  WREG,  0x0802"},
        {0xBFC801, "MOV.B  0x0801,  WREG"}, {0xBFA800, "MOV  0x0800"}, {0xBD2030, "SUBR  0x0030"},
        {0xBD8030, "SUBBR  0x0030,  WREG"}, {0xBC4040, "MUL.B  0x0040"}, {0xB82305, "MUL.UU  W4,  W5,  W6"},
        {0xB9127F, "MUL.SU  W2,  #0x1F,  W4"}, {0xB99403, "MUL.SS  W2,  W3,  W8"}, {0xB88111, "MUL.US  W0,  [W1],  W2"},
        {0xBA0090, "TBLRDL  [W0],  W1"}, {0xBAC9B2, "TBLRDH.B  [W2++],  [W3]"}, {0xBB1A84, "TBLWTL  W4,  [W5++]"},
        {0xBE0212, "MOV.D  [W2],  W4"}, {0xBE8886, "MOV.D  W6,  [W1]"},
        // group C: accumulator operations and the multiply class
        {0xC80044, "SFTAC  A,  #0x04"}, {0xC8807E, "SFTAC  B,  #-0x02"}, {0xC80003, "SFTAC  A,  W3"},
        {0xCA8694, "LAC  [W4],  #-0x3,  B"}, {0xC90101, "ADD  W1,  #0x2,  A"}, {0xCA2863, "LAC  [W3]+[W5],  A"},
        {0xCB0000, "ADD  A"}, {0xCB9000, "NEG  B"}, {0xCB3000, "SUB  A"}, {0xCC0095, "SAC  A,  #0x1,  [W5]"},
        {0xCD8002, "SAC.R  B,  W2"}, {0xCF0101, "FF1R  W1,  W2"}, {0xCF8101, "FF1L  W1,  W2"},
        {0xC00444, "MAC  W4*W5,  A, [W8]+=2,  W4, [W10]+=2,  W5,  W13"}, {0xC68113, "MPY  W6*W7,  B"},
        {0xC1F312, "MSC  W4*W6,  B, [W9]+[W12],  W7"}, {0xC319F5, "CLR  A, [W8]-=2,  W5, [W11]-=6,  W6,  [W13]+=2"},
        {0xC78212, "MOVSAC  B, [W9],  W4"}, {0xCE0000, "Unknown: 1100 ???? xxxx xxxx xxxx xxxx."},
        // group D: shifts, rotates, divides
        {0xD00101, "SL  W1,  W2"}, {0xD1C111, "ASR.B  [W1],  W2"}, {0xD10203, "LSR  W3,  W4"}, {0xD28000, "RLC  W0,  W0"},
        {0xD30305, "RRNC  W5,  W6"}, {0xD42100, "SL  0x0100"}, {0xD58100, "ASR  0x0100,  WREG"},
        {0xD66033, "RLNC.B  0x0033"}, {0xD78200, "RRC  0x0200,  WREG"}, {0xD80103, "DIV.S  W2,  W3"},
        {0xD88246, "DIV.UD  W4,  W6"}, {0xD94009, "DIVF  W8,  W9"}, {0xDD0944, "SL  W1,  #0x4,  W2"},
        {0xDE9A84, "ASR  W3,  W4,  W5"}, {0xDE1ACF, "LSR  W3,  #0xF,  W5"}, {0xDF0101, "FBCL  W1,  W2"},
        {0xDA0000, "Unknown: 1101 ???? xxxx xxxx xxxx xxxx."},
        // group E: compares, increments, clear and set
        {0xE00001, "CP0  W1"}, {0xE00412, "CP0.B  [W2]"}, {0xE10802, "CP  W1,  W2"}, {0xE19C65, "CPB.B  W3,  #0x05"},
        {0xE20800, "CP0  0x0800"}, {0xE34801, "CP.B  0x0801"}, {0xE38802, "CPB  0x0802"}, {0xE60802, "CPSGT  W1,  W2"},
        {0xE68802, "CPSLT  W1,  W2"}, {0xE79C04, "CPSEQ.B  W3,  W4"}, {0xE70000, "CPSNE  W0,  W0"},
        {0xE80101, "INC  W1,  W2"}, {0xE8D931, "INC2.B  [W1++],  [W2++]"}, {0xE90183, "DEC  W3,  W3"},
        {0xE98080, "DEC2  W0,  W1"}, {0xEA0101, "NEG  W1,  W2"}, {0xEAC305, "COM.B  W5,  W6"}, {0xEB0180, "CLR  W3"},
        {0xEB8A00, "SETM  [W4]"}, {0xEC2800, "INC  0x0800"}, {0xEC8800, "INC2  0x0800,  WREG"},
        {0xED2010, "DEC  0x0010"}, {0xEEC011, "COM.B  0x0011,  WREG"}, {0xEF2800, "CLR  0x0800"},
        {0xEF0000, "CLR  WREG"}, {0xEFC000, "SETM.B  WREG"}, {0xE40000, "Unknown: 1110 ???? xxxx xxxx xxxx xxxx."},
        // group F: the squaring multiplies, stack, control
        {0xF04047, "ED  W4*W4,  A, [W8]+=2, [W10]+=2,  W4"}, {0xF1A3D0, "MAC  W5*W5,  B, [W9]-=2,  W6"},
        {0xF30111, "MPY  W7*W7,  A"}, {0xF2F22A, "EDAC  W6*W6,  B, [W9], [W11]+=4,  W7"}, {0xF80800, "PUSH  0x0800"},
        {0xF90042, "POP  0x0042"}, {0xFA0010, "LNK  #0x0010"}, {0xFA8000, "ULNK"}, {0xFB0101, "SE  W1,  W2"},
        {0xFB8213, "ZE  [W3],  W4"}, {0xFC0064, "DISI  #0x0064"}, {0xFD0082, "EXCH  W1,  W2"}, {0xFDC003, "SWAP.B  W3"},
        {0xFD8003, "SWAP  W3"}, {0xFD4004, "DAW.B  W4"}, {0xFE0000, "RESET"}, {0xFE4001, "PWRSAV  #1"},
        {0xFE6000, "CLRWDT"}, {0xFE8000, "POP.S"}, {0xFEA000, "PUSH.S"},
        {0xFE2000, "Unknown: 1111 1110 ???? xxxx xxxx xxxx."}, {0xFFFFFF, "NOPR"},
        {0xF40000, "Unknown: 1111 ???? xxxx xxxx xxxx xxxx."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DspicInstructionText(c.address, c.word), c.text) << std::hex << c.word;
        // A new decoder for each row, so that no word held back by one row can change the text of
        // the next.
        Dspic24Decoder decoder;
        char line[24];
        std::snprintf(line, sizeof line, "%05X   %06X   ", c.address, c.word);
        EXPECT_EQ(decoder.Decode24BitWord(c.address, c.word), line + std::string(c.text));
    }
}
// clang-format on

TEST(DspicDisassembler, TwoWordInstructions) {
    // One decoder serves the whole test because the held first word lives in it between calls;
    // each second word must follow its first directly.
    Dspic24Decoder decoder;
    // An empty result means the word is held; its line comes with the next call, ahead of that
    // word's own line.
    EXPECT_EQ(decoder.Decode24BitWord(0, 0x040200), "");
    // As a second word 0x000000 reads NOP without an operand; standing alone it reads NOP  0x0000.
    EXPECT_EQ(decoder.Decode24BitWord(2, 0x000000), "00000   040200   GOTO  0x000200\n00002   000000   NOP");
    EXPECT_EQ(decoder.Decode24BitWord(4, 0x022346), "");
    // The second word supplies the upper address bits: 0x01 above the first word's 0x2346 gives
    // 0x012346.
    EXPECT_EQ(decoder.Decode24BitWord(6, 0x000001), "00004   022346   CALL  0x012346\n00006   000001   NOP");
    EXPECT_EQ(decoder.Decode24BitWord(0x100, 0x080005), "");
    // The last number is the second word's address plus 4 plus twice its offset: 0x102 + 4 + 2 *
    // 0x10 = 0x126.
    EXPECT_EQ(decoder.Decode24BitWord(0x102, 0x000010), "00100   080005   DO  #0x0005,  000126\n00102   000010   NOP");
    EXPECT_EQ(decoder.Decode24BitWord(0x200, 0x088003), "");
    // The offset is signed: 0xFFFF is -1, so 0x202 + 4 - 2 = 0x204.
    EXPECT_EQ(decoder.Decode24BitWord(0x202, 0x00FFFF), "00200   088003   DO  W3,  000204\n00202   00FFFF   NOP");
    // a first word not followed by its second word leaves nothing waiting for a later NOP
    EXPECT_EQ(decoder.Decode24BitWord(0x300, 0x040200), "");
    EXPECT_EQ(decoder.Decode24BitWord(0x302, 0xFE0000), "00302   FE0000   RESET");
    // The printed operand proves that nothing was held: a second word would read NOP alone and
    // bring a GOTO line with it.
    EXPECT_EQ(decoder.Decode24BitWord(0x304, 0x000000), "00304   000000   NOP  0x0000");
}

// A HEX file spends four bytes, low byte first, on each 24-bit word, while program addresses count
// two per word. The bytes 00 02 04 00 at file address 0 give word 0x040200 at 0, and file address
// 4 is program address 2.
TEST(DspicDisassembler, ImagesFromHexFiles) {
    // 04 records place data in the upper address space (here the configuration words), where it is
    // not listed; a word no record sets is erased (NOPR).
    const std::string hex = ":020000040000FA\n"
                            ":08000000000204000000000088\n"  // GOTO 0x200 at 0
                            ":0200000401F009\n"
                            ":04000000FFFF00000000\n"  // 0x1F00000: configuration, above the image
                            ":00000001FF\n";
    const std::string listing = ListDspicImage(LoadDspicImage(hex));
    // The image has 2049 words, at the even addresses 0x0000 to 0x1000, and each decoder result is
    // followed by a newline. The result for the second word of GOTO holds two lines and so one
    // newline more.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2049 + 1);  // the second word adds a line
    // The leading newline belongs to the empty result of the held first word; it is no heading.
    const std::string start = "\n00000   040200   GOTO  0x000200\n00002   000000   NOP\n00004   FFFFFF   NOPR\n";
    // This also shows that the configuration record, whose own address field is 0 too, has not
    // overwritten the GOTO.
    EXPECT_EQ(listing.substr(0, start.size()), start);
    EXPECT_NE(listing.find("01000   FFFFFF   NOPR\n"), std::string::npos);

    // Without data records every word is erased and takes one line, so the extra newline is gone.
    const std::string empty = ListDspicImage(LoadDspicImage(":020000040000FA\n:00000001FF\n"));
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 2049);
}

TEST(DspicDisassembler, FilesOfARun) {
    testing::TempFolder folder;
    std::string error;
    // A missing input must fail before the output is created, with the input's name in the
    // message.
    EXPECT_FALSE(Disassemble24BitHexFile(folder / "none.hex", folder / "out.c", &error));
    EXPECT_NE(error.find("none.hex"), std::string::npos);
    EXPECT_FALSE(testing::fileExists(folder / "out.c"));
    const std::string hex = folder.writeFile("p.hex", ":04000000640000000000\n:00000001FF\n");
    ASSERT_TRUE(Disassemble24BitHexFile(hex, folder / "out.c", &error)) << error;
    // The 31 characters are the first line of 28, its newline and two digits of the next address,
    // so no blank line comes first here.
    EXPECT_EQ(testing::readFile(folder / "out.c").substr(0, 31), "00000   000064   NOP  0x0064\n00");
}

}  // namespace
}  // namespace zul
