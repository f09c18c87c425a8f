// Part selection, the #device options and the part facts that directives and GETENV read.
#include "frontend/SelectedPart.h"

#include "frontend/CompileSession.h"
#include "targets/Target.h"

#include <array>

namespace zul::compiler {

namespace {

// A plain substring test, so an option is found at any position and one word can carry several
// options.
bool contains(const std::string& text, const char* option) { return text.find(option) != std::string::npos; }

}  // namespace

SelectedPart::SelectedPart(CompileSession& session) : session_(session) {}

// The record, clock and ADC setting keep their values until SelectDevice runs. pointerBytes_ has
// to be reset because SelectDevice and ParseDeviceOptions read its old value before they renew it.
void SelectedPart::ResetTargetOptions()
{
    locked_ = false;
    selected_ = false;
    pointerBytes_ = 1;
}

bool SelectedPart::SelectDevice(const std::string& name)
{
    // These four fields take their defaults before the lookup, so they change even when the name
    // is not found; the flags, the record and pointerBytes_ change only after a successful search.
    clock_ = 4000000;
    pointerBits_ = 16;
    adcBits_ = 8;
    writeEepromAsync_ = false;
    DEVICE_RECORD found;
    if (!session_.database().FindDeviceRecord(name, found))
        return false;
    record_ = found;
    stackDepth_ = record_.get(device_field::stacksize);
    locked_ = false;
    selected_ = true;
    icdMode_ = false;
    emulator_ = false;
    const uint8_t family = CoreType();
    if ((family == 0 || family == 5) && pointerBytes_ == 2)
        pointerBits_ = 8;
    // Derived last, once the family rule above has settled pointerBits_: 16 bits give 2 bytes, 8
    // bits give 1.
    pointerBytes_ = pointerBits_ > 8 ? 2 : 1;
    return true;
}

uint8_t SelectedPart::CompilerFamily() const { return session_.target().constants().family; }

bool SelectedPart::ParseDeviceOptions(const std::string& word)
{
    bool matched = false;
    if (word.rfind("*=", 0) == 0) {
        // The record again: undoes the program-memory change of an earlier ICD option.
        DEVICE_RECORD again;
        if (session_.database().FindDeviceRecord(DeviceName(), again))
            record_ = again;
    }
    if (contains(word, "WRITE_EEPROM=ASYNC")) {
        writeEepromAsync_ = true;
        matched = true;
    }
    if (contains(word, "*=16")) {
        pointerBits_ = 16;
        matched = true;
    } else if (contains(word, "*=8")) {
        pointerBits_ = 8;
        matched = true;
    }
    const uint8_t family = CoreType();
    if ((family == 0 || family == 5) && pointerBytes_ == 2)
        pointerBits_ = 8;
    pointerBytes_ = pointerBits_ > 8 ? 2 : 1;
    if (contains(word, "ADC=16")) {
        adcBits_ = 16;
        matched = true;
    }
    if (contains(word, "ADC=10") || contains(word, "ADC=11") || contains(word, "ADC=12")) {
        adcBits_ = 10;
        matched = true;
    }
    if (contains(word, "ADC=8")) {
        adcBits_ = 8;
        matched = true;
    }
    // On a part without a debugger type the option counts as unmatched, and neither icdMode_ nor
    // the record changes.
    if ((contains(word, "ICD=TRUE") || contains(word, "ICD=1")) && PartHasIcd()) {
        icdMode_ = true;
        matched = true;
        if (session_.database().FindDebuggerRecord(IcdType(), debugger_)) {
            // The part's program memory ends where the debugger's reserved program memory begins.
            const uint32_t reservedStart = debugger_.get(debugger_field::rrstart);
            // Tests the old word at 532, so it must run before that word is replaced below; in the
            // other order a zero there would already be lost.
            if (record_.bytes[931] > 0 && reservedStart > 0 && record_.readWord(532) == 0)
                --record_.bytes[931];
            record_.writeWord(532, static_cast<uint16_t>(reservedStart / 2));
        }
    }
    if (contains(word, "EMULATOR=TRUE") || contains(word, "EMULATOR=1")) {
        emulator_ = true;
        matched = true;
    }
    return matched;
}

std::string SelectedPart::IcdForcedFusesText() const
{
    std::string text;
    for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount; ++j) {
        const uint8_t keyword = debugger_.forcedFuse(j);
        // Zero entries are skipped rather than ending the loop, so a gap does not hide later
        // keywords.
        if (keyword == 0)
            continue;
        const std::string name = session_.database().GetKeywordName(keyword);
        uint16_t mask, value;
        uint8_t word;
        // FindFuseKeyword assigns word only when it succeeds, so word must be tested second. Names
        // in fuse word 0 are left out. Accepted names A and B give ",A,B".
        if (FindFuseKeyword(name, mask, value, word) && word > 0)
            text += "," + name;
    }
    return text;
}

uint32_t SelectedPart::RomSize() const { return record_.maxCodeSize(); }

uint8_t SelectedPart::FlashWriteSize() const
{
    static const std::array<uint8_t, 6> kWriteSizes = {0, 2, 8, 8, 8, 8};
    const uint8_t type = ProgramWriteType();
    return type < kWriteSizes.size() ? kWriteSizes[type] : 0;
}

uint8_t SelectedPart::FlashEraseSize() const
{
    static const std::array<uint8_t, 6> kEraseSizes = {0, 2, 8, 64, 64, 64};
    const uint8_t type = ProgramWriteType();
    return type < kEraseSizes.size() ? kEraseSizes[type] : 0;
}

bool SelectedPart::PinExists(char portLetter, unsigned bit) const
{
    if (bit > 7 || portLetter == 'I')
        return false;
    return (record_.portMask(portLetter) >> bit) & 1;
}

std::string SelectedPart::keywordName(const KEYWORD_SLOT& slot) const
{
    return session_.database().GetKeywordName(slot.keyword);
}

int SelectedPart::filledSlotCount() const
{
    int n = 0;
    // Slots are numbered from 1, so with n slots counted the next probe is slot n + 1. The limit
    // is tested first, which keeps the probe from going past slot kPic18Slots.
    while (n < kPic18Slots && !keywordName(record_.keywordSlot(n + 1)).empty())
        ++n;
    return n;
}

bool SelectedPart::FindFuseKeyword(const std::string& name, uint16_t& mask, uint16_t& value, uint8_t& word) const
{
    const int filled = filledSlotCount();
    for (int i = 1; i <= filled; ++i) {
        const KEYWORD_SLOT slot = record_.keywordSlot(i);
        if (keywordName(slot) != name)
            continue;
        mask = slot.mask;
        value = slot.value;
        word = slot.fuseWord;
        return true;
    }
    // The three outputs are left as the caller had them, so they may be read only after a true
    // result.
    return false;
}

uint8_t SelectedPart::FuseWordCount() const
{
    uint8_t highest = 1;
    const int filled = filledSlotCount();
    for (int i = 1; i <= filled; ++i) {
        const uint8_t word = record_.keywordSlot(i).fuseWord;
        // Without the exclusion a single 255 slot would decide the count; words 1, 3 and 255 give
        // 3.
        if (word != 255 && word > highest)
            highest = word;
    }
    return highest;
}

uint16_t SelectedPart::FuseWordDefault(uint8_t word) const
{
    uint16_t value = 0;
    const int filled = filledSlotCount();
    for (int i = 1; i <= filled; ++i) {
        const KEYWORD_SLOT slot = record_.keywordSlot(i);
        if (slot.fuseWord == word)
            value |= slot.mask;
        // Matched by name, whatever the slot's fuseWord is. The mask's bits are cleared, then set
        // from value: 0x00FF with mask 0x000F and value 0x0005 becomes 0x00F5.
        if (keywordName(slot) == "RESERVED")
            value = static_cast<uint16_t>((value & ~slot.mask) | slot.value);
    }
    return value;
}

std::string FamilyProductName(uint8_t family)
{
    static const std::array<const char*, 7> kProducts = {"QOA", "QOE", "QOR", "QOI", "QOW", "QOV", "QOUXA"};
    // 0x83 and 0x03 both pick entry 3; an index of 7 or more fails the size check and gives an
    // empty string.
    const unsigned index = family & 0x7F;
    return index < kProducts.size() ? kProducts[index] : "";
}

}  // namespace zul::compiler
