// The peripheral description file "sfr.txt" and the parser that turns one of its sections and a copy of
// the target's RAM into the text of the Peripherals window.
//
// The file holds one section per peripheral: a tag line ("#ADC") and the lines up to the end of file, the
// first empty line or the next line beginning with "#". In a section, after "//" comments are removed:
//   ":" NAME "," ADDRESS "," MASK { "(" FEATURE ")" }             a register (hex address and mask)
//   "!" GROUP "," REG "." BIT [":" WIDTH] { "," ... } { "(" ["!"] FEATURE ")" }   a named bit group
//   NUMBER ":" TEXT                                                 the name of a value of the group above
// Hex fields use the digits 0-9 and A-F (upper case). A line is used only when every condition holds for
// the part's feature list; a malformed line defines nothing.
//
// In: the section's lines, the RAM image (bytes by data address), the part's features.
// Out: one line per register (name, address, bit pattern, value), two empty lines, one line per group
// (name, fields, value, value name). A register whose address lies outside the RAM image shows no
// value ("-" bits, "--" value), and neither do the groups that read it.
// Errors: SfrError for a file that cannot be read and for a value-name line whose number is not a
// decimal integer (0 to 65535); its text is ready to show.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zul::debugger {

class SfrError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One register: its name, address, the mask of the bits that exist, and the byte read from the RAM
// image (none when the address lies outside it).
struct TRegister {
    std::string name;
    int address = 0;
    int mask = 0;
    std::optional<uint8_t> value;
    std::optional<int> MaskedValue() const;
};

// One field of a bit group: `width` bits of a register from `firstBit` on.
struct TBits {
    const TRegister* reg = nullptr;
    int firstBit = 0;
    int width = 1;
    std::optional<int64_t> Value() const;
};

// A named group of fields; its value joins the fields from bit 0 upwards in list order.
struct TBitGroup {
    std::string name;
    std::vector<TBits> fields;
    std::vector<std::string> valueNames;
    std::optional<int64_t> Value() const;
    std::string ValueName() const;  // empty when the value has no (or an empty) name
    void SetValueName(std::size_t index, const std::string& text);
};

class TFileProcessor {
public:
    // Parses `lines` against `ram` and `features` and returns the formatted lines. Throws SfrError.
    std::vector<std::string> Process(std::span<const uint8_t> ram, const std::vector<std::string>& features,
                                     const std::vector<std::string>& lines);

    const std::vector<std::unique_ptr<TRegister>>& Registers() const { return registers_; }
    const std::vector<std::unique_ptr<TBitGroup>>& Groups() const { return groups_; }
    TRegister* FindRegister(std::string_view name) const;

private:
    TRegister& RegisterNamed(const std::string& name);
    TBitGroup& GroupNamed(const std::string& name);

    std::vector<std::unique_ptr<TRegister>> registers_;
    std::vector<std::unique_ptr<TBitGroup>> groups_;
};

// The section `tag` of an sfr.txt text: its lines (CR LF, CR or LF line ends), none when the tag is
// missing.
std::vector<std::string> ReadPeripheralSection(std::istream& in, std::string_view tag);
// The same from a file. Throws SfrError("Error reading " + file) when it cannot be read.
std::vector<std::string> LoadPeripheralSection(const std::filesystem::path& sfrFile, std::string_view tag);

// A fresh TFileProcessor over one section. Throws SfrError.
std::vector<std::string> ProcessPeripheralSection(std::span<const uint8_t> ram,
                                                  const std::vector<std::string>& features,
                                                  const std::vector<std::string>& sectionLines);

// A section the Peripherals window offers: its tag and caption.
struct PeripheralSectionTag {
    std::string tag;
    std::string caption;
    bool operator==(const PeripheralSectionTag&) const = default;
};
// The sections a part offers, in the window's order.
std::vector<PeripheralSectionTag> PeripheralSectionsOf(const DeviceFileRecord& part);
// The part's features that conditions test, ending with the part's name.
std::vector<std::string> PeripheralFeaturesOf(const DeviceFileRecord& part);

}  // namespace zul::debugger
