// The PIC18 relocator of imported COFF objects, as gplink patches the same objects.
//
// In: a PIC18 part record, the relocation site. Out: the patched words. Addresses are bytes.
#pragma once

#include "CoffRelocator.h"

namespace zul::compiler {

class Pic18CoffRelocator final : public CoffRelocator {
public:
    Pic18CoffRelocator();
    RelocationOutcome Apply(const CoffPartFacts& part, const CoffRelocationSite& site, uint16_t& w,
                            uint16_t& w2) const override;
};

}  // namespace zul::compiler
