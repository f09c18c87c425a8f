// Stores of the RAM copy of FSR that nothing reads, taken out of a procedure's finished list.
//
// With 8-bit pointers the 12-bit translator keeps the pointer in a RAM copy and stores it there
// each time it loads the pointer, though FSR is often loaded straight from W after the store and the
// copy is never read. The pass runs over a whole procedure once it is translated (optimization
// level 1 and above) and makes two changes:
//   - a MOVWF to the copy is deleted when no path from it reads the copy before the next store of
//     it;
//   - MOVF x,W; MOVWF copy with x general RAM below 16 (reached in every bank) is deleted when the
//     only readers up to the copy's next store are MOVF copy,W in the same straight run of code,
//     nothing writes x or through a pointer before them, no path reads the copy after them, and
//     neither the W nor the Z the load left is read: those readers read x instead.
// Whether the copy is read is followed along jumps to labels of the procedure; a call, a return, a
// computed jump or the end of the list counts as a reader (whoever comes next may use the copy).
#pragma once

#include <cstdint>

namespace zul::compiler {

class InstructionSink;

void DropUnreadPointerCopyStores(InstructionSink& sink, uint16_t copy);

}  // namespace zul::compiler
