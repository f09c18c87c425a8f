// The special-register names of parts, as the 14-bit and 12-bit listings show them: each core's
// generated table lists sets of parts whose gputils headers agree, with the registers of the set.
// In: such a table and a part's name ("PIC12F509" or "12F509"). Out: the part's registers, and the
// name at one address.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zul::isa {

struct NamedRegister {
    uint16_t address;
    const char* name;
};

// Parts whose headers name the same registers at the same addresses.
struct PartRegisterSet {
    const char* parts;  // the part names without "PIC", separated by spaces
    std::span<const NamedRegister> registers;
};

// The registers of the set that lists `part`; empty when none does.
std::span<const NamedRegister> RegistersOfPart(std::span<const PartRegisterSet> sets, std::string_view part);

// The name of the register at `address`; empty when the list has none there.
std::string_view RegisterNameAt(std::span<const NamedRegister> registers, uint16_t address);

}  // namespace zul::isa
