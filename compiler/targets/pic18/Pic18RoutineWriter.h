// The writer of the PIC18 run-time routines: the shared routine writer (MulDivRoutines) with the
// PIC18 register addresses the float routines name.
//
// In: nothing. Out: RoutineWriter, NegateInPlace and RoutineNumber in this namespace, STATUS and its
// carry and zero bits, and the scratch bytes S1..S4.
#pragma once

#include "CodeLabels.h"
#include "BuiltinTables.h"
#include "ExprRecord.h"
#include "ItemCodes.h"
#include "MulDivRoutines.h"
#include "Target.h"
#include "Types.h"

namespace zul::pic18 {

using namespace compiler;
using isa::Dest;
using isa::Op;

inline constexpr uint16_t kStatus = 0xFD8;
inline constexpr uint8_t kCarry = 0;
inline constexpr uint8_t kZero = 2;

inline constexpr uint16_t kS1 = pseudo_register::ScratchByte0;
inline constexpr uint16_t kS2 = pseudo_register::ScratchByte1;
inline constexpr uint16_t kS3 = pseudo_register::ScratchByte2;
inline constexpr uint16_t kS4 = pseudo_register::ScratchByte3;

}  // namespace zul::pic18
