// The word cores' walks of SHIFT_LEFT/RIGHT and ROTATE_LEFT/RIGHT through FSR.
#include "WordBuiltinSequences.h"

#include "BuiltinSupport.h"
#include "PartModelRules.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

void wordWalkFileOp(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t file, Dest dest = Dest::F) {
    PushInstruction(session, record, op, NewRegOperand(file), dest);
}

}  // namespace

void WordBuiltinSequences::PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                   bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const Op rotate = RotateThroughCarry(session, left);
    if (!left)
        for (unsigned k = 1; k < bytes; ++k) wordWalkFileOp(session, record, Op::IncF, registers.fsr0l);
    wordWalkFileOp(session, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(session, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(session, record, rotate, registers.indf0);
    }
}

void WordBuiltinSequences::PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                    bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    const Op rotate = RotateThroughCarry(session, left);
    if (left && bytes == 2) {
        wordWalkFileOp(session, record, Op::IncF, registers.fsr0l);
    } else if (left && bytes > 2) {
        PushInstruction(session, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(bytes - 1)));
        wordWalkFileOp(session, record, Op::AddWF, registers.fsr0l);
    }
    wordWalkFileOp(session, record, rotate, registers.indf0, Dest::W);
    for (unsigned k = 1; k < bytes; ++k)
        wordWalkFileOp(session, record, left ? Op::DecF : Op::IncF, registers.fsr0l);
    wordWalkFileOp(session, record, rotate, registers.indf0);
    for (unsigned k = 1; k < bytes; ++k) {
        wordWalkFileOp(session, record, left ? Op::IncF : Op::DecF, registers.fsr0l);
        wordWalkFileOp(session, record, rotate, registers.indf0);
    }
}

}  // namespace zul::compiler
