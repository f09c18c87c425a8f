// Instruction lists written entry by entry for the tests of the passes that rewrite them: entries
// as the PIC18 sink stores them (two-word instructions with their second word, labels with their
// block start), without the sink's own bank selection, W tracking or fusions.
#pragma once

#include "TranslatorHarness.h"

#include "CodeGenerator.h"
#include "InstructionSink.h"
#include "SelectedPart.h"

namespace zul::compiler::testing {

// Holds the harness ahead of the builder in a fixture's bases, so that it is made first.
struct HarnessHolder {
    TranslatorHarness harness;
};

class InsnListBuilder {
public:
    explicit InsnListBuilder(TranslatorHarness& harness) : harness_(harness) { sink().ClearInsnList(); }

    InstructionSink& sink() { return harness_.codeGenerator().sink(); }
    InsnList& list() { return sink().list(); }

    void add(isa::Op op, uint16_t operand = 0, isa::Dest dest = isa::Dest::W, uint16_t flags = 0, uint8_t bank = 0) {
        using isa::Op;
        isa::InsnEntry e;
        e.code = sink().CodeOf(op, dest);
        e.operand = operand;
        e.bank = bank;
        const bool bit = op == Op::BCF || op == Op::BSF || op == Op::BTFSC || op == Op::BTFSS || op == Op::BTG;
        e.fileAddress = bit ? static_cast<uint16_t>(operand / 8) : operand;
        e.flags = static_cast<uint16_t>(flags | (nextIsBlockStart_ ? isa::InsnFlag::BlockStart : 0));
        nextIsBlockStart_ = false;
        list().Append(e);
        if (sink().isa().isTwoWord(e.code)) {
            isa::InsnEntry second;
            second.code = sink().CodeOf(Op::SecondWord);
            list().Append(second);
        }
    }
    void movff(uint16_t source, uint16_t destination, uint16_t secondFlags = 0) {
        add(isa::Op::MovFF, source);
        isa::InsnEntry& second = list().entry(list().count());
        second.operand = second.fileAddress = destination;
        second.flags = secondFlags;
    }
    void jump(uint16_t label) { add(isa::Op::GotoLabel, label, isa::Dest::W, isa::InsnFlag::LabelOperand); }
    void call(uint16_t label) { add(isa::Op::CallLabel, label, isa::Dest::W, isa::InsnFlag::LabelOperand); }
    // The label is defined at the next entry added.
    void label(uint16_t number) {
        list().DefineInsnLabel(number, list().count() + 1);
        nextIsBlockStart_ = true;
    }
    void clear() {
        sink().ClearInsnList();
        nextIsBlockStart_ = false;
    }

private:
    TranslatorHarness& harness_;
    bool nextIsBlockStart_ = false;
};

}  // namespace zul::compiler::testing
