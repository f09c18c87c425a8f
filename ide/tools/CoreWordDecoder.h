// What the disassembler of code images knows of a 12-bit or 14-bit core: which words branch where,
// and the listing text of each word.
//
// In: the code image (one 16-bit word per word address, 0xFFFF where nothing was loaded), a word
// address and the listing's label style and number format. Out: the target of a CALL or GOTO after
// page resolution (the page instructions just before the branch), and the instruction text:
// mnemonics padded so that operands start in column 8, registers and literals in the chosen number
// format, branch targets as labels or addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zul {

enum class LabelStyle { Addresses = 0, CLabel = 1, McAsmLabel = 2 };
enum class NumberFormat { Simple = 0, Asm = 1, C = 2 };

struct ListingFormat {
    LabelStyle labels = LabelStyle::CLabel;
    NumberFormat numbers = NumberFormat::C;
};

using CodeWords = std::span<const uint16_t>;

class CoreWordDecoder {
public:
    virtual ~CoreWordDecoder() = default;
    // The word address a CALL or GOTO at `address` reaches; nothing for any other word.
    virtual std::optional<uint16_t> BranchTarget(CodeWords image, uint16_t address) const = 0;
    // The instruction text of the word at `address`; "???" for a word the core does not define,
    // empty for a word wider than the core's instructions.
    virtual std::string InstructionText(CodeWords image, uint16_t address, const ListingFormat& format) const = 0;
};

std::unique_ptr<CoreWordDecoder> MakeCore12Decoder();
std::unique_ptr<CoreWordDecoder> MakeCore14Decoder();

// A register or literal of at most 8 bits: one or two upper-case hexadecimal digits, decorated by
// the number format when the value is 10 or more (Simple "1F", ASM "1Fh" and "0FFh", C "0x1F").
std::string RegisterText(unsigned value, NumberFormat format);
// A branch target: "  L" + four digits in the label styles, "  " + four digits for Addresses.
std::string TargetText(uint16_t target, LabelStyle style);

}  // namespace zul
