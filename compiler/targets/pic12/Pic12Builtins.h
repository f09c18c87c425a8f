// The 12-bit build's built-in set and the registers its built-ins work on.
//
// In: nothing. Out: the only names the 12-bit build registers (one 8-bit timer, no interrupts, no
// peripheral modules), the rows it gives its own generator (port directions through the TRIS
// instruction, Timer 0 and the watchdog through OPTION, READ_BANK/WRITE_BANK through FSR bits 5 and
// 6, RESET_CPU), and the registers of the shared generators: STATUS 3, FSR 4 and INDF 0, no PCLATH.
#pragma once

#include "BuiltinSet.h"
#include "PartModelRules.h"

namespace zul::compiler {

const BuiltinSet& Pic12BuiltinSet();
const BuiltinRegisters& Pic12BuiltinRegisters();

}  // namespace zul::compiler
