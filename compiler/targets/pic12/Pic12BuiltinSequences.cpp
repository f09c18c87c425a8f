// The 12-bit core's built-in sequences without ADDLW and SUBLW.
#include "Pic12BuiltinSequences.h"

#include "BuiltinSupport.h"
#include "BuiltinTables.h"
#include "Types.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

// Through a scratch byte of the record: ~(W - first) + span + 1 carries exactly when W - first <= span.
void Pic12BuiltinSequences::PushRangeCarry(const BuiltinTables& tables, EXPR_RECORD& record, uint8_t first,
                                           uint8_t span) const {
    const uint8_t position = ReserveScratchByte(tables, record);
    const OPERAND_RECORD temp = NewScratchOperand(position);
    PushInstruction(tables, record, Op::MovWF, temp);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(first));
    PushInstruction(tables, record, Op::SubWF, temp, Dest::W);
    PushInstruction(tables, record, Op::XorLW, NewConstOperand(0xFF));
    PushInstruction(tables, record, Op::MovWF, temp);
    PushInstruction(tables, record, Op::MovLW, NewConstOperand(span + 1));
    PushInstruction(tables, record, Op::AddWF, temp, Dest::W);
    FreeScratch(record, tables.types, position, type_code::Byte);
}

}  // namespace zul::compiler
