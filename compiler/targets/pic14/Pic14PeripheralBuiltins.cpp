// The 14-bit comparator, voltage-reference and restart-cause built-ins. SETUP_COMPARATOR and
// SETUP_VREF are the shared sequences on the part's own CMCON and CVRCON (VRCON); RESTART_CAUSE
// reads STATUS's TO and PD bits and PCON's POR bit, since this core has no RCON.
#include "Pic14Builtins.h"
#include "Pic14PartRegisters.h"

#include "BuiltinHandlers.h"
#include "BuiltinSupport.h"
#include "CompileSession.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "SelectedPart.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;

namespace {

constexpr uint16_t kStatus = 3;
constexpr uint8_t kTimeOutAndPowerDown = 0x18;  // STATUS bits 4 (TO) and 3 (PD)
constexpr uint8_t kPowerOnBit = 1;              // PCON.POR: 0 after a power-on reset

void requireRegister(uint16_t address, const char* what)
{
    if (address == 0)
        throw Ecerror(code::InvalidBuiltinParameters, std::string("the part has no ") + what);
}

}  // namespace

void Pic14SetupComparatorHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                                 uint16_t extra)
{
    requireRegister(session.part().CmconAddress(), "comparator");
    SetupComparatorHandler(session, record, arguments, extra);
}

void Pic14SetupVrefHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD> arguments,
                           uint16_t extra)
{
    requireRegister(session.part().CvrconAddress(), "comparator voltage reference");
    SetupVrefHandler(session, record, arguments, extra);
}

// RESTART_CAUSE(): STATUS's TO (bit 4) and PD (bit 3) with PCON's POR (bit 1) where the part has
// PCON; POR is set afterwards so that the next reset other than a power-on one reads 1 there.
void Pic14RestartCauseHandler(CompileSession& session, EXPR_RECORD& record, std::span<const OPERAND_RECORD>, uint16_t)
{
    const uint16_t pcon = Pic14RegistersOrUsual(session.part().DeviceName()).pcon;
    const OPERAND_RECORD cause = NewRegOperand(pseudo_register::ScratchByte0);
    PushInstruction(session, record, Op::MovF, NewRegOperand(kStatus));
    PushInstruction(session, record, Op::AndLW, NewConstOperand(kTimeOutAndPowerDown));
    PushInstruction(session, record, Op::MovWF, cause);
    if (pcon != 0) {
        PushInstruction(session, record, Op::MovF, NewRegOperand(pcon));
        PushInstruction(session, record, Op::AndLW, NewConstOperand(1 << kPowerOnBit));
        PushInstruction(session, record, Op::IorWF, cause, Dest::F);
        PushBitInstruction(session, record, Op::BSF, pcon, kPowerOnBit);
    }
    PushInstruction(session, record, Op::MovF, cause);
    PushNoValue(record);
}

}  // namespace zul::compiler
