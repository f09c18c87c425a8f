// Instruction lists built through the word cores' sink on the 14-bit core run in gpsim on PIC16F877A
// before and after the peephole pass (written out as gpasm source) and must leave the same RAM and W.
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
// W is kept here at the end (RAM shared by all banks).
constexpr uint16_t kSavedW = 0x7F;

// Distinct values in 0x20..0x2F and 0xA0..0xA7, bank 0 selected, then the list under test, then W
// saved and an endless loop.
std::string program(const std::string& body) {
    // Numbers in decimal: gpasm reads bare digits as hexadecimal.
    auto d = [](unsigned n) { return "D'" + std::to_string(n) + "'"; };
    std::string text = "\tprocessor p16f877a\n\t__config 0x3F3A\n\torg 0\n";
    for (unsigned a = 0x20; a <= 0x2F; ++a) text += "\tmovlw " + d(a * 7 % 251) + "\n\tmovwf " + d(a) + "\n";
    text += "\tbsf 0x03,5\n";
    for (unsigned a = 0xA0; a <= 0xA7; ++a) text += "\tmovlw " + d(a * 3 % 253) + "\n\tmovwf " + d(a & 0x7F) + "\n";
    text += "\tbcf 0x03,5\n\tmovlw 0x5A\n" + body;
    text += "\tmovwf " + d(kSavedW) + "\ndone:\tgoto done\n\tend\n";
    return text;
}

SimResult run(const std::string& source, const zul::testing::ScratchFolder& folder, const std::string& stem) {
    return zul::testing::runHex(zul::testing::assembleWithGpasm(source, "p16f877a", folder.path(), stem), "p16f877a",
                                3000);
}

struct SimCase {
    const char* name;
    const char* stem;
    uint16_t checkAddress;  // a register the run must have set, and its value by hand
    uint8_t checkValue;
    std::function<void(InstructionSink&, CodeLabels&)> build;
    uint16_t level = 5;
};

const SimCase kCases[] = {
    {"moves", "moves", 0x23, 0x22 * 7 % 251,
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, 0x20);
         s.Emit(Op::MovWF, 0x20);
         s.Emit(Op::MovWF, 0xA1);
         s.Emit(Op::MovF, Dest::W, 0xA1);
         s.Emit(Op::AddLW, 3);
         s.Emit(Op::MovF, Dest::W, 0x21);
         s.Emit(Op::MovF, Dest::W, 0x22);
         s.Emit(Op::MovWF, 0x23);
         s.Emit(Op::MovWF, 0x06);  // PORTB: written and read back as pins
         s.Emit(Op::MovF, Dest::W, 0x06);
         s.Emit(Op::MovWF, 0x24);
     }},
    {"zero tests", "zero_tests", 0x27, 0,
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovWF, 0x30);
         s.Emit(Op::AndLW, 0x0F);
         s.Emit(Op::IorLW, 0);
         s.Emit(Op::BTFSC, kZero);
         s.Emit(Op::IncF, Dest::F, 0x24);
         s.Emit(Op::AddWF, Dest::F, 0x25);
         s.Emit(Op::MovF, Dest::F, 0x25);
         s.Emit(Op::BTFSS, kZero);
         s.Emit(Op::DecF, Dest::F, 0x26);
         s.Emit(Op::ClrF, 0x27);
         s.Emit(Op::MovF, Dest::F, 0x27);
         s.Emit(Op::BTFSC, kZero);
         s.Emit(Op::IncF, Dest::F, 0xA2);  // a skipped instruction in another bank
     }},
    {"counted loop", "counted_loop", 0x28, 0x28 * 7 % 251 + 5,
     [](InstructionSink& s, CodeLabels& labels) {
         const uint16_t loop = labels.NewLabel();
         const uint16_t next = labels.NewLabel();
         s.Emit(Op::MovLW, 5);
         s.Emit(Op::MovWF, 0xA4);
         s.StartInsnBlock(loop);
         s.Emit(Op::IncF, Dest::F, 0x28);
         s.Emit(Op::AddWF, Dest::F, 0xA5);
         s.Emit(Op::DecF, Dest::F, 0xA4);
         s.Emit(Op::BTFSS, kZero);
         s.EmitJump(loop);
         s.EmitJump(next);
         s.StartInsnBlock(next);
         s.Emit(Op::DecFSZ, Dest::F, 0x29);
         s.Emit(Op::MovWF, 0xA6);
         s.Emit(Op::BTFSS, kCarry);
         s.Emit(Op::MovWF, 0xA7);
     }},
    // Copies into scratch bytes (0x70..0x73) whose readers read the source instead.
    {"temporaries", "temporaries", 0x2A, (0x20 * 7 % 251 + 0x21 * 7 % 251) & 0xFF,
     [](InstructionSink& s, CodeLabels&) {
         s.SetScratchArea(0x70, 4);
         s.Emit(Op::MovF, Dest::W, 0x20);
         s.Emit(Op::MovWF, 0x70);
         s.Emit(Op::MovF, Dest::W, 0x21);
         s.Emit(Op::AddWF, Dest::W, 0x70);
         s.Emit(Op::MovWF, 0x2A);
         s.Emit(Op::MovF, Dest::W, 0x22);
         s.Emit(Op::MovWF, 0x70);
         s.Emit(Op::BTFSC, 0x70 * 8 + 1);
         s.Emit(Op::IncF, Dest::F, 0x2B);
         s.Emit(Op::SubWF, Dest::F, 0x70);
         s.Emit(Op::MovF, Dest::W, 0x24);
         s.Emit(Op::MovWF, 0x71);
         s.Emit(Op::AddWF, Dest::W, 0x71);
         s.Emit(Op::MovWF, 0x2C);
         s.Emit(Op::MovLW, 7);
         s.Emit(Op::MovWF, 0x71);
         s.Emit(Op::MovF, Dest::W, 0xA1);
         s.Emit(Op::MovWF, 0x72);
         s.Emit(Op::MovF, Dest::W, 0x25);
         s.Emit(Op::AddWF, Dest::W, 0x72);
         s.Emit(Op::MovWF, 0x2D);
         s.Emit(Op::MovF, Dest::W, 0xA2);
         s.Emit(Op::MovWF, 0x72);
         s.Emit(Op::AddWF, Dest::W, 0x72);
         s.Emit(Op::MovWF, 0xA3);
         s.Emit(Op::MovWF, 0x72);
         s.Emit(Op::MovF, Dest::W, 0x26);
     },
     9},
};

TEST(Pic14PeepholeSim, ListsLeaveTheSameRamBeforeAndAfterThePass) {
    zul::testing::ScratchFolder folder;
    Pic16F877ARam ram;
    for (const SimCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SinkFixture fixture;
        fixture.sink.settings().optimization = c.level;
        c.build(fixture.sink, fixture.labels);
        const std::string before = fixture.AsmSource();
        WordPeephole(fixture.sink, ram).PeepholePass(1, fixture.sink.list().count(), false, 0);
        const std::string after = fixture.AsmSource();
        EXPECT_LT(after.size(), before.size()) << after;

        const SimResult a = run(program(before), folder, std::string(c.stem) + "_before");
        const SimResult b = run(program(after), folder, std::string(c.stem) + "_after");
        ASSERT_TRUE(a.hasRegisterDump());
        EXPECT_EQ(a.ram(c.checkAddress), c.checkValue);
        for (uint16_t address : {0x20, 0xA0}) {
            for (uint16_t k = 0; k < 0x50; ++k) {
                EXPECT_EQ(a.tryRam(address + k), b.tryRam(address + k)) << std::hex << address + k << "\n"
                                                                        << before << after;
            }
        }
        EXPECT_EQ(a.ram(kSavedW), b.ram(kSavedW));
    }
}

}  // namespace
}  // namespace zul::compiler::testing
