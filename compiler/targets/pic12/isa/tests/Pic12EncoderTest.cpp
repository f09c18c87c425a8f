// The 12-bit encoder: operand fields by code, raw and data words, the empty slot, the words gpasm
// assembles for the same instructions (the checks the 12-bit and 14-bit cores share, given this
// core's cases: OneWordCoreChecks.h), and the #id checksum.
#include "pic12/isa/Pic12Encoder.h"
#include "pic12/isa/Pic12InstructionSet.h"

#include "IsaChecks.h"
#include "OneWordCoreChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::pic12 {
namespace {

using testing::OneWordCoreEncoding;

const testing::EncodingCase kCases[] = {
    {33, 29, 0, 0x5A3, "bsf 0x03, 5"},            // STATUS,PA0
    {35, 26, 0, 0x743, "btfss 0x03, 2"},          // STATUS,Z
    {32, 0x3F * 8 + 7, 0, 0x4FF, "bcf 0x1f, 7"},  // a bank-1 bit: the bank bit is not in the word
    {34, 37, 0, 0x6A4, "btfsc 0x04, 5"},          // FSR bit 5, a bank-select bit
    {40, 0x1FF, 0, 0xBFF, "goto 0x1ff"},
    {40, 0x3FF, 0, 0xBFF, nullptr},      // cut to 9 bits
    {37, 0x1F0, 0, 0x9F0, "call 0xf0"},  // only the low byte: the caller uses a call vector
    {47, 6, 0, 0x006, "tris 6"},
    {5, 0x55, 0, 0x040, "clrw"},
    {21, 0x1F, 0, 0x000, "nop"},
    {20, 0x25, 0, 0x025, "movwf 0x05"},  // bank bits dropped
    {4, 0x1F, 0, 0x07F, "clrf 0x1f"},
    {0, 0x10, 0, 0x1F0, "addwf 0x10, 1"},
    {9, 0x1F, 0, 0x0DF, "decf 0x1f, 0"},
    {14, 0x07, 0, 0x3E7, "incfsz 0x07, 1"},
    {43, 0x1AB, 0, 0xCAB, "movlw 0xab"},  // literals are cut to 8 bits
    {45, 0x12, 0, 0x812, "retlw 0x12"},
    {42, 0x12, 0, 0xD12, "iorlw 0x12"},
    {36, 0x12, 0, 0xE12, "andlw 0x12"},
    {48, 0x12, 0, 0xF12, "xorlw 0x12"},
    {44, 0, 0, 0x002, "option"},
    {46, 0, 0, 0x003, "sleep"},
    {39, 0, 0, 0x004, "clrwdt"},
    {52, 0xABC, 0, 0xABC, nullptr},  // data word: the operand itself
    {43, 0x0A00, isa::InsnFlag::RawWord, 0xA00, nullptr},
    {53, 0x123, 0, 0xFFF, nullptr},  // empty slot: the erased word, no instruction
};

const Pic12InstructionSet kEncodingIsa;

INSTANTIATE_TEST_SUITE_P(Pic12, OneWordCoreEncoding,
                         ::testing::Values(testing::OneWordCoreEncodingCase{
                             "p12f509", kCases, GetCodeWord, 54, &kEncodingIsa, "p12f509", "  list p=12f509"}),
                         testing::coreCaseName<testing::OneWordCoreEncodingCase>);

TEST(Pic12Encoder, IdChecksumCountsTheLastWordAsWritten) {
    // MOVLW 0 at 0 of 512 words and GOTO 0 in the last: 0x0C00 + 510 * 0xFFFF + 0x0A00 = 0x1402.
    std::vector<uint16_t> memory(512, 0xFFFF);
    memory[0] = GetCodeWord({.code = 43});
    memory.back() = 0x0A00;
    EXPECT_EQ(ComputeIdChecksum(memory), (std::array<uint16_t, 4>{1, 4, 0, 2}));
    // A last word the HEX file leaves out (the calibration word kept) counts as an empty slot.
    memory.back() = 0xFFFF;
    EXPECT_EQ(ComputeIdChecksum(memory), (std::array<uint16_t, 4>{0, 10, 0, 1}));
}

}  // namespace
}  // namespace zul::pic12
