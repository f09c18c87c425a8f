// 14-bit and 12-bit label resolution over every image, with the core's code table and page rules.
#include "PagedLabelResolution.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "TargetLayout.h"

#include <string>

namespace zul::compiler {

using isa::Op;

namespace {

// Rewrites label references in place across the placed images. Each used slot is read as a copy,
// its label looked up as a page and an address within that page, and the entry written back only
// if its own resolution succeeds. Page bits go into instructions already reserved ahead of the
// jump or call, so no slot moves and addresses found earlier stay valid. A failure is recorded in
// the shared status and diagnostics while the scan goes on, so a later failure sets the error
// context again.
class Resolver {
public:
    Resolver(const LabelResolutionTables& tables, uint8_t& status, const PagedLabelRules& rules)
        : tables_(tables),
          memory_(tables.programMemory),
          pages_(tables.part.RomPageCount()),
          status_(status),
          rules_(rules) {}

    void ResolveAll() {
        for (int image = 0; image < memory_.ImageCount(); ++image) {
            const CodeImage& held = memory_.Image(image);
            // A negative page marks an image without a place, and the cast to unsigned below
            // relies on skipping it.
            if (held.page < 0) continue;
            for (uint32_t slot = 0; slot < held.used; ++slot)
                ResolveSlot(image, static_cast<uint32_t>(held.page), slot);
        }
    }

private:
    // The operation must have a row in the core's code table, since the lookup result is
    // dereferenced directly.
    uint8_t codeOf(Op op) const { return *isa::codeOfOperation(rules_.codeTable, op, isa::Dest::W); }

    void Fail(const std::string& what, const isa::InsnEntry& e) {
        tables_.diagnostics.SetErrorContext(what + " SCR=" + std::to_string(e.sourceLine));
        status_ = code::InternalError;
    }

    void ResolveSlot(int image, uint32_t imagePage, uint32_t slot) {
        const uint32_t address = memory_.fullAddress(imagePage, slot);
        isa::InsnEntry e = memory_.GetCodeImageEntry(address);
        const bool labelOperand = (e.flags & isa::InsnFlag::LabelOperand) != 0;
        // A plain GOTO code with a label operand takes the same path as the label form.
        if (labelOperand && e.code == codeOf(Op::Goto)) e.code = codeOf(Op::GotoLabel);
        const std::optional<isa::OpForm> form = isa::operationOfCode(rules_.codeTable, e.code);
        const Op op = form ? form->op : Op::EmptySlot;
        const bool labelForm = op == Op::CallLabel || op == Op::GotoLabel || op == Op::PagedGotoLabel ||
                               op == Op::MovPHW || op == Op::MovPLW;
        if (!labelOperand && !labelForm) return;

        uint32_t page = 0, within = 0;
        if (!memory_.FindImageOfLabel(e.operand, op == Op::PagedGotoLabel ? 0 : image, page, within))
            return Fail("LABEL", e);

        switch (op) {
        case Op::MovPLW:
            Rewrite(e, Op::MovLW, within & 0xFF);
            break;
        case Op::MovPHW:
            // With a step of 8, page 1 and address 0x123 within it give 8 + 1 = 9; the matching
            // MOVPLW gives 0x23.
            Rewrite(e, Op::MovLW, page * rules_.pageHighStep + within / 256);
            break;
        case Op::GotoLabel:
            Rewrite(e, Op::Goto, within);
            break;
        case Op::PagedGotoLabel:
            Rewrite(e, Op::Goto, within);
            // The low page bit goes two slots back and the high one directly before the jump, the
            // reverse of the call's order below. Page 2 therefore gives BCF, BSF here but BSF, BCF
            // before a call.
            if (pages_ > 2) {
                if (!SetPlaceholder(imagePage, slot, 2, page & 1, e)) return;
                if (!SetPlaceholder(imagePage, slot, 1, page & 2, e)) return;
            } else if (pages_ == 2) {
                if (!SetPlaceholder(imagePage, slot, 1, page & 1, e)) return;
            }
            break;
        case Op::CallLabel:
            Rewrite(e, Op::Call, (e.flags & isa::InsnFlag::ThroughVector) != 0 ? within : CallTarget(page, within));
            // The 12-bit CALL reaches the first 256 words of a page only.
            if (rules_.callThroughVectors && e.operand >= 256) return Fail("CALL REACH", e);
            // The placeholders of the page bits the part has (PCLATH,4 then PCLATH,3).
            if (e.flags & isa::InsnFlag::AsmProcedureCall) {
                if (pages_ > 2 && !SetPlaceholder(imagePage, slot, 2, page & 2, e)) return;
                if (pages_ >= 2 && !SetPlaceholder(imagePage, slot, 1, page & 1, e)) return;
            }
            break;
        default:
            // Any other flagged operation keeps its code and takes only the address within the
            // page.
            e.operand = static_cast<uint16_t>(within);
            break;
        }
        memory_.PutCodeImageEntry(e, address);
    }

    // The label's own address, or the target of the call vector entry it holds.
    uint32_t CallTarget(uint32_t page, uint32_t within) const {
        if (!rules_.callThroughVectors) return within;
        const isa::InsnEntry held = memory_.GetCodeImageEntry(memory_.fullAddress(page, within));
        // A label at 5 holding GOTO 0x40 gives 0x40; with GOTO 0x140 the call stays at 5. An entry
        // the scan has not reached yet still has its label form, so the call goes to the entry
        // itself.
        const bool resolvedGoto =
            held.code == codeOf(Op::Goto) && (held.flags & isa::InsnFlag::LabelOperand) == 0 && held.operand < 256;
        return resolvedGoto ? held.operand : within;
    }

    void Rewrite(isa::InsnEntry& e, Op op, uint32_t operand) const {
        e.code = codeOf(op);
        e.operand = static_cast<uint16_t>(operand);
    }

    // The placeholder `back` slots before the jump becomes BSF when the page bit is set, else BCF.
    bool SetPlaceholder(uint32_t imagePage, uint32_t slot, uint32_t back, uint32_t bit, const isa::InsnEntry& jump) {
        // Without this check the unsigned subtraction below would wrap.
        if (slot < back) {
            Fail("PAGE SELECT", jump);
            return false;
        }
        const uint32_t address = memory_.fullAddress(imagePage, slot - back);
        isa::InsnEntry placeholder = memory_.GetCodeImageEntry(address);
        // Only the code changes: the operand already names the register and bit.
        placeholder.code = codeOf(bit != 0 ? Op::BSF : Op::BCF);
        memory_.PutCodeImageEntry(placeholder, address);
        return true;
    }

    const LabelResolutionTables& tables_;
    ProgramMemory& memory_;
    uint8_t pages_;
    uint8_t& status_;
    const PagedLabelRules& rules_;
};

}  // namespace

// The status is written only on failure, so the caller sets its initial value.
void ResolvePagedCodeLabels(const LabelResolutionTables& tables, uint8_t& status, const PagedLabelRules& rules) {
    Resolver(tables, status, rules).ResolveAll();
}

}  // namespace zul::compiler
