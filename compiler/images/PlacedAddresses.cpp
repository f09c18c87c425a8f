// What the link placed: the look-ups of the writers.
#include "PlacedAddresses.h"

namespace zul::compiler {

// Looks up what the link placed, by label or routine name, in maps filled beforehand; a miss
// returns false and leaves the output arguments untouched, so callers must test the result before
// reading them.
bool PlacedAddresses::FindImageOfLabel(uint16_t label, uint32_t& codeAddress) const {
    const auto found = labels_.find(label);
    if (found == labels_.end()) return false;
    codeAddress = found->second;
    return true;
}

bool PlacedAddresses::FindConstTableData(uint16_t routineName, uint32_t& firstDataWord, uint8_t& lastByte) const {
    const auto found = tables_.find(routineName);
    if (found == tables_.end()) return false;
    firstDataWord = found->second.firstDataWord;
    lastByte = found->second.lastByte;
    return true;
}

}  // namespace zul::compiler
