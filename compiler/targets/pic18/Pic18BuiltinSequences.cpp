// The PIC18's walks of SHIFT_LEFT/RIGHT and ROTATE_LEFT/RIGHT through FSR0.
#include "Pic18BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "PartModelRules.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

void pic18FileOp(CompileSession& session, EXPR_RECORD& record, Op op, uint16_t file, Dest dest = Dest::F) {
    PushInstruction(session, record, op, NewRegOperand(file), dest);
}

}  // namespace

// The pointer's moves leave the carry alone (MOVF PREINC0,F steps to the last byte).
void Pic18BuiltinSequences::PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                    bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (!left)
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(session, record, Op::MovF, registers.preinc0);
    if (left) {
        pic18FileOp(session, record, Op::RLCF, registers.indf0);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(session, record, Op::RLCF, registers.preinc0);
    } else {
        for (unsigned k = 0; k < bytes; ++k) pic18FileOp(session, record, Op::RRCF, registers.postdec0);
    }
}

// The pointer steps between the carry's read and the rotation with MOVF POSTINC0/POSTDEC0,F,
// which leave the carry alone (INCF and DECF would change it).
void Pic18BuiltinSequences::PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                                     bool left) const {
    const BuiltinRegisters& registers = BuiltinRegistersOf(session);
    if (left) {
        PushInstruction(session, record, Op::MovLW, NewConstOperand(static_cast<int32_t>(bytes - 1)));
        pic18FileOp(session, record, Op::AddWF, registers.fsr0l);
        pic18FileOp(session, record, Op::RLCF, registers.indf0, Dest::W);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(session, record, Op::MovF, registers.postdec0);
        pic18FileOp(session, record, Op::RLCF, registers.indf0);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(session, record, Op::RLCF, registers.preinc0);
    } else {
        pic18FileOp(session, record, Op::RRCF, registers.indf0, Dest::W);
        for (unsigned k = 1; k < bytes; ++k) pic18FileOp(session, record, Op::MovF, registers.postinc0);
        for (unsigned k = 0; k < bytes; ++k) pic18FileOp(session, record, Op::RRCF, registers.postdec0);
    }
}

}  // namespace zul::compiler
