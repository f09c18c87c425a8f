// gpsim 0.31's fault of ADDWF on the PIC18's indirect registers, found in a HEX image.
// In: a PIC18 program image. Out: whether it holds an ADDWF that gpsim executes otherwise than the chip.
//
// gpsim keeps, for each pointer FSRn, the address of its last indirect access, and its ADDWF (alone
// among the instructions) reads its operand there: an access through POSTINCn or POSTDECn leaves it
// on the address before the step, while a write of the pointer (LFSR, FSRnL, FSRnH) and an access
// through INDFn, PLUSWn or PREINCn set it to the pointer's value. So gpsim runs wrong:
//   - ADDWF PREINCn (either destination): it adds the byte before the step;
//   - ADDWF POSTINCn or POSTDECn with W as destination: the pointer is not stepped;
//   - ADDWF INDFn, POSTINCn or POSTDECn after an access through POSTINCn or POSTDECn with no write of
//     the pointer and no access through INDFn, PLUSWn or PREINCn between: it adds the byte before
//     that step.
// Every other ADDWF on an indirect register (the first access after a pointer write, or after an
// INDFn access, into W or F) gpsim runs right, and so every other instruction (ADDWFC too).
//
//   if (hasGpsimAddwfFault(readHex(hexPath))) ...  // a wrong result there may be gpsim's
#pragma once

#include "HexFile.h"

#include <cstdint>

namespace zul::testing {

// The byte address of the first ADDWF of the image that gpsim 0.31 runs wrong, by the rules above
// (the instructions before it are followed back in address order to a write of its pointer, an
// access that sets gpsim's address, a jump, call or return, or 16 instructions); -1 when none.
int64_t firstGpsimAddwfFault(const HexImage& image);

inline bool hasGpsimAddwfFault(const HexImage& image) { return firstGpsimAddwfFault(image) >= 0; }

}  // namespace zul::testing
