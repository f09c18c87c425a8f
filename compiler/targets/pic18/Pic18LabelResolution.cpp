// PIC18 label resolution (link phase K): every label operand in the images becomes an address.
//
// In: the images after layout, imported code and configuration data. Out: the same images with the
// label forms replaced by the instructions the part executes. A branch whose target lies beyond its
// reach, and a label no image holds, are internal error 36: a wrong jump is never written.
#include "Pic18Layout.h"

#include "BuildControl.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OpClasses.h"
#include "ProgramMemory.h"
#include "pic18/isa/Pic18Table.h"

#include <string>
#include <vector>

namespace zul::pic18 {

using compiler::LabelResolutionTables;
using compiler::ProgramMemory;
using isa::Op;

namespace {

constexpr uint32_t kPageWords = 0x8000;

uint8_t CodeOf(Op op) { return *codeOfOperation(op, isa::Dest::W); }

// The words a relative branch of this operation reaches before and after the word that follows it.
bool InReach(Op op, int64_t distance) {
    if (op == Op::BRA || op == Op::RCall) return distance >= -1024 && distance <= 1023;
    if (compiler::op_class::IsConditionalBranch(op)) return distance >= -128 && distance <= 127;
    return true;
}

// A resolved CALL whose target may be a BRA: the call can go straight to where the BRA goes.
struct CallSite {
    uint32_t address;  // full word address of the CALL
    uint32_t target;   // full word address it calls
};

class Resolver {
public:
    Resolver(const LabelResolutionTables& tables, uint8_t& status)
        : tables_(tables),
          memory_(tables.programMemory),
          status_(status),
          upperOfMemoryStart_(tables.buildControl.memoryStart / 0x10000) {}

    void ResolveAll() {
        for (int image = 0; image < memory_.ImageCount(); ++image) {
            const compiler::CodeImage& held = memory_.Image(image);
            if (held.page < 0) continue;
            for (uint32_t slot = 0; slot < held.used; ++slot)
                ResolveSlot(image, memory_.fullAddress(static_cast<uint32_t>(held.page), slot));
        }
        ForwardCallsToBranches();
    }

private:
    bool NeedsResolution(const isa::InsnEntry& e) const {
        if ((e.flags & isa::InsnFlag::LabelOperand) != 0) return true;
        for (Op op : {Op::RelJumpLabel, Op::MovPHW, Op::MovPLW, Op::CallLabel, Op::JumpLabel, Op::GotoLabel,
                      Op::DataLabel, Op::MovPUW})
            if (e.code == CodeOf(op)) return true;
        return false;
    }

    void Fail(const std::string& what, const isa::InsnEntry& e) {
        tables_.diagnostics.SetErrorContext(what + " SCR=" + std::to_string(e.sourceLine));
        status_ = compiler::code::InternalError;
    }

    void ResolveSlot(int image, uint32_t address) {
        isa::InsnEntry e = memory_.GetCodeImageEntry(address);
        if (e.code == CodeOf(Op::BRA) && (e.flags & isa::InsnFlag::LabelOperand) != 0) e.code = CodeOf(Op::JumpLabel);
        if (!NeedsResolution(e)) return;
        uint32_t page = 0, within = 0;
        const int firstImage = e.code == CodeOf(Op::RelJumpLabel) ? 0 : image;
        if (!memory_.FindImageOfLabel(e.operand, firstImage, page, within)) {
            Fail("LABEL", e);
            return;
        }
        const uint32_t target = memory_.fullAddress(page, within);
        const uint16_t inPage64k = static_cast<uint16_t>(within + (page & 1) * kPageWords);
        const std::optional<isa::OpForm> form = operationOfCode(e.code);
        const Op op = form ? form->op : Op::EmptySlot;

        switch (op) {
        case Op::MovPLW:
            Rewrite(e, Op::MovLW, static_cast<uint16_t>((within & 0x7F) * 2));
            break;
        case Op::MovPHW:
            Rewrite(e, Op::MovLW, static_cast<uint16_t>((target / 128) & 0xFF));
            break;
        case Op::MovPUW:
            Rewrite(e, Op::MovLW, static_cast<uint16_t>((page + within / kPageWords) & 0xFF));
            break;
        case Op::DataLabel:
            Rewrite(e, Op::DataWord, static_cast<uint16_t>(within * 2));
            e.flags |= isa::InsnFlag::RawWord;
            break;
        case Op::RelJumpLabel:
        case Op::JumpLabel:
            if (!InReach(Op::BRA, int64_t{target} - (int64_t{address} + 1))) return Fail("BRA", e);
            Rewrite(e, Op::BRA, inPage64k);
            break;
        case Op::GotoLabel:
        case Op::CallLabel:
            Rewrite(e, op == Op::GotoLabel ? Op::Goto : Op::Call, inPage64k);
            SetUpperAddressBits(address, page);
            if (op == Op::CallLabel) calls_.push_back({address, target});
            break;
        default:
            // Conditional branches, RCALL and the other label-flagged entries take the address.
            if (!InReach(op, int64_t{target} - (int64_t{address} + 1))) return Fail("BRA", e);
            e.operand = static_cast<uint16_t>(within);
            break;
        }
        memory_.PutCodeImageEntry(e, address);
    }

    static void Rewrite(isa::InsnEntry& e, Op op, uint16_t operand) {
        e.code = CodeOf(op);
        e.operand = operand;
    }

    // The second word of CALL and GOTO carries address bits 16 to 19.
    void SetUpperAddressBits(uint32_t address, uint32_t page) {
        isa::InsnEntry second = memory_.GetCodeImageEntry(address + 1);
        if (second.code != CodeOf(Op::SecondWord)) return;
        second.operand = static_cast<uint16_t>(upperOfMemoryStart_ + page / 2);
        memory_.PutCodeImageEntry(second, address + 1);
    }

    // A call of a place in page 0 that holds a BRA (already resolved) calls the BRA's target. The
    // target is read from the image of the called page, after every slot has its address, so a
    // label number still waiting for resolution is never taken for an address.
    void ForwardCallsToBranches() {
        if (status_ != compiler::code::NoErrors) return;
        for (const CallSite& call : calls_) {
            if (memory_.pageOf(call.target) != 0) continue;
            const isa::InsnEntry there = memory_.GetCodeImageEntry(call.target);
            if (there.code != CodeOf(Op::BRA) || (there.flags & isa::InsnFlag::LabelOperand) == 0 ||
                there.operand >= 256)
                continue;
            isa::InsnEntry e = memory_.GetCodeImageEntry(call.address);
            e.operand = there.operand;
            memory_.PutCodeImageEntry(e, call.address);
        }
    }

    const LabelResolutionTables& tables_;
    ProgramMemory& memory_;
    uint8_t& status_;
    uint32_t upperOfMemoryStart_;
    std::vector<CallSite> calls_;
};

}  // namespace

void Pic18Layout::ResolveCodeLabels(const LabelResolutionTables& tables, uint8_t& status) const {
    Resolver(tables, status).ResolveAll();
}

// A line's range ends before the data words after its code, before a filler word and before the
// second word of a two-word instruction.
uint32_t Pic18Layout::LastInstructionWord(const ProgramMemory& memory, uint32_t start, uint32_t end) const {
    const uint8_t data = CodeOf(Op::DataWord);
    const uint8_t filler = CodeOf(Op::FNop);
    const uint8_t second = CodeOf(Op::SecondWord);
    while (end > start && memory.GetCodeImageEntry(end).code == data) --end;
    const uint8_t last = memory.GetCodeImageEntry(end).code;
    if ((last == filler || last == second) && end > start) {
        --end;
        if (memory.GetCodeImageEntry(end).code == second && end > start) --end;
    }
    return end;
}

}  // namespace zul::pic18
