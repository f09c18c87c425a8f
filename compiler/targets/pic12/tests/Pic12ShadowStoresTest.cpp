// The stores of FSR's RAM copy that nothing reads, and copies of a low byte into it whose readers
// read the byte instead: which go and which stay, along jumps, skips, returns and reloads.
#include "Pic12InsnSink.h"
#include "Pic12ShadowStores.h"
#include "pic12/isa/Pic12Encoder.h"
#include "pic12/isa/Pic12InstructionSet.h"

#include "CodeLabels.h"

#include <gtest/gtest.h>

#include <functional>

namespace zul::compiler {
namespace {

using isa::Dest;
using isa::Op;

// Runs short instruction sequences through the 12-bit sink and checks the program words left once
// the needless stores of the pointer's RAM copy are gone. Each case builds its code with the copy
// switched on, so a write to file register 4 reaches the copy, and FSR itself is loaded where INDF
// is used next. The pass then works on the finished list, and one parameterized test encodes what
// remains and compares it word for word. The cases pair a store that may go with near variants
// that must stay.
constexpr uint16_t kCopy = 0x0A;
// A bit operand is the register's address times 8 plus the bit number: 3 * 8 + 2 = 26 is bit 2 of
// STATUS, the zero flag.
constexpr uint16_t kZero = 3 * 8 + 2;

struct CopyCase {
    const char* name;
    std::function<void(InstructionSink&, CodeLabels&)> build;
    // The words expected after the pass, so a dropped store is simply absent here.
    std::vector<uint16_t> words;
};

// Words: MOVWF copy 0x02A; MOVWF FSR 0x024; INCF INDF,F 0x2A0; CLRF INDF 0x060; MOVF copy,W 0x20A;
// MOVF 0x0C,W 0x20C; MOVWF 0x0D 0x02D; SLEEP 0x003; RETLW 0 0x800; XORWF copy,F 0x1AA; bank 0 before
// a jump or RETLW: BCF FSR,5 0x4A4; BCF FSR,6 0x4C4.
const CopyCase kCases[] = {
    {"StoresNothingReadsGo",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::IncF, Dest::F, 0);
         // W changes in between, so the second write of FSR is a real load and not a repeat of the
         // first.
         s.Emit(Op::MovLW, 5);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::IncF, Dest::F, 0);
         s.Emit(Op::Sleep);
     },
     {0x024, 0x2A0, 0xC05, 0x024, 0x2A0, 0x003}},
    {"AReturnMayLeaveTheCopyToTheCaller",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::IncF, Dest::F, 0);
         // The return hands control to a caller whose code is not in the list, so the copy must
         // count as read.
         s.Emit(Op::RetLW, 0);
     },
     {0x02A, 0x024, 0x2A0, 0x4A4, 0x4C4, 0x800}},
    {"AReloadAfterABankSelectionReadsIt",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         // Address 0x30 is word 0x10 of bank 1, so FSR's bank bits are changed and its pointer is
         // lost. The next INDF use gets it back from the copy by four XORWFs around MOVWF FSR,
         // which leave both W and the copy as they were.
         s.Emit(Op::MovWF, 0x30);
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::Sleep);
     },
     {0x02A, 0x024, 0x060, 0x5A4, 0x4C4, 0x030, 0x1AA, 0x18A, 0x024, 0x18A, 0x1AA, 0x060, 0x003}},
    {"AJumpToCodeThatReadsItKeepsIt",
     [](InstructionSink& s, CodeLabels& labels) {
         const uint16_t loop = labels.NewLabel();
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.StartInsnBlock(loop);
         // The increment works on the copy (0x2AA), so the store ahead of the loop is read on
         // entry.
         s.Emit(Op::IncF, Dest::F, 4);
         s.EmitJump(loop);
     },
     {0x02A, 0x024, 0x060, 0x4A4, 0x4C4, 0x2AA, 0xA05}},
    {"AJumpToCodeThatStoresItFirstDropsIt",
     [](InstructionSink& s, CodeLabels& labels) {
         const uint16_t later = labels.NewLabel();
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.EmitJump(later);
         // No path runs into this word, but it keeps a place in the list: the jump's target is
         // counted with it, at 6.
         s.Emit(Op::MovWF, 0x0D);
         s.StartInsnBlock(later);
         s.Emit(Op::MovLW, 3);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::RetLW, 0);
     },
     {0x024, 0x060, 0x4A4, 0x4C4, 0xA06, 0x02D, 0xC03, 0x02A, 0x024, 0x060, 0x4A4, 0x4C4, 0x800}},
    {"AStoreAfterASkipStays",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::BTFSC, kZero);
         // The skip passes over exactly one word. Without this store BTFSC would skip the SLEEP
         // instead.
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::Sleep);
     },
     {0x643, 0x02A, 0x003}},
    {"ALowByteIsReadInsteadOfItsCopy",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, 0x0C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovLW, 1);
         // This read of the copy becomes a read of 0x0C. The store then has no reader, and the
         // first load goes too because MOVLW overwrites its W.
         s.Emit(Op::MovF, Dest::W, 4);
         s.Emit(Op::MovWF, 0x0D);
         s.Emit(Op::Sleep);
     },
     {0xC01, 0x20C, 0x02D, 0x003}},
    {"NotWhenWIsStillRead",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, 0x0C);
         s.Emit(Op::MovWF, 4);
         // Using INDF makes the sink load FSR from W, so the byte must still be fetched into W
         // first.
         s.Emit(Op::ClrF, 0);
         s.Emit(Op::MovF, Dest::W, 4);
         s.Emit(Op::MovWF, 0x0D);
         s.Emit(Op::Sleep);
     },
     {0x20C, 0x02A, 0x024, 0x060, 0x20A, 0x02D, 0x003}},
    {"NotWhenTheByteChangesFirst",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, 0x0C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovLW, 1);
         // After this increment 0x0C no longer holds the value that was copied.
         s.Emit(Op::IncF, Dest::F, 0x0C);
         s.Emit(Op::MovF, Dest::W, 4);
         s.Emit(Op::MovWF, 0x0D);
         s.Emit(Op::Sleep);
     },
     {0x20C, 0x02A, 0xC01, 0x2AC, 0x20A, 0x02D, 0x003}},
    {"NotWhenTheCopyMayBeReadLater",
     [](InstructionSink& s, CodeLabels&) {
         s.Emit(Op::MovF, Dest::W, 0x0C);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovLW, 1);
         s.Emit(Op::MovF, Dest::W, 4);
         s.Emit(Op::MovWF, 0x0D);
         s.Emit(Op::RetLW, 0);
     },
     {0x20C, 0x02A, 0xC01, 0x20A, 0x02D, 0x800}},
    {"NotFromASpecialRegister",
     [](InstructionSink& s, CodeLabels&) {
         // A special register can change by itself, so a second read need not give the value that
         // was stored.
         s.Emit(Op::MovF, Dest::W, 0x06);
         s.Emit(Op::MovWF, 4);
         s.Emit(Op::MovLW, 1);
         s.Emit(Op::MovF, Dest::W, 4);
         s.Emit(Op::MovWF, 0x0D);
         s.Emit(Op::Sleep);
     },
     {0x206, 0x02A, 0xC01, 0x20A, 0x02D, 0x003}},
};

class Pic12CopyStores : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Pic12CopyStores, LeavesTheWords) {
    pic12::Pic12InstructionSet isa;
    CodeLabels labels;
    Pic12InsnSink sink{isa, labels};
    sink.ClearInsnList();
    // Must come before the case is built, because the copy's stores are put in as the instructions
    // are emitted.
    sink.SetPointerShadow(kCopy);
    GetParam().build(sink, labels);
    DropUnreadPointerCopyStores(sink, kCopy);
    std::vector<uint16_t> words;
    // List entries count from 1, while the expected words and the GOTO targets count from 0.
    for (uint32_t i = 1; i <= sink.list().count(); ++i) {
        const isa::InsnEntry& e = sink.list().entry(i);
        // A jump is given as GOTO to its label's place in the list.
        uint16_t word = pic12::GetCodeWord(e);
        if (e.flags & isa::InsnFlag::LabelOperand)
            for (const InsnList::LabelPlace& place : sink.list().labels())
                if (place.label == e.operand) word = static_cast<uint16_t>(0xA00 | (place.index - 1));
        words.push_back(word);
    }
    EXPECT_EQ(words, GetParam().words);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Pic12CopyStores, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zul::compiler
