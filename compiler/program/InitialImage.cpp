// The initial image: bit fields, bytes and wider values, and addresses.
#include "InitialImage.h"

namespace zul::compiler {

// Gives initializers a byte map that grows as they write: both setters turn a bit position into a
// byte number by dividing by 8, ignore byte 0, and reach entries through one lookup that adds zero
// entries up to the byte asked for.
ImageEntry& InitialImage::at(uint32_t k) {
    if (entries_.size() < k) entries_.resize(k);
    return entries_[k - 1];
}

void InitialImage::SetInitialBits(uint32_t position, uint32_t value, unsigned width) {
    const uint32_t k = position / 8;
    const unsigned shift = position % 8;
    if (k == 0) return;
    ImageEntry& first = at(k);
    if (width >= 8) {
        first.value = static_cast<uint8_t>(value << shift);
    } else {
        const uint32_t mask = (1u << width) - 1;
        // Width 3 at position 10 replaces only bits 2 to 4 of byte 1.
        first.value = static_cast<uint8_t>((first.value & ~(mask << shift)) | (value & mask) << shift);
    }
    // Finish the first entry before the loop, because at() may grow the vector and invalidate this
    // reference.
    first.id = 0;
    const unsigned bytes = width > 15 ? width / 8 : 1;
    for (unsigned n = 1; n < bytes; ++n) at(k + n) = ImageEntry{static_cast<uint8_t>(value >> (8 * n)), 0};
}

void InitialImage::SetInitialAddress(uint32_t position, uint16_t offset, uint16_t id, unsigned bits) {
    const uint32_t k = position / 8;
    if (k == 0) return;
    at(k) = ImageEntry{offset, id};
    for (unsigned n = 1; n < bits / 8; ++n) at(k + n) = ImageEntry{0, kContinuesAddress};
}

}  // namespace zul::compiler
