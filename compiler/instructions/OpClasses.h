// Classes of machine operations that the instruction list and the translator decide by.
//
// In: a symbolic operation with its destination (isa::OpForm). Out: whether it is a skip, writes W,
// has no file operand, transfers control, and the like. Every core names its instructions by these
// operations, so the rules hold for all of them; the numbers behind them stay in each core's table.
#pragma once

#include "isa/InstructionSet.h"

namespace zul::compiler::op_class {

using isa::Dest;
using isa::Op;
using isa::OpForm;

// Skip the next instruction on a condition.
constexpr bool IsSkip(OpForm f) {
    switch (f.op) {
    case Op::CpFSEq:
    case Op::CpFSGt:
    case Op::CpFSLt:
    case Op::DecFSZ:
    case Op::DcFSNZ:
    case Op::IncFSZ:
    case Op::InFSNZ:
    case Op::TstFSZ:
    case Op::BTFSC:
    case Op::BTFSS:
        return true;
    default:
        return false;
    }
}

// File operations whose destination may be W or the file.
// clang-format off
constexpr bool HasDestination(Op op)
{
    switch (op) {
    case Op::AddWF: case Op::AddWFC: case Op::AndWF: case Op::ComF: case Op::DecF: case Op::DecFSZ:
    case Op::DcFSNZ: case Op::IncF: case Op::IncFSZ: case Op::InFSNZ: case Op::IorWF: case Op::MovF:
    case Op::RLCF: case Op::RLNCF: case Op::RRCF: case Op::RRNCF: case Op::SubFWB: case Op::SubWF:
    case Op::SubWFB: case Op::SwapF: case Op::XorWF: case Op::RLF: case Op::RRF:
        return true;
    default:
        return false;
    }
}
// clang-format on

// Instructions that leave a new value in W.
constexpr bool WritesW(OpForm f) {
    if (HasDestination(f.op)) return f.dest == Dest::W;
    switch (f.op) {
    case Op::AddLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::MovLW:
    case Op::RetLW:
    case Op::SubLW:
    case Op::XorLW:
    case Op::ClrW:
    case Op::MovPHW:
    case Op::MovPLW:
    case Op::MovPUW:
    case Op::DAW:
        return true;
    default:
        return false;
    }
}

// Instructions that write their file operand (bit instructions included; MOVFF writes the file of
// its second word).
constexpr bool WritesFile(OpForm f) {
    if (HasDestination(f.op)) return f.dest == Dest::F;
    switch (f.op) {
    case Op::ClrF:
    case Op::MovWF:
    case Op::NegF:
    case Op::SetF:
    case Op::BCF:
    case Op::BSF:
    case Op::BTG:
        return true;
    default:
        return false;
    }
}

constexpr bool IsBitOperation(Op op) {
    return op == Op::BCF || op == Op::BSF || op == Op::BTFSC || op == Op::BTFSS || op == Op::BTG;
}

// Instructions whose operand is no data address: the bank in force does not matter to them.
// clang-format off
constexpr bool HasNoFileOperand(Op op)
{
    switch (op) {
    case Op::Nop: case Op::AddLW: case Op::AndLW: case Op::BRA: case Op::RCall: case Op::ClrWdt:
    case Op::IorLW: case Op::MovLB: case Op::MovLW: case Op::MulLW: case Op::RetFIE: case Op::RetLW:
    case Op::Return: case Op::Sleep: case Op::SubLW: case Op::XorLW: case Op::ClrW: case Op::Call:
    case Op::LFSR: case Op::Trap: case Op::FNop: case Op::DataWord: case Op::DataLabel: case Op::EmptySlot:
    case Op::CallLabel: case Op::RelJumpLabel: case Op::MovPHW: case Op::MovPLW: case Op::JumpLabel:
    case Op::CallFast: case Op::MovPUW:
        return true;
    default:
        return false;
    }
}
// clang-format on

constexpr bool IsConditionalBranch(Op op) {
    switch (op) {
    case Op::BC:
    case Op::BN:
    case Op::BNC:
    case Op::BNN:
    case Op::BNOV:
    case Op::BNZ:
    case Op::BOV:
    case Op::BZ:
        return true;
    default:
        return false;
    }
}

// Branches and jumps (no calls, no returns).
constexpr bool IsBranchOrJump(Op op) {
    return IsConditionalBranch(op) || op == Op::BRA || op == Op::Goto || op == Op::GotoLabel || op == Op::JumpLabel ||
           op == Op::RelJumpLabel || op == Op::PagedGotoLabel;
}

// Jumps that always go (no branch on a flag, no call).
constexpr bool IsUnconditionalJump(Op op) {
    return op == Op::BRA || op == Op::Goto || op == Op::GotoLabel || op == Op::JumpLabel || op == Op::RelJumpLabel;
}

// Jumps, calls and returns after which nothing is known of W.
constexpr bool EndsStraightCode(Op op) {
    switch (op) {
    case Op::RCall:
    case Op::RetFIE:
    case Op::RetFIEFast:
    case Op::RetLW:
    case Op::Return:
    case Op::ReturnFast:
    case Op::Call:
    case Op::CallFast:
    case Op::CallLabel:
        return true;
    default:
        return IsBranchOrJump(op);
    }
}

constexpr bool IsTableRead(Op op) {
    return op == Op::TblRd || op == Op::TblRdPostInc || op == Op::TblRdPostDec || op == Op::TblRdPreInc;
}

}  // namespace zul::compiler::op_class
