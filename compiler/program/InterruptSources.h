// The interrupt sources: what #INT_xxx, #INT_GLOBAL, #INT_DEFAULT and #priority name.
//
// In: the part family the build compiles (at compile set-up), source names from the interrupt directives
// with the part's set of sources, #priority texts, and the procedure numbers of handler functions.
// Out: a source's position in the family's list, its flag, enable and priority bits, the handler
// and the options of each source, and the order in which the interrupt dispatcher tests the
// sources.
//
// Handler slots: -1 the #INT_DEFAULT handler, 0 the #INT_GLOBAL handler, 1 to 51 the sources.
#pragma once

#include "InterruptPriorityBits.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul::compiler {

inline constexpr uint8_t kNoInterrupt = 255;
inline constexpr uint16_t kDefaultHandlerSlot = 0xFFFF;  // slot -1, as FindInterruptOfHandler answers it
inline constexpr uint16_t kNoHandlerSlot = 0xFFFE;

// Option bits of a source.
namespace interrupt_option {
inline constexpr uint8_t Fast = 1;     // a fast, high-priority handler
inline constexpr uint8_t NoClear = 2;  // the dispatcher leaves the flag set
}  // namespace interrupt_option

class InterruptSources {
public:
    InterruptSources();

    // Resets the priority order; loads the list of the part family's sources and its bit tables
    // (the SX family's list has the names only). A family without a list changes nothing more.
    void LoadInterruptList(uint8_t family);
    // The flag and enable bits as the selected part keeps them (a few parts keep PIR1 and PIE1 at
    // other addresses than the list's); an empty name gives the list's own bits.
    void UsePartRegisters(const std::string& part);
    // The procedure store's set-up: no slot has a handler.
    void ClearInterruptHandlers() { handlers_.fill(0); }

    // The position of the source of that name that the part has, or kNoInterrupt.
    uint8_t FindInterrupt(const std::string& name, uint64_t partSources) const;
    // Moves the sources named (comma-separated) to the front of the priority order, in the order
    // given. True when the list is empty or names a source the part lacks or one named before.
    bool ParsePriorityList(std::string& text, uint64_t partSources);
    // The position tested n-th (1 to 51).
    uint8_t InterruptAtPriority(int n) const;

    void SetInterruptHandler(int slot, uint16_t procedure);
    uint16_t GetInterruptHandler(int slot) const;
    bool HasInterruptHandler(int slot) const { return GetInterruptHandler(slot) != 0; }
    // The highest slot whose handler is the procedure (slot -1 as kDefaultHandlerSlot), or kNoHandlerSlot.
    uint16_t FindInterruptOfHandler(uint16_t procedure) const;
    void SetInterruptOptions(int position, uint8_t options);
    uint8_t InterruptOptions(int position) const;
    bool AnyInterruptHandler(bool defaultSlot, bool globalSlot, bool sources) const;
    bool AnyFastInterrupt() const;

    uint16_t InterruptFlagBit(int position) const;
    uint16_t InterruptEnableBit(int position) const;
    uint16_t InterruptPriorityBit(int position) const { return InterruptPriorityBitOf(position); }

private:
    void loadBits(const std::string& part);
    static bool isPosition(int position) { return position >= 1 && position <= kInterruptPositions; }

    const InterruptList* list_ = nullptr;
    std::array<uint16_t, kInterruptPositions + 1> flagBits_{};
    std::array<uint16_t, kInterruptPositions + 1> enableBits_{};
    std::array<uint8_t, kInterruptPositions + 1> priorityOrder_{};  // entry n: the position tested n-th
    std::array<uint16_t, kInterruptPositions + 2> handlers_{};      // slot s at index s + 1
    std::array<uint8_t, kInterruptPositions + 1> options_{};
};

}  // namespace zul::compiler
