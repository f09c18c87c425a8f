// The interrupt name lists, FindInterrupt and the #priority order.
#include "frontend/Interrupts.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// The sources by position (from 1). A name may stand at several positions, each with other bits;
// the part's set decides which one a program gets.
const std::vector<const char*> kPic18Names = {
    "RTCC",   "TIMER0", "TIMER1",  "TIMER2", "TIMER3", "EXT",    "EXT1",   "EXT2",   "EXT3",   "RB",
    "PSP",    "AD",     "RDA",     "TBE",    "SSP",    "CCP1",   "CCP2",   "BUSCOL", "LOWVOLT", "CANIRX",
    "CANWAKE", "CANERR", "COMP",   "EEPROM", "TBE0",   "TBE1",   "TBE2",   "RDA0",   "RDA1",   "RDA2",
    "TBE2",   "TIMER4", "CCP3",    "CCP4",   "CCP5",   "CANTX2", "CANTX1", "CANTX0", "CANRX1", "CANRX0",
    "OSCF",   "LVD",    "PWMTB",   "IC3DR",  "IC2QEI", "IC1",    "TIMER5",
};

// An entry's index plus one is its bit in the part's set, so inserting or reordering names would
// shift the meaning of the sets. AD stands at 5, 6 and 7: a part with only bit 6 gets position 6.
const std::vector<const char*> kCore14Names = {
    "RTCC",   "RB",     "RC",       "EXT",    "AD",     "AD",     "AD",     "ADOF",   "TBE",    "RDA",
    "TIMER1", "TIMER2", "CCP1",     "CCP1",   "CCP2",   "SSP",    "I2C",    "PSP",    "LCD",    "COMP",
    "COMP",   "BUTTON", "BUSCOL",   "LOWVOLT", "EEPROM", "EEPROM", "USB",   "TIMER0", "EEPROM", "COMP",
    "RA",     "COMP",   "OSC_FAIL", "CCP1",   "COMP2",  "OSC_FAIL", "TBE",  "LOWVOLT", "CCP3",
};

}  // namespace

// Must run before the other methods, because order_ starts as zeros and holds no valid position.
// Any letter but H or M leaves no list, so each lookup then finds nothing.
void Interrupts::LoadInterruptTable(char familyLetter)
{
    for (size_t n = 0; n < order_.size(); ++n)
        order_[n] = static_cast<uint8_t>(n + 1);
    options_.fill(0);
    if (familyLetter == 'H')
        names_ = &kPic18Names;
    else if (familyLetter == 'M')
        names_ = &kCore14Names;
    else
        names_ = nullptr;
}

// Positions stop at 47, which keeps the shift within the 64-bit set.
uint8_t Interrupts::FindInterrupt(const std::string& name, uint64_t partSet) const
{
    if (!names_)
        return kNoInterrupt;
    for (size_t n = 0; n < names_->size() && n < kHighestFindablePosition; ++n) {
        const size_t position = n + 1;
        if (name == (*names_)[n] && ((partSet >> position) & 1))
            return static_cast<uint8_t>(position);
    }
    return kNoInterrupt;
}

bool Interrupts::ParsePriorityList(const std::string& text, uint64_t partSet)
{
    std::string list;
    for (char c : text)
        if (c != ' ' && c != '\t')
            list += c;
    if (list.empty())
        return true;
    size_t next = 0;  // the place the next named source moves to
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const uint8_t position = FindInterrupt(list.substr(start, comma - start), partSet);
        if (position == kNoInterrupt)
            return true;
        // The search skips the places already settled, so a name given twice is not found again
        // and counts as an error. Moves made before an error stay in place.
        auto found = std::find(order_.begin() + static_cast<long>(next), order_.end(), position);
        if (found == order_.end())
            return true;
        // Moves the source to place next and shifts those between back by one, keeping their
        // relative order. From 1, 2, 3, 4, naming 4 and then 2 gives 4, 1, 2, 3 and then 4, 2, 1,
        // 3.
        std::rotate(order_.begin() + static_cast<long>(next), found, found + 1);
        ++next;
        start = comma + 1;
    }
    return false;
}

}  // namespace zul::compiler
