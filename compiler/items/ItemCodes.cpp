// The item codes of a build, looked up in its instruction set by operation.
#include "ItemCodes.h"

#include "Ecerror.h"
#include "ErrorTable.h"
#include "isa/InstructionSet.h"
#include "Target.h"

namespace zul::compiler {

namespace {

// Turns a failed lookup into an internal error that names the core, so the mandatory codes never
// reach an item as a default 0. Operations a core may lack are looked up with set.code directly
// instead.
uint8_t required(const isa::InstructionSet& set, isa::Op op, isa::Dest dest = isa::Dest::W) {
    const std::optional<uint8_t> code = set.code(op, dest);
    if (!code) throw Ecerror(code::InternalError, std::string("no instruction code in ") + std::string(set.coreName()));
    return *code;
}

}  // namespace

uint8_t InstructionCodeOf(const Target& target, isa::Op op, isa::Dest dest) {
    const isa::InstructionSet* set = target.instructionSet();
    if (set == nullptr)
        throw Ecerror(code::InternalError, std::string("no instruction set in ") + target.constants().productName);
    return required(*set, op, dest);
}

ItemCodes ItemCodesOf(const Target& target) {
    const isa::InstructionSet* set = target.instructionSet();
    if (set == nullptr)
        throw Ecerror(code::InternalError, std::string("no instruction set in ") + target.constants().productName);
    ItemCodes codes;
    codes.retlw = required(*set, isa::Op::RetLW);
    codes.addwfToFile = required(*set, isa::Op::AddWF, isa::Dest::F);
    // A missing JumpLabel is not an error by itself: GotoLabel is then demanded, and only a set
    // with neither raises the internal error.
    const std::optional<uint8_t> jump = set->code(isa::Op::JumpLabel);
    codes.jumpToLabel = jump ? *jump : required(*set, isa::Op::GotoLabel);
    codes.movphw = required(*set, isa::Op::MovPHW);
    codes.movplw = required(*set, isa::Op::MovPLW);
    // Left empty when the set has no such operation, so a user of this field must test it before
    // reading the code.
    codes.movpuw = set->code(isa::Op::MovPUW);
    return codes;
}

}  // namespace zul::compiler
