// The interrupt sources: the loaded list, handlers, options and the #priority order.
#include "InterruptSources.h"

#include <algorithm>

namespace zul::compiler {

// Keeps one build's view of the interrupt sources in arrays indexed by list position, with
// handlers shifted by one so that slot -1 fits. Loading a family's list resets the test order and
// fills the flag and enable bits, which are worked out again once the part is known. Names are
// turned into positions against the loaded list and the part's source mask, and #priority reorders
// the positions by the same lookup. The order stays a permutation of the positions throughout.
InterruptSources::InterruptSources() {
    for (int n = 1; n <= kInterruptPositions; ++n) priorityOrder_[static_cast<size_t>(n)] = static_cast<uint8_t>(n);
}

void InterruptSources::LoadInterruptList(uint8_t family) {
    for (int n = 1; n <= kInterruptPositions; ++n) priorityOrder_[static_cast<size_t>(n)] = static_cast<uint8_t>(n);
    const InterruptList* list = InterruptListOfFamily(family);
    if (!list) return;
    list_ = list;
    loadBits({});
}

void InterruptSources::UsePartRegisters(const std::string& part) {
    if (list_) loadBits(part);
}

void InterruptSources::loadBits(const std::string& part) {
    flagBits_.fill(0);
    enableBits_.fill(0);
    // Both tables were cleared first, so a list without bit tables answers 0 for each source and
    // keeps nothing from an earlier family.
    if (!list_->hasBitTables) return;
    for (size_t k = 0; k < list_->entries.size() && k < kInterruptPositions; ++k) {
        flagBits_[k + 1] = InterruptBitOnPart(part, list_->entries[k].flagBit);
        enableBits_[k + 1] = InterruptBitOnPart(part, list_->entries[k].enableBit);
    }
}

uint8_t InterruptSources::FindInterrupt(const std::string& name, uint64_t partSources) const {
    if (!list_) return kNoInterrupt;
    for (size_t k = 0; k < list_->entries.size(); ++k) {
        const int position = static_cast<int>(k) + 1;
        if (position > kLastMatchablePosition) break;
        // Bit n of partSources stands for position n, so the first entry is tested at bit 1, not
        // bit 0.
        if (name == list_->entries[k].name && (partSources >> position & 1) != 0) return static_cast<uint8_t>(position);
    }
    return kNoInterrupt;
}

bool InterruptSources::ParsePriorityList(std::string& text, uint64_t partSources) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
    if (text.empty()) return true;
    size_t next = 1;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string name = text.substr(0, comma);
        // The text is consumed name by name. After a failure it holds what follows the bad name,
        // and the moves already made stay in force.
        text.erase(0, comma == std::string::npos ? text.size() : comma + 1);
        const uint8_t position = FindInterrupt(name, partSources);
        if (position == kNoInterrupt) return true;
        // Only sources not moved before stand at or after the next place.
        auto begin = priorityOrder_.begin() + static_cast<std::ptrdiff_t>(next);
        auto found = std::find(begin, priorityOrder_.end(), position);
        if (found == priorityOrder_.end()) return true;
        // Rotating keeps the other sources in their relative order: from 1 2 3 4 5, naming 4 and
        // then 2 gives 4 1 2 3 5 and then 4 2 1 3 5.
        std::rotate(begin, found, found + 1);
        ++next;
    }
    return false;
}

uint8_t InterruptSources::InterruptAtPriority(int n) const {
    return isPosition(n) ? priorityOrder_[static_cast<size_t>(n)] : 0;
}

void InterruptSources::SetInterruptHandler(int slot, uint16_t procedure) {
    if (slot >= -1 && slot <= kInterruptPositions) handlers_[static_cast<size_t>(slot + 1)] = procedure;
}

uint16_t InterruptSources::GetInterruptHandler(int slot) const {
    return slot >= -1 && slot <= kInterruptPositions ? handlers_[static_cast<size_t>(slot + 1)] : 0;
}

uint16_t InterruptSources::FindInterruptOfHandler(uint16_t procedure) const {
    // Zero marks an empty slot, so searching for it would match the first slot without a handler.
    if (procedure == 0) return kNoHandlerSlot;
    for (int slot = kInterruptPositions; slot >= -1; --slot)
        if (GetInterruptHandler(slot) == procedure) return static_cast<uint16_t>(slot);
    return kNoHandlerSlot;
}

void InterruptSources::SetInterruptOptions(int position, uint8_t options) {
    if (isPosition(position)) options_[static_cast<size_t>(position)] = options;
}

uint8_t InterruptSources::InterruptOptions(int position) const {
    return isPosition(position) ? options_[static_cast<size_t>(position)] : 0;
}

bool InterruptSources::AnyInterruptHandler(bool defaultSlot, bool globalSlot, bool sources) const {
    if (defaultSlot && HasInterruptHandler(-1)) return true;
    if (globalSlot && HasInterruptHandler(0)) return true;
    for (int position = 1; sources && position <= kInterruptPositions; ++position)
        if (HasInterruptHandler(position)) return true;
    return false;
}

bool InterruptSources::AnyFastInterrupt() const {
    for (int position = 1; position <= kInterruptPositions; ++position)
        if (HasInterruptHandler(position) && (InterruptOptions(position) & interrupt_option::Fast) != 0) return true;
    return false;
}

uint16_t InterruptSources::InterruptFlagBit(int position) const {
    return isPosition(position) ? flagBits_[static_cast<size_t>(position)] : 0;
}

uint16_t InterruptSources::InterruptEnableBit(int position) const {
    return isPosition(position) ? enableBits_[static_cast<size_t>(position)] : 0;
}

}  // namespace zul::compiler
