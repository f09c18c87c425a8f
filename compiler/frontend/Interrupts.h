// The interrupt sources a program may name in #int_xxx and #priority directives.
//
// In: the family letter of the build (at compile set-up), names from the directives, and the
// selected part's set of interrupt sources (bit p = the part has position p of the family's list).
// Out: the position of a named source, the options its directive gave (FAST, NOCLEAR), and the order
// in which the interrupt dispatcher tests the sources.
//
// This is the part of the interrupt unit that the directives need; the flag, enable and priority
// bits of each source and the handler table belong to the same unit and are added with the code
// that uses them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

inline constexpr uint8_t kNoInterrupt = 255;
inline constexpr size_t kInterruptPositions = 51;
// Positions above this are never found.
inline constexpr uint8_t kHighestFindablePosition = 47;

namespace interrupt_option {
inline constexpr uint8_t Fast = 1;     // a fast, high-priority handler
inline constexpr uint8_t NoClear = 2;  // the dispatcher does not clear the source's flag
}  // namespace interrupt_option

class Interrupts {
public:
    // Loads the name list of the family ("H" PIC18, "M" 14-bit core; "B" has none) and resets the
    // priority order to 1, 2, ... 51 and every option to 0.
    void LoadInterruptTable(char familyLetter);
    // The position of the first entry named exactly so that the part has; kNoInterrupt when none.
    uint8_t FindInterrupt(const std::string& name, uint64_t partSet) const;
    // #priority: the named sources move to the front of the order, in the order given. True when the
    // list has an error (an unknown name, a name given twice, or no name at all).
    bool ParsePriorityList(const std::string& text, uint64_t partSet);
    // The position tested n-th (n from 1).
    uint8_t InterruptAtPriority(size_t n) const { return order_.at(n - 1); }
    void SetInterruptOptions(uint8_t position, uint8_t options) { options_.at(position - 1) = options; }
    uint8_t InterruptOptions(uint8_t position) const { return options_.at(position - 1); }

private:
    const std::vector<const char*>* names_ = nullptr;
    std::array<uint8_t, kInterruptPositions> order_{};
    std::array<uint8_t, kInterruptPositions> options_{};
};

}  // namespace zul::compiler
