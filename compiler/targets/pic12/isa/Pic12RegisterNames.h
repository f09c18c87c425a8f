// The special-register names of each 12-bit part, as its listing shows them.
//
// In: a part's name ("PIC12F509" or "12F509") and a data address (bank = address >> 5). Out: the
// name of the register there, empty where the part has none or the table does not know the part.
#pragma once

#include "isa/PartRegisterNames.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zul::pic12 {

// The registers of the part in banks 0 to 3, less INDF, PCL, STATUS and FSR; empty for a part the
// table does not know.
std::span<const isa::NamedRegister> Pic12NamedRegistersOfPart(std::string_view part);

// The name of the register at `address`: INDF, PCL, STATUS and FSR in every bank; the others from the
// part's table, rows 0x00..0x0F of banks 1 to 3 as bank 0's unless the part has a register of the
// bank's own there.
std::string_view Pic12RegisterName(std::string_view part, uint16_t address);

}  // namespace zul::pic12
