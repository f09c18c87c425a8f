// The special-register names of each 14-bit part, as its listing shows them.
//
// In: a part's name ("PIC16F628A" or "16F628A") and a data address. Out: the name of the register
// there, empty where the part has none or the table does not know the part.
#pragma once

#include "isa/PartRegisterNames.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zul::pic14 {

// The registers of the part in rows 0x00..0x1F of banks 0 to 3, less the ones every bank mirrors;
// empty for a part the table does not know.
std::span<const isa::NamedRegister> Pic14NamedRegistersOfPart(std::string_view part);

// The name of the register at `address` (bank = address >> 7): the registers every bank mirrors
// (INDF, PCL, STATUS, FSR, PCLATH, INTCON) in every bank, the others from the part's table.
std::string_view Pic14RegisterName(std::string_view part, uint16_t address);

}  // namespace zul::pic14
