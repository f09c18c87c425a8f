// The mark that closes a SPRINTF statement, for the code generator that may hold interrupts off over
// the statement.
//
// SPRINTF writes through one global pointer, "@sprintf_string", which its statement sets and each call
// of the output routine moves on. Interrupt code that runs SPRINTF sets it too: a main-line statement
// whose output routine interrupt code also runs keeps interrupts off from its store into the pointer to
// the end of its last output call. The statement ends with a code-generation state item of
// kInterruptHoldSelector: C the name number of the statement's output routine. The code generator
// holds interrupts off from the store into the pointer up to that item only where the output routine
// is shared with interrupt code; elsewhere the item makes no code.
#pragma once

#include "ExprRecord.h"

#include <cstdint>

namespace zul::compiler {

// The selector of the closing item (selectors 1 to 7 are the code generator's states and the delay
// choice).
inline constexpr uint8_t kInterruptHoldSelector = 8;

inline bool IsInterruptHoldMark(const PR_ITEM& item) {
    return item.kind == pr_kind::CodeGenState && item.b.kind == operand_kind::Const &&
           item.b.value == kInterruptHoldSelector;
}

}  // namespace zul::compiler
