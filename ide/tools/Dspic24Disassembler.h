// The disassembler of 24-bit (dsPIC30F/33F) HEX images.
//
// In: an Intel HEX file of a dsPIC program (four bytes per instruction word, the fourth ignored).
// Out: the listing of program addresses 0x0000 to 0x1000, one line per even address: the address
// (five digits), the word (six digits) and the instruction text. An address no record sets holds
// the erased word 0xFFFFFF. The first word of a two-word instruction (CALL, GOTO, DO) has an empty
// line; its text is written with its second word, as a line for the first word's address followed
// by the second word's own line "NOP".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

inline constexpr size_t kDspicImageEntries = 0x4000;  // program addresses 0x0000-0x3FFF
inline constexpr uint32_t kDspicListedEnd = 0x1000;   // the listing ends with this address
inline constexpr uint32_t kDspicErased = 0xFFFFFF;

// The image of a HEX file's data records, indexed by program address (byte address / 2).
std::vector<uint32_t> LoadDspicImage(const std::string& hexText);

class Dspic24Decoder {
public:
    // The listing line(s) of the word at a program address, without the final line end; an empty
    // text when the word has no text of its own.
    std::string Decode24BitWord(uint32_t address, uint32_t word);

private:
    std::string secondWord(uint32_t address, uint32_t word);

    uint32_t pending_ = 0;  // the low 20 bits of a first word waiting for its second; 0 when none
};

// The instruction text of one word, without the address and word columns and without the
// two-word instructions (empty for their first words, "NOP  0x...." for a second word alone).
std::string DspicInstructionText(uint32_t address, uint32_t word);

// The whole listing of an image.
std::string ListDspicImage(const std::vector<uint32_t>& image);

// One run; false, with errorText naming the file and the reason, when the input cannot be read or
// the output cannot be written.
bool Disassemble24BitHexFile(const std::string& input, const std::string& output, std::string* errorText);

}  // namespace zul
