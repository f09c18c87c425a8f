// The 12-bit core's built-in sequences without ADDLW and SUBLW.
#include "Pic12BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "CompileSession.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

// Through a scratch byte of the record: ~(W - first) + span + 1 carries exactly when W - first <= span.
void Pic12BuiltinSequences::PushRangeCarry(CompileSession& session, EXPR_RECORD& record, uint8_t first,
                                           uint8_t span) const {
    const uint8_t position = ReserveScratchByte(session, record);
    const OPERAND_RECORD temp = NewScratchOperand(position);
    PushInstruction(session, record, Op::MovWF, temp);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(first));
    PushInstruction(session, record, Op::SubWF, temp, Dest::W);
    PushInstruction(session, record, Op::XorLW, NewConstOperand(0xFF));
    PushInstruction(session, record, Op::MovWF, temp);
    PushInstruction(session, record, Op::MovLW, NewConstOperand(span + 1));
    PushInstruction(session, record, Op::AddWF, temp, Dest::W);
    FreeScratch(record, session.types(), position, type_code::Byte);
}

}  // namespace zul::compiler
