// What the 14-bit and 12-bit peephole rules and whole-procedure rewrites ask of an operation:
// whether it names a file, reads W, or sets Z.
#pragma once

#include "OpClasses.h"

namespace zul::compiler::word_core {

using isa::Op;

inline bool NamesFile(Op op) {
    return op_class::HasDestination(op) || op == Op::ClrF || op == Op::MovWF || op_class::IsBitOperation(op);
}

inline bool ReadsW(Op op) {
    switch (op) {
    case Op::AddWF:
    case Op::AndWF:
    case Op::IorWF:
    case Op::MovWF:
    case Op::SubWF:
    case Op::SwapF:
    case Op::XorWF:
    case Op::AndLW:
    case Op::IorLW:
    case Op::Option:
    case Op::Tris:
    case Op::XorLW:
    case Op::AddLW:
    case Op::SubLW:
        return true;
    default:
        return false;
    }
}

// clang-format off
inline bool SetsZero(Op op)
{
    switch (op) {
    case Op::AddWF: case Op::AndWF: case Op::ClrF: case Op::ClrW: case Op::ComF: case Op::DecF: case Op::IncF:
    case Op::IorWF: case Op::MovF: case Op::SubWF: case Op::XorWF: case Op::AddLW: case Op::AndLW: case Op::IorLW:
    case Op::SubLW: case Op::XorLW:
        return true;
    default:
        return false;
    }
}
// clang-format on

// Instructions that leave their result in W and set Z from it.
inline bool SetsZeroFromW(isa::OpForm f) {
    switch (f.op) {
    case Op::AddWF:
    case Op::AndWF:
    case Op::ComF:
    case Op::DecF:
    case Op::IncF:
    case Op::IorWF:
    case Op::MovF:
    case Op::SubWF:
    case Op::XorWF:
        return f.dest == isa::Dest::W;
    case Op::AddLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::SubLW:
    case Op::XorLW:
        return true;
    default:
        return false;
    }
}

}  // namespace zul::compiler::word_core
