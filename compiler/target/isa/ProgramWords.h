// Encoding a run of image entries into program words.
// In: a core's instruction set, the image entries of consecutive program words, the word address of
// the first one. Out: one word per entry; a two-word instruction and the slot after it are encoded
// together, as a pair, so no state passes from one call to the next.
#pragma once

#include "InstructionSet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zul::isa {

std::vector<uint16_t> encodeProgramWords(const InstructionSet& isa, std::span<const InsnEntry> entries,
                                         uint32_t firstWordAddress, const EncodeContext& context);

}  // namespace zul::isa
