// The 14-bit encoder: operand fields by code, raw and data words, the empty slot, the words gpasm
// assembles for the same instructions (the checks the 12-bit and 14-bit cores share, given this
// core's cases: OneWordCoreChecks.h), and the #id checksum.
#include "pic14/isa/Pic14Encoder.h"
#include "pic14/isa/Pic14InstructionSet.h"

#include "IsaChecks.h"
#include "OneWordCoreChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::pic14 {
namespace {

using testing::OneWordCoreEncoding;

const testing::EncodingCase kCases[] = {
    {35, 26, 0, 0x1D03, "btfss 0x03, 2"},           // STATUS,Z
    {33, 29, 0, 0x1683, "bsf 0x03, 5"},             // STATUS,RP0
    {32, 0x1A3 * 8 + 7, 0, 0x13A3, "bcf 0x23, 7"},  // a bank-3 bit: the bank bits are not in the word
    {40, 0x1234, 0, 0x2A34, "goto 0x234"},          // cut to 11 bits
    {37, 0x07FF, 0, 0x27FF, "call 0x7ff"},
    {47, 6, 0, 0x0066, "tris 6"},
    {5, 0x55, 0, 0x0103, "clrw"},  // the form gpasm writes; the operand is ignored
    {21, 0x7F, 0, 0x0000, "nop"},
    {20, 0x1A5, 0, 0x00A5, "movwf 0x25"},  // bank bits dropped
    {4, 0x7F, 0, 0x01FF, "clrf 0x7f"},
    {0, 0x20, 0, 0x07A0, "addwf 0x20, 1"},  // ",F" is the even code
    {1, 0x20, 0, 0x0720, "addwf 0x20, 0"},
    {22, 0x45, 0, 0x0DC5, "rlf 0x45, 1"},
    {25, 0x45, 0, 0x0C45, "rrf 0x45, 0"},
    {43, 0x1FF, 0, 0x30FF, "movlw 0xff"},  // literals are cut to 8 bits
    {45, 0x12, 0, 0x3412, "retlw 0x12"},
    {52, 0x12, 0, 0x3E12, "addlw 0x12"},
    {55, 0x12, 0, 0x3C12, "sublw 0x12"},
    {36, 0x0F, 0, 0x390F, "andlw 0x0f"},
    {42, 0x80, 0, 0x3880, "iorlw 0x80"},
    {48, 0x01, 0, 0x3A01, "xorlw 0x01"},
    {53, 0, 0, 0x0009, "retfie"},
    {54, 0, 0, 0x0008, "return"},
    {44, 0, 0, 0x0062, "option"},
    {46, 0, 0, 0x0063, "sleep"},
    {39, 0, 0, 0x0064, "clrwdt"},
    {56, 0x3412, 0, 0x3412, nullptr},  // data word: the operand itself
    {43, 0x2ABC, isa::InsnFlag::RawWord, 0x2ABC, nullptr},
    {57, 0x1234, 0, 0x3FFF, nullptr},  // empty slot
};

const Pic14InstructionSet kEncodingIsa;

INSTANTIATE_TEST_SUITE_P(Pic14, OneWordCoreEncoding,
                         ::testing::Values(testing::OneWordCoreEncodingCase{
                             "p16f877a", kCases, GetCodeWord, 58, &kEncodingIsa, "p16f877a",
                             "  list p=16f877a\n  errorlevel -224, -302"}),
                         testing::coreCaseName<testing::OneWordCoreEncodingCase>);

TEST(Pic14Encoder, IdChecksumSumsTheProgramAndTheLastWordCutTo14Bits) {
    // MOVLW 0 at 0 and nothing else in 2,048 words: 0x3000 + 2,046 * 0xFFFF + 0x3FFF = 0x6801.
    std::vector<uint16_t> memory(2048, 0xFFFF);
    memory[0] = 0x3000;
    EXPECT_EQ(ComputeIdChecksum(memory), (std::array<uint16_t, 4>{6, 8, 0, 1}));
    memory.back() = 0x2800;  // a word in the last slot counts as it is
    EXPECT_EQ(ComputeIdChecksum(memory), (std::array<uint16_t, 4>{0x5, 0x0, 0x0, 0x2}));
    EXPECT_EQ(ComputeIdChecksum({}), (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zul::pic14
