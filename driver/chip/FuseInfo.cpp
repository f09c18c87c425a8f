/*
 * Answers questions about configuration words from a part record's keyword slots. The slots are
 * walked from 1 up to the first one with keyword 0, which ends the list.
 */
#include "FuseInfo.h"

#include "ChipFamily.h"

#include <algorithm>

namespace zul::drv {

int ConfigWordCount(const DEVICE_RECORD& record) {
    if (!FuseFamilyOf(record).configWordsFromSlots) return 1;
    // Gives the highest word number, not how many differ: slots for words 1, 2 and 6 give 6.
    int count = 1;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        count = std::max<int>(count, slot.fuseWord);
    }
    return count;
}

std::string FuseKeywordsText(const DEVICE_RECORD& record, const DeviceDatabase& devices, int fuseWord, unsigned word) {
    std::string text;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        if (slot.fuseWord != fuseWord) continue;
        // A slot with mask 0 and value 0 would match every word.
        if (slot.mask == 0) continue;
        // With mask 0x0003 and value 0x0002, word 0x3FF2 matches and 0x3FF3 does not.
        if ((word & slot.mask) == slot.value) text += " " + devices.GetKeywordName(slot.keyword);
    }
    return text;
}

bool FuseReservedMask(const DEVICE_RECORD& record, const DeviceDatabase& devices, uint16_t& mask) {
    if (!FuseFamilyOf(record).reservedConfigBits) return false;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        if (devices.GetKeywordName(slot.keyword) == "RESERVED") {
            // The mask is written only when true is returned.
            mask = slot.value & slot.mask;
            return true;
        }
    }
    return false;
}

}  // namespace zul::drv
