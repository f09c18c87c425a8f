// The disassembler of 12-bit and 14-bit code images: a HEX file or a raw binary image to a text
// listing.
//
// In: the input file (Intel HEX, or a binary image of little-endian words read up to the 16,384
// words of the image), the core, the label style and the number format. Out: the listing file, one
// line per loaded word: words below 0x2000 decoded (branch targets labelled in the label styles),
// configuration and ID words above it shown as address and word. A word that still reads 0xFFFF is
// empty and not listed. The input is read before the output is written, and the output is written
// whole or not at all.
#pragma once

#include "CoreWordDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

struct DisassemblyOptions {
    bool core14 = false;    // false: the 12-bit core
    bool hexInput = false;  // false: a binary image
    ListingFormat format;
};

inline constexpr size_t kCodeImageWords = 0x4000;

// The code image of a HEX file's data records (words outside 0x0000-0x3FFF dropped) or of a binary
// image; 0xFFFF where nothing was loaded.
std::vector<uint16_t> LoadCodeImage(const std::string& bytes, bool hexInput);

// The listing text of a code image.
std::string ListCodeImage(CodeWords image, const CoreWordDecoder& decoder, const ListingFormat& format);

// One run; false, with errorText naming the file and the reason, when the input cannot be read or
// the output cannot be written.
bool DisassembleImageFile(const std::string& input, const std::string& output, const DisassemblyOptions& options,
                          std::string* errorText);

}  // namespace zul
