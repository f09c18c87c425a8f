// The 12-bit sink: banks of 32 bytes through FSR bits 5 and 6 (0..15 in every bank) and, with 8-bit
// pointers, FSR's RAM copy: operands naming FSR name the copy, INDF loads FSR from it first (MOVWF FSR
// right after a store of the copy, else an exchange through the copy that keeps W and the carry and
// never reads FSR), after which both bank bits are set for the next banked byte. The exchange is run
// on a 12F509 in gpsim, where FSR's unimplemented bits read as 1.
#include "Pic12InsnSink.h"
#include "pic12/isa/Pic12Encoder.h"
#include "pic12/isa/Pic12InstructionSet.h"

#include "CodeLabels.h"
#include "Gpsim.h"
#include "Gputils.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace zul::compiler {
namespace {

using isa::Dest;
using isa::Op;

constexpr uint16_t kShadow = 0x0A;
constexpr uint16_t kCarry = 3 * 8 + 0;

struct Sink {
    explicit Sink(bool eightBitPointers, uint8_t banks = 4) {
        sink.ClearInsnList();
        sink.SetBankCount(banks);
        if (eightBitPointers) sink.SetPointerShadow(kShadow);
    }
    std::vector<uint16_t> Words() const {
        std::vector<uint16_t> words;
        for (uint32_t i = 1; i <= sink.list().count(); ++i) words.push_back(pic12::GetCodeWord(sink.list().entry(i)));
        return words;
    }
    pic12::Pic12InstructionSet isa;
    CodeLabels labels;
    Pic12InsnSink sink{isa, labels};
};

struct SinkCase {
    const char* name;
    bool eightBitPointers;
    std::function<void(InstructionSink&)> build;
    std::vector<uint16_t> words;
    uint8_t banks = 4;  // banks of general RAM the part has
};

// Words: BSF FSR,5 0x5A4; BCF FSR,5 0x4A4; BSF FSR,6 0x5C4; BCF FSR,6 0x4C4; MOVWF FSR 0x024;
// MOVWF copy 0x02A; XORWF copy,F 0x1AA; XORWF copy,W 0x18A.
// clang-format off
const SinkCase kSinkCases[] = {
    {"BankOneThroughFsrBitFive", false, [](InstructionSink& s) { s.Emit(Op::MovWF, 0x30); }, {0x5A4, 0x030}},
    {"LowFilesInEveryBank", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 0x30);
         s.Emit(Op::MovWF, 0x0A);
     },
     {0x5A4, 0x030, 0x02A}},
    {"FsrNamesItsCopy", true, [](InstructionSink& s) { s.Emit(Op::IncF, Dest::F, 4); }, {0x2AA}},
    {"IndfAfterAStoreOfTheCopy", true,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::IncF, Dest::F, 0);
     },
     {0x02A, 0x024, 0x2A0}},
    {"IndfLoadsFsrByExchange", true,
     [](InstructionSink& s) {
         s.Emit(Op::MovLW, 0x17);
         s.Emit(Op::MovWF, 0);
     },
     {0xC17, 0x1AA, 0x18A, 0x024, 0x18A, 0x1AA, 0x020}},
    {"AfterTheLoadBothBankBitsAreSet", true,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::MovWF, 0x50);
     },
     {0x02A, 0x024, 0x060, 0x4A4, 0x5C4, 0x030}},
    {"AWriteOfTheCopyLoadsFsrAgain", true,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::IncF, Dest::F, 4);
         s.Emit(Op::ClrF, 0);
     },
     {0x02A, 0x024, 0x060, 0x2AA, 0x1AA, 0x18A, 0x024, 0x18A, 0x1AA, 0x060}},
    // After FSR was written the bank is unknown: both bits on a part of four banks (16F505), bit 5
    // alone on one of two (12F509, whose bit 6 is not implemented), none on one of one (12F508).
    {"UnknownBankOfFourBanksSetsBothBits", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
     },
     {0x024, 0x4A4, 0x4C4, 0x030}},
    {"UnknownBankOfTwoBanksSetsBitFiveAlone", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
         s.Emit(Op::MovWF, 0x30);
         s.Emit(Op::MovWF, 0x50);
     },
     {0x024, 0x4A4, 0x030, 0x5A4, 0x030, 0x4A4, 0x030}, 2},
    {"OneBankSetsNoBit", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
     },
     {0x024, 0x030}, 1},
    {"TwoBanksWithPointerCopySetBitFiveAlone", true,
     [](InstructionSink& s) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::MovWF, 0x30);
     },
     {0x02A, 0x024, 0x060, 0x5A4, 0x030}, 2},
    // FSR loaded with a literal below 0x80 selects the literal's bank.
    {"LiteralInFsrSelectsItsBank", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovLW, 0x1C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
         s.Emit(Op::MovLW, 0x5C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x70);
     },
     {0xC1C, 0x024, 0x030, 0xC5C, 0x024, 0x5A4, 0x030}},
    {"LiteralUnderASkipLeavesTheBankUnknown", false,
     [](InstructionSink& s) {
         s.Emit(Op::BTFSC, kCarry);
         s.Emit(Op::MovLW, 0x1C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
     },
     {0x603, 0xC1C, 0x024, 0x4A4, 0x4C4, 0x030}},
    {"LiteralWithBitSevenLeavesTheBankUnknown", false,
     [](InstructionSink& s) {
         s.Emit(Op::MovLW, 0x9C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovWF, 0x10);
     },
     {0xC9C, 0x024, 0x4A4, 0x4C4, 0x030}},
};
// clang-format on

class Pic12Sink : public ::testing::TestWithParam<SinkCase> {};

TEST_P(Pic12Sink, EmitsTheWords) {
    Sink s(GetParam().eightBitPointers, GetParam().banks);
    GetParam().build(s.sink);
    EXPECT_EQ(s.Words(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pic12Sink, ::testing::ValuesIn(kSinkCases),
                         [](const ::testing::TestParamInfo<SinkCase>& info) { return std::string(info.param.name); });

// W 0x17 and the carry survive the load of FSR from its copy 0x35: the byte at 0x35 (bank 1) gets W,
// then W and the carry are stored in bank 0.
TEST(Pic12SinkOnTheChip, LoadOfFsrKeepsWAndTheCarry) {
    Sink s(true);
    s.sink.Emit(Op::MovLW, 0x35);
    s.sink.Emit(Op::MovWF, 4);
    s.sink.Emit(Op::BSF, kCarry);
    s.sink.Emit(Op::MovLW, 0x00);  // W differs from the copy's last store, so the exchange is used
    s.sink.Emit(Op::MovLW, 0x17);
    s.sink.Emit(Op::MovWF, 0);
    s.sink.Emit(Op::MovWF, 0x11);
    s.sink.Emit(Op::ClrF, 0x12);
    s.sink.Emit(Op::RLF, Dest::F, 0x12);
    std::ostringstream source;
    source << "\tprocessor p12f509\n\t__config 0xFEA\n\torg 0\n";
    for (uint16_t word : s.Words()) source << "\tdw 0x" << std::hex << word << "\n";
    source << "done:\tgoto done\n\torg 0x3FF\n\tdw 0xA00\n\tend\n";
    const zul::testing::ScratchFolder folder;
    const zul::testing::SimResult run = zul::testing::runHex(
        zul::testing::assembleWithGpasm(source.str(), "p12f509", folder.path(), "load"), "p12f509", 500);
    EXPECT_EQ(run.ramValue(0x35, 1), 0x17u);
    EXPECT_EQ(run.ramValue(0x11, 1), 0x17u);
    EXPECT_EQ(run.ramValue(0x12, 1), 1u);
    EXPECT_EQ(run.ramValue(kShadow, 1), 0x35u);
}

}  // namespace
}  // namespace zul::compiler
