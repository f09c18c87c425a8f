// Instruction lists built through the word cores' sink run in gpsim before and after the peephole
// pass (written out as gpasm source) and must leave the same RAM and W: on the 14-bit core on
// PIC16F877A, on the 12-bit core on PIC16F505 (four banks through FSR bits 5 and 6). A case names
// general RAM by bank and byte; where it only needs W used by a literal operation that is ADDLW on
// the 14-bit core and XORLW on the 12-bit core, which has no ADDLW.
#include "WordPeephole.h"
#include "SinkFixture.h"

#include "Gpsim.h"
#include "Gputils.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace zul::compiler::testing {
namespace {

using isa::Dest;
using isa::Op;
using zul::testing::SimResult;

constexpr uint16_t kZero = 26;
constexpr uint16_t kCarry = 24;

// The values the program starts with: bytes 0..15 of bank 0 and 0..7 of bank 1, each from its address.
uint8_t bankZeroValue(uint16_t address) { return static_cast<uint8_t>(address * 7 % 251); }
uint8_t bankOneValue(uint16_t address) { return static_cast<uint8_t>(address * 3 % 253); }

// W is kept here at the end (a byte every bank reaches).
uint16_t savedW(const WordCore& core) { return core.Shared(7); }

// Distinct values in bytes 0..15 of bank 0 and 0..7 of bank 1, bank 0 selected, then the list under
// test, then W saved and an endless loop (the 12-bit core starts at its last word: a GOTO 0 there).
std::string program(const WordCore& core, const std::string& body) {
    // Numbers in decimal: gpasm reads bare digits as hexadecimal.
    auto d = [](unsigned n) { return "D'" + std::to_string(n) + "'"; };
    const std::string bankBit = d(core.bankBit0 / 8) + "," + d(core.bankBit0 % 8);
    std::string text = "\tprocessor " + std::string(core.processor) + "\n\t__config " + d(core.config) + "\n\torg 0\n";
    // The 12-bit core's FSR, whose bits 5 and 6 select the bank, starts unknown.
    if (&core == &Pic12Core()) text += "\tclrf 4\n";
    for (uint16_t k = 0; k < 16; ++k) {
        const uint16_t a = core.At(0, k);
        text += "\tmovlw " + d(bankZeroValue(a)) + "\n\tmovwf " + d(a % core.bankSize) + "\n";
    }
    text += "\tbsf " + bankBit + "\n";
    for (uint16_t k = 0; k < 8; ++k) {
        const uint16_t a = core.At(1, k);
        text += "\tmovlw " + d(bankOneValue(a)) + "\n\tmovwf " + d(a % core.bankSize) + "\n";
    }
    text += "\tbcf " + bankBit + "\n\tmovlw 0x5A\n" + body;
    text += "\tmovwf " + d(savedW(core)) + "\ndone:\tgoto done\n";
    if (&core == &Pic12Core()) text += "\torg 0x3FF\n\tdw 0xA00\n";
    return text + "\tend\n";
}

SimResult run(const WordCore& core, const std::string& source, const zul::testing::ScratchFolder& folder,
              const std::string& stem) {
    return zul::testing::runHex(zul::testing::assembleWithGpasm(source, core.processor, folder.path(), stem),
                                core.processor, 3000);
}

struct SimCase {
    const char* name;
    const char* stem;
    // A register the run must have set, and its value by hand.
    std::function<uint16_t(const WordCore&)> checkAddress;
    std::function<uint8_t(const WordCore&)> checkValue;
    std::function<void(const WordCore&, InstructionSink&, CodeLabels&)> build;
    uint16_t level = 5;
};

const SimCase kCases[] = {
    {"moves", "moves", [](const WordCore& c) { return c.At(0, 3); },
     [](const WordCore& c) { return bankZeroValue(c.At(0, 2)); },
     [](const WordCore& c, InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, c.At(0, 0));
         s.Emit(Op::MovWF, c.At(0, 0));
         s.Emit(Op::MovWF, c.At(1, 1));
         s.Emit(Op::MovF, Dest::W, c.At(1, 1));
         s.Emit(c.addLiteralOp, 3);
         s.Emit(Op::MovF, Dest::W, c.At(0, 1));
         s.Emit(Op::MovF, Dest::W, c.At(0, 2));
         s.Emit(Op::MovWF, c.At(0, 3));
         s.Emit(Op::MovWF, 0x06);  // PORTB: written and read back as pins
         s.Emit(Op::MovF, Dest::W, 0x06);
         s.Emit(Op::MovWF, c.At(0, 4));
     }},
    {"zero tests", "zero_tests", [](const WordCore& c) { return c.At(0, 7); },
     [](const WordCore&) { return uint8_t{0}; },
     [](const WordCore& c, InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovWF, c.At(0, 15));
         s.Emit(Op::AndLW, 0x0F);
         s.Emit(Op::IorLW, 0);
         s.Emit(Op::BTFSC, kZero);
         s.Emit(Op::IncF, Dest::F, c.At(0, 4));
         s.Emit(Op::AddWF, Dest::F, c.At(0, 5));
         s.Emit(Op::MovF, Dest::F, c.At(0, 5));
         s.Emit(Op::BTFSS, kZero);
         s.Emit(Op::DecF, Dest::F, c.At(0, 6));
         s.Emit(Op::ClrF, c.At(0, 7));
         s.Emit(Op::MovF, Dest::F, c.At(0, 7));
         s.Emit(Op::BTFSC, kZero);
         s.Emit(Op::IncF, Dest::F, c.At(1, 2));  // a skipped instruction in another bank
     }},
    {"counted loop", "counted_loop", [](const WordCore& c) { return c.At(0, 8); },
     [](const WordCore& c) { return static_cast<uint8_t>(bankZeroValue(c.At(0, 8)) + 5); },
     [](const WordCore& c, InstructionSink& s, CodeLabels& labels) {
         const uint16_t loop = labels.NewLabel();
         const uint16_t next = labels.NewLabel();
         s.Emit(Op::MovLW, 5);
         s.Emit(Op::MovWF, c.At(1, 4));
         s.StartInsnBlock(loop);
         s.Emit(Op::IncF, Dest::F, c.At(0, 8));
         s.Emit(Op::AddWF, Dest::F, c.At(1, 5));
         s.Emit(Op::DecF, Dest::F, c.At(1, 4));
         s.Emit(Op::BTFSS, kZero);
         s.EmitJump(loop);
         s.EmitJump(next);
         s.StartInsnBlock(next);
         s.Emit(Op::DecFSZ, Dest::F, c.At(0, 9));
         s.Emit(Op::MovWF, c.At(1, 6));
         s.Emit(Op::BTFSS, kCarry);
         s.Emit(Op::MovWF, c.At(1, 7));
     }},
    // Copies into scratch bytes (four that every bank reaches) whose readers read the source instead.
    {"temporaries", "temporaries", [](const WordCore& c) { return c.At(0, 10); },
     [](const WordCore& c) { return static_cast<uint8_t>(bankZeroValue(c.At(0, 0)) + bankZeroValue(c.At(0, 1))); },
     [](const WordCore& c, InstructionSink& s, CodeLabels&) {
         const uint16_t t = c.Shared(0);
         s.SetScratchArea(t, 4);
         s.Emit(Op::MovF, Dest::W, c.At(0, 0));
         s.Emit(Op::MovWF, t);
         s.Emit(Op::MovF, Dest::W, c.At(0, 1));
         s.Emit(Op::AddWF, Dest::W, t);
         s.Emit(Op::MovWF, c.At(0, 10));
         s.Emit(Op::MovF, Dest::W, c.At(0, 2));
         s.Emit(Op::MovWF, t);
         s.Emit(Op::BTFSC, t * 8 + 1);
         s.Emit(Op::IncF, Dest::F, c.At(0, 11));
         s.Emit(Op::SubWF, Dest::F, t);
         s.Emit(Op::MovF, Dest::W, c.At(0, 4));
         s.Emit(Op::MovWF, t + 1);
         s.Emit(Op::AddWF, Dest::W, t + 1);
         s.Emit(Op::MovWF, c.At(0, 12));
         s.Emit(Op::MovLW, 7);
         s.Emit(Op::MovWF, t + 1);
         s.Emit(Op::MovF, Dest::W, c.At(1, 1));
         s.Emit(Op::MovWF, t + 2);
         s.Emit(Op::MovF, Dest::W, c.At(0, 5));
         s.Emit(Op::AddWF, Dest::W, t + 2);
         s.Emit(Op::MovWF, c.At(0, 13));
         s.Emit(Op::MovF, Dest::W, c.At(1, 2));
         s.Emit(Op::MovWF, t + 2);
         s.Emit(Op::AddWF, Dest::W, t + 2);
         s.Emit(Op::MovWF, c.At(1, 3));
         s.Emit(Op::MovWF, t + 2);
         s.Emit(Op::MovF, Dest::W, c.At(0, 6));
     },
     9},
};

class WordPeepholeSim : public ::testing::TestWithParam<const WordCore*> {};

INSTANTIATE_TEST_SUITE_P(Cores, WordPeepholeSim, ::testing::ValuesIn(WordCores()), WordCoreName);

TEST_P(WordPeepholeSim, ListsLeaveTheSameRamBeforeAndAfterThePass) {
    const WordCore& core = *GetParam();
    zul::testing::ScratchFolder folder;
    for (const SimCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SinkFixture fixture(core);
        fixture.sink.settings().optimization = c.level;
        c.build(core, fixture.sink, fixture.labels);
        const std::string before = fixture.AsmSource();
        WordPeephole(fixture.sink, core.ram).PeepholePass(1, fixture.sink.list().count(), false, 0);
        const std::string after = fixture.AsmSource();
        EXPECT_LT(after.size(), before.size()) << after;

        const SimResult a = run(core, program(core, before), folder, std::string(c.stem) + "_before");
        const SimResult b = run(core, program(core, after), folder, std::string(c.stem) + "_after");
        ASSERT_TRUE(a.hasRegisterDump());
        EXPECT_EQ(a.ram(c.checkAddress(core)), c.checkValue(core));
        for (uint16_t bank = 0; bank < 2; ++bank) {
            for (uint16_t k = 0; k < core.bankedBytes; ++k) {
                const uint16_t address = core.At(bank, k);
                EXPECT_EQ(a.tryRam(address), b.tryRam(address)) << std::hex << address << "\n" << before << after;
            }
        }
        for (uint16_t k = 0; k < 8; ++k)
            EXPECT_EQ(a.tryRam(core.Shared(k)), b.tryRam(core.Shared(k))) << std::hex << core.Shared(k);
    }
}

}  // namespace
}  // namespace zul::compiler::testing
