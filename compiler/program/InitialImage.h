// The initial image of the variable being declared: what each of its bytes holds at start-up.
//
// In: the values and addresses the initializer parser finds, each at a bit position of the variable
// (position 8 is bit 0 of the first byte). Out: one entry per byte, from byte 1: a constant byte
// (id 0), the first byte of the address of identifier id plus an offset, or a further byte of such an
// address (id kContinuesAddress, nothing of its own).
//
// The offset of an address is kept whole, so that the address of an element deep inside a large
// array starts from the right byte.
#pragma once

#include <cstdint>
#include <vector>

namespace zul::compiler {

struct ImageEntry {
    uint16_t value = 0;  // the byte (id 0), or the offset added to the address of id
    uint16_t id = 0;
    bool operator==(const ImageEntry&) const = default;
};

inline constexpr uint16_t kContinuesAddress = 0xFFFF;

class InitialImage {
public:
    void Clear() { entries_.clear(); }
    // One zero entry per byte.
    void FillZero(uint32_t bytes) { entries_.assign(bytes, ImageEntry{}); }

    // A value of width bits (1 to 8, 16 or 32) at a bit position; wider values fill the bytes after
    // the first, low byte first.
    void SetInitialBits(uint32_t position, uint32_t value, unsigned width);
    // The address of id plus offset at the byte of a bit position, taking bits / 8 bytes.
    void SetInitialAddress(uint32_t position, uint16_t offset, uint16_t id, unsigned bits);

    // Zero entries up to this many bytes.
    void PadTo(uint32_t bytes) {
        if (entries_.size() < bytes) entries_.resize(bytes);
    }

    uint32_t InitialImageLength() const { return static_cast<uint32_t>(entries_.size()); }
    // Entry k, counted from 1; a missing entry reads as a zero byte.
    ImageEntry entry(uint32_t k) const { return k >= 1 && k <= entries_.size() ? entries_[k - 1] : ImageEntry{}; }
    const std::vector<ImageEntry>& entries() const { return entries_; }

private:
    ImageEntry& at(uint32_t k);

    std::vector<ImageEntry> entries_;
};

}  // namespace zul::compiler
