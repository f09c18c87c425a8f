// The 12-bit-core relocator of imported COFF objects, as gplink patches the same objects.
//
// In: a 12-bit part record, the relocation site. Out: the patched words. Code addresses are words.
#pragma once

#include "CoffRelocator.h"

namespace zul::compiler {

class Pic12CoffRelocator final : public CoffRelocator {
public:
    Pic12CoffRelocator();
    RelocationOutcome Apply(const CoffPartFacts& part, const CoffRelocationSite& site, uint16_t& w,
                            uint16_t& w2) const override;
};

}  // namespace zul::compiler
