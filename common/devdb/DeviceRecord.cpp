// Field access of the devices.dat records: little-endian numbers, short strings, keyword slots,
// ports, bit sets and the debugger record's tables.
#include "DeviceRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <regex>

namespace zul {

namespace {

// The length byte is at 512 and the characters start at 513.
constexpr size_t kNameOffset = 512;

// Offsets of the slot fields (slot i, 1-based).
size_t slotKeywordOffset(int i) { return i <= kPartSlots ? 864 + i : 285 + i; }
// Each slot takes four bytes here, the mask word first and the value word two bytes further on.
// Slots past kPartSlots lie in a separate area with its own base.
size_t slotMaskOffset(int i) { return i <= kPartSlots ? 611 + 4 * i : 162 + 4 * i; }
// Used for PIC18 records only; the others keep this choice as one bit per slot in fuseWord2Slots.
size_t slotFuseWordOffset(int i) { return 255 + i; }

// Offset of the pin mask of a port letter; 0 when the letter has no port.
size_t portOffset(char letter) {
    // Folds lower case first, so 'b' and 'B' reach the same byte, 604.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter >= 'A' && letter <= 'G') return 603 + (letter - 'A');
    switch (letter) {
    case 'H':
        return 923;
    case 'J':
        return 924;
    case 'K':
        return 933;
    default:
        return 0;
    }
}

// Lowest byte first: 0x34, 0x12 with width 2 gives 0x1234. Each byte is widened to 64 bits before
// the shift, as shifting an int by 32 or more is undefined. The width must be at most 8, and the
// caller must keep the range inside the record.
uint64_t readBits(const std::array<uint8_t, kRecordSize>& b, size_t offset, size_t width) {
    uint64_t v = 0;
    for (size_t k = 0; k < width; ++k) v |= static_cast<uint64_t>(b[offset + k]) << (8 * k);
    return v;
}

// Stores the low 8 x width bits and drops anything above them without an error.
void writeBits(std::array<uint8_t, kRecordSize>& b, size_t offset, size_t width, uint64_t v) {
    for (size_t k = 0; k < width; ++k) b[offset + k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

// at() throws std::out_of_range when either byte lies outside the record.
uint16_t DeviceFileRecord::readWord(size_t offset) const {
    return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t DeviceFileRecord::readLong(size_t offset) const {
    return static_cast<uint32_t>(readBits(bytes, offset, 4) & 0xFFFFFFFFu);
}

void DeviceFileRecord::writeWord(size_t offset, uint16_t v) {
    bytes.at(offset) = static_cast<uint8_t>(v);
    bytes.at(offset + 1) = static_cast<uint8_t>(v >> 8);
}

void DeviceFileRecord::writeLong(size_t offset, uint32_t v) {
    (void)bytes.at(offset + 3);
    // The at() call above touches the last of the four bytes, so a bad offset throws before
    // anything is written.
    writeBits(bytes, offset, 4, v);
}

std::string DeviceFileRecord::shortString(size_t offset, size_t capacity) const {
    // A length byte beyond the capacity is cut to it, so a damaged record cannot make this read
    // into the next field.
    size_t length = std::min<size_t>(bytes[offset], capacity);
    return std::string(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
}

// The length is tested before any byte changes, so a text that is too long leaves the old one
// whole. The parameter what names the field in the error text.
void DeviceFileRecord::setShortString(size_t offset, size_t capacity, std::string_view text, const char* what) {
    if (text.size() > capacity)
        throw DeviceDatabaseError(std::string("the ") + what + " \"" + std::string(text) + "\" is longer than " +
                                  std::to_string(capacity) + " characters");
    // Clears the length byte and the full room, so no tail of a longer old text stays behind a
    // shorter new one.
    std::memset(&bytes[offset], 0, capacity + 1);
    bytes[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(&bytes[offset + 1], text.data(), text.size());
}

std::string DeviceFileRecord::name() const { return shortString(kNameOffset, kNameCapacity); }

bool DeviceFileRecord::nameIsValid() const { return bytes[kNameOffset] <= kNameCapacity; }

void DeviceFileRecord::setName(std::string_view name) {
    setShortString(kNameOffset, kNameCapacity, name, "record name");
}

bool DeviceFileRecord::isFreeSlot() const { return nameIsValid() && name() == kFreeSlotName; }

// The validity test matters because name() shortens an overlong name, which could then still begin
// with "@ICD".
bool DeviceFileRecord::isDebuggerRecord() const { return nameIsValid() && name().starts_with("@ICD"); }

// Looks at the first character byte alone and ignores the length byte, so it never throws on a
// damaged name.
bool DeviceFileRecord::nameBeginsWithAt() const { return bytes[kNameOffset + 1] == '@'; }

// A 24-bit number in two places: 0x012345 has 0x2345 in the word at 532 and 0x01 in byte 931.
uint32_t DEVICE_RECORD::maxCodeSize() const { return get(WordField{532}) | (static_cast<uint32_t>(bytes[931]) << 16); }

void DEVICE_RECORD::setMaxCodeSize(uint32_t words) {
    // Tested before either part is written, so a size that is too large leaves the old one intact.
    if (words > 0xFFFFFF)
        throw DeviceDatabaseError("program size " + std::to_string(words) + " words does not fit in 24 bits");
    set(WordField{532}, static_cast<uint16_t>(words));
    bytes[931] = static_cast<uint8_t>(words >> 16);
}

// A letter without a port gives 0, just like a port without pins. setPortMask throws for such a
// letter instead, since there is no place to store the mask.
uint8_t DEVICE_RECORD::portMask(char letter) const {
    size_t offset = portOffset(letter);
    return offset ? bytes[offset] : 0;
}

void DEVICE_RECORD::setPortMask(char letter, uint8_t mask) {
    size_t offset = portOffset(letter);
    if (!offset) throw DeviceDatabaseError(std::string("there is no port ") + letter + " in a part record");
    bytes[offset] = mask;
}

uint64_t DEVICE_RECORD::interruptSources() const { return readBits(bytes, 925, 6); }
// Exactly six bytes, 925 to 930: byte 931 right behind them is the top of the program size and
// must not be touched. Bits from 48 up are dropped.
void DEVICE_RECORD::setInterruptSources(uint64_t set) { writeBits(bytes, 925, 6, set); }
// Seven bytes give 56 bits. Bit i belongs to slot i, so bit 0 has no slot.
uint64_t DEVICE_RECORD::fuseWord2Slots() const { return readBits(bytes, 815, 7); }
void DEVICE_RECORD::setFuseWord2Slots(uint64_t set) { writeBits(bytes, 815, 7, set); }

KEYWORD_SLOT DEVICE_RECORD::keywordSlot(int i) const {
    KEYWORD_SLOT slot;
    // An unknown slot reads as a default KEYWORD_SLOT, so callers can ask without checking
    // slotCount first; setKeywordSlot throws.
    if (i < 1 || i > slotCount()) return slot;
    slot.keyword = bytes[slotKeywordOffset(i)];
    slot.mask = readWord(slotMaskOffset(i));
    slot.value = readWord(slotMaskOffset(i) + 2);
    if (isPic18())
        slot.fuseWord = bytes[slotFuseWordOffset(i)];
    else
        slot.fuseWord = static_cast<uint8_t>(1 + ((fuseWord2Slots() >> i) & 1));
    return slot;
}

void DEVICE_RECORD::setKeywordSlot(int i, const KEYWORD_SLOT& slot) {
    if (i < 1 || i > slotCount())
        throw DeviceDatabaseError("a part record of family " + std::to_string(family()) + " has no keyword slot " +
                                  std::to_string(i));
    bytes[slotKeywordOffset(i)] = slot.keyword;
    writeWord(slotMaskOffset(i), slot.mask);
    writeWord(slotMaskOffset(i) + 2, slot.value);
    if (isPic18()) {
        bytes[slotFuseWordOffset(i)] = slot.fuseWord;
        return;
    }
    if (slot.fuseWord != 1 && slot.fuseWord != 2)
        throw DeviceDatabaseError("a part record of family " + std::to_string(family()) +
                                  " holds configuration words 1 and 2 only, not " + std::to_string(slot.fuseWord));
    // Clears the slot's bit first, so changing a slot from word 2 back to word 1 works too; the
    // bits of the other slots are kept.
    uint64_t set = fuseWord2Slots() & ~(uint64_t{1} << i);
    if (slot.fuseWord == 2) set |= uint64_t{1} << i;
    setFuseWord2Slots(set);
}

// These three go through keywordSlot, so a slot number out of range gives the field of a default
// slot and does not throw.
uint8_t GetKeywordSlotName(const DEVICE_RECORD& record, int slot) { return record.keywordSlot(slot).keyword; }
uint16_t GetKeywordSlotMask(const DEVICE_RECORD& record, int slot) { return record.keywordSlot(slot).mask; }
uint16_t GetKeywordSlotValue(const DEVICE_RECORD& record, int slot) { return record.keywordSlot(slot).value; }

size_t DEBUGGER_RECORD::executiveOffset(size_t k) {
    if (k >= kExecutiveSize)
        throw DeviceDatabaseError("debug executive byte " + std::to_string(k) + " is past the 640 a record holds");
    // The 640 bytes are split around the fields in the middle of the record: 0 to 511 stay where
    // they are, 512 to 639 go to 896 to 1023, the end of the record.
    return k < 512 ? k : k + 384;
}

// Takes a 0-based index; callers with 1-based entries subtract 1 first. Negative values are
// refused before the conversion to size_t would make them huge.
size_t DEBUGGER_RECORD::checked(int index, int count) {
    if (index < 0 || index >= count)
        throw DeviceDatabaseError("debugger record table index " + std::to_string(index) + " is out of range");
    return static_cast<size_t>(index);
}

ReadAlgorithmEntry DEBUGGER_RECORD::readAlgorithm(int e) const {
    // Works out as 604 + 4 x e, so entry 1 is at 608 and entry 2 at 612. The 1 taken off for the
    // range check is added back.
    size_t offset = 604 + 4 * (checked(e - 1, kReadAlgorithmEntries) + 1);
    return {readWord(offset), bytes[offset + 2], bytes[offset + 3]};
}

void DEBUGGER_RECORD::setReadAlgorithm(int e, const ReadAlgorithmEntry& entry) {
    // Must be the same formula as in readAlgorithm, or an entry would be read from another place
    // than it was written to.
    size_t offset = 604 + 4 * (checked(e - 1, kReadAlgorithmEntries) + 1);
    writeWord(offset, entry.address);
    bytes[offset + 2] = entry.count;
    bytes[offset + 3] = entry.how;
}

// The eight bytes are the bit pattern of a double, lowest byte first. bit_cast takes the pattern
// over unchanged, where an ordinary conversion would turn it into a number.
double DEBUGGER_RECORD::loadDate() const { return std::bit_cast<double>(readBits(bytes, 886, 8)); }

void DEBUGGER_RECORD::setLoadDate(double days) { writeBits(bytes, 886, 8, std::bit_cast<uint64_t>(days)); }

namespace {

// The K22/K50 pins of AN0-AN27 (data sheets' pin tables).
constexpr std::pair<char, uint8_t> kPortAnselPins[kPic18AnalogSelectChannels] = {
    {'A', 0}, {'A', 1}, {'A', 2}, {'A', 3}, {'A', 5}, {'E', 0}, {'E', 1}, {'E', 2}, {'B', 2}, {'B', 3},
    {'B', 1}, {'B', 4}, {'B', 0}, {'B', 5}, {'C', 2}, {'C', 3}, {'C', 4}, {'C', 5}, {'C', 6}, {'C', 7},
    {'D', 0}, {'D', 1}, {'D', 2}, {'D', 3}, {'D', 4}, {'D', 5}, {'D', 6}, {'D', 7}};

bool isK50(const std::string& name) {
    // regex_match must cover the whole name, so 18F24K50 and PIC18LF45K50 match but a name with a
    // suffix does not. Being static, the pattern is compiled only once.
    static const std::regex k50(R"((PIC)?18L?F[24][45]K50)");
    return std::regex_match(name, k50);
}

}  // namespace

// Picks the register layout from the part's name, apart from the PortAnsel register count, which
// comes from the port masks. A record of another family, or a name that no pattern covers, keeps
// the default values.
Pic18AnalogSelect Pic18AnalogSelectOf(const DEVICE_RECORD& record) {
    Pic18AnalogSelect select;
    if (!record.isPic18()) return select;
    const std::string name = record.name();
    static const std::regex k20(R"((PIC)?18L?F[24][3-6]K20)");
    static const std::regex k22k50(R"((PIC)?18L?F1[34]K(22|22LIN|50))");
    // K22 parts fall into three layouts by the digit after F: 1 matches the pattern above, 2 and 4
    // this one, 6 and 8 the k90 pattern.
    static const std::regex portAnselK22(R"((PIC)?18L?F[24][3-6]K22)");
    static const std::regex k80(R"((PIC)?18L?F[246][56]K80)");
    static const std::regex k90(R"((PIC)?18L?F[68][5-7]K(22|90))");
    static const std::regex j28and44(R"((PIC)?18L?F[24][4-7]J(11|13|50|53))");
    static const std::regex j64and80(R"((PIC)?18L?F[68]([67]J11|6J16|[5-7]J50|6J55))");
    const bool k50 = isK50(name);
    if (std::regex_match(name, k20) || std::regex_match(name, k22k50)) {
        select.kind = AnalogSelectKind::AnselAnselh;
        select.references = std::regex_match(name, k20) ? AnalogReferenceBits::Vcfg : AnalogReferenceBits::PvcfgNvcfg;
        select.firstRegister = 0xF7E;
        select.registerCount = 2;
    } else if (std::regex_match(name, portAnselK22) || k50) {
        select.kind = AnalogSelectKind::PortAnsel;
        select.references = AnalogReferenceBits::PvcfgNvcfg;
        select.firstRegister = k50 ? 0xF5B : 0xF38;
        // The registers stand for ports from A on, so five reach E and three end at C. Pins on
        // port D decide which it is; Pic18AnalogSelectBit refuses ports past this count.
        select.registerCount = record.portMask('D') != 0 ? 5 : 3;
        select.referenceShift = 28;  // PVCFG1:0 and NVCFG1:0 in bits 31:28, above AN27
        select.fiveBitChannel = true;
    } else if (std::regex_match(name, k80) || std::regex_match(name, k90)) {
        const bool eighty = std::regex_match(name, k80);
        select.kind = AnalogSelectKind::Ancon;
        select.references = AnalogReferenceBits::VcfgVncfg;
        select.firstRegister = eighty ? 0xF5D : 0xF25;
        // Two registers cover 16 channels and three cover 24, so the reference bits from 24 up
        // stay free. Pic18AnalogSelectBit also uses the count to tell K80 from K22/K90 parts, so
        // the values must stay different.
        select.registerCount = eighty ? 2 : 3;
        select.registerStep = -1;
        select.referenceShift = 24;  // ADCON1 in bits 31:24, above AN23
        select.fiveBitChannel = true;
    } else if (std::regex_match(name, j28and44) || std::regex_match(name, j64and80)) {
        const bool shared = std::regex_match(name, j64and80);
        select.kind = AnalogSelectKind::AnconPcfg;
        select.references = AnalogReferenceBits::Adcon0Vcfg;
        select.firstRegister = shared ? 0xFC1 : 0xF48;
        select.registerCount = 2;
        select.referenceShift = 16;  // ADCON0 VCFG1:VCFG0 in bits 23:22, above AN15
        select.sharedWithAdcon = shared;
        // Only the shared parts need the switch fields; the others keep the defaults.
        if (shared) {
            select.switchRegister = kPic18Wdtcon;
            select.switchBit = kWdtconAdshrBit;
        }
    }
    return select;
}

Pic18EepromRegisters Pic18EepromRegistersOf(const DEVICE_RECORD& record) {
    Pic18EepromRegisters registers;
    if (!record.isPic18()) return registers;
    const std::string name = record.name();
    // This pattern and the next are the same as in Pic18AnalogSelectOf; a part added to one
    // function probably belongs in the other too.
    static const std::regex k80(R"((PIC)?18L?F[246][56]K80)");
    static const std::regex k90(R"((PIC)?18L?F[68][5-7]K(22|90))");
    static const std::regex j94(R"((PIC)?18L?F[689][5-7]J9[49])");
    const bool eighty = std::regex_match(name, k80);
    const bool ninety = std::regex_match(name, k90);
    const bool noEeprom = std::regex_match(name, j94);
    // Any other PIC18 keeps the default register addresses.
    if (!eighty && !ninety && !noEeprom) return registers;
    registers.eecon1 = 0xF7F;
    registers.eecon2 = 0xF7E;
    // J94/J99 parts get 0 here and for eeadr, as they have no such registers to name, but they
    // share the two control addresses set above. An 18F66K80 gets 0xF73, an 18F67K22 gets 0xF61.
    registers.eedata = eighty ? 0xF73 : ninety ? 0xF61 : 0;
    registers.eeadr = eighty ? 0xF74 : ninety ? 0xF62 : 0;
    return registers;
}

// Gives the pin from the table alone, without asking whether a certain part has it;
// Pic18AnalogSelectBit makes that check. Channel 8 gives port B, bit 2.
std::optional<std::pair<char, uint8_t>> PortAnselPin(unsigned channel) {
    if (channel >= kPic18AnalogSelectChannels) return std::nullopt;
    return kPortAnselPins[channel];
}

std::optional<AnalogSelectBit> Pic18AnalogSelectBit(const DEVICE_RECORD& record, unsigned channel) {
    const Pic18AnalogSelect select = Pic18AnalogSelectOf(record);
    const std::string name = record.name();
    // For layouts that number their bits by channel: the set bits of channels are the ones the
    // part has. Channel 10 gives register 1, bit 2, if bit 10 is set.
    const auto byNumber = [&](uint32_t channels) -> std::optional<AnalogSelectBit> {
        // The limit of 32 must be tested first, as a wider shift is undefined.
        if (channel >= 32 || (channels >> channel & 1) == 0) return std::nullopt;
        return AnalogSelectBit{static_cast<uint8_t>(channel / 8), static_cast<uint8_t>(channel % 8)};
    };
    switch (select.kind) {
    case AnalogSelectKind::None:
        return std::nullopt;
    case AnalogSelectKind::AnselAnselh:
        // Makes one bit per channel from the count: 12 channels give 0xFFF, so AN0 to AN11 are
        // accepted and AN12 is not.
        return byNumber((1u << record.get(device_field::ADC_CHANNELS)) - 1);
    case AnalogSelectKind::Ancon: {
        // The data sheets' channel lists: the 28-pin K80 has AN0-AN4 and AN8-AN10, the other K80
        // AN0-AN14; the 64-pin K22/K90 AN0-AN11 and AN16-AN19, the 80-pin ones AN0-AN23.
        static const std::regex k80small(R"((PIC)?18L?F2[56]K80)");
        static const std::regex k90small(R"((PIC)?18L?F6[5-7]K(22|90))");
        if (select.registerCount == 2) return byNumber(std::regex_match(name, k80small) ? 0x071Fu : 0x7FFFu);
        return byNumber(std::regex_match(name, k90small) ? 0x0F0FFFu : 0xFFFFFFu);
    }
    case AnalogSelectKind::AnconPcfg: {
        // The data sheets' channel lists (the headers' PCFG bits): the 28-pin parts AN0-AN4 and
        // AN8-AN12, the 44-pin ones AN0-AN12; the 64-pin J11/J16 AN0-AN4 and AN6-AN11, the 80-pin
        // ones AN0-AN4 and AN6-AN15; the 64-pin J50/J55 AN0-AN4, AN7, AN10 and AN11, the 80-pin
        // ones those and AN12-AN15.
        static const std::regex j28(R"((PIC)?18L?F2.*)");
        // Loose patterns are enough here, because the AnconPcfg kind already limits the names to
        // the J parts listed in Pic18AnalogSelectOf.
        static const std::regex j64(R"((PIC)?18L?F6.*)");
        static const std::regex usb(R"(.*J5[05])");
        // Returning here keeps the 28- and 44-pin parts, J50 among them, away from the usb test
        // below.
        if (!select.sharedWithAdcon) return byNumber(std::regex_match(name, j28) ? 0x1F1Fu : 0x1FFFu);
        const bool sixtyFour = std::regex_match(name, j64);
        if (std::regex_match(name, usb)) return byNumber(sixtyFour ? 0x0C9Fu : 0xFC9Fu);
        return byNumber(sixtyFour ? 0x0FDFu : 0xFFDFu);
    }
    case AnalogSelectKind::PortAnsel:
        // This layout goes by port pin and not by channel number, so it is worked out below the
        // switch.
        break;
    }
    if (channel >= kPic18AnalogSelectChannels) return std::nullopt;
    // The K50 has no AN15-AN17: RC3 is missing and RC4/RC5 are the USB lines.
    if (isK50(name) && channel >= 15 && channel <= 17) return std::nullopt;
    const auto [letter, bit] = kPortAnselPins[channel];
    const unsigned index = static_cast<unsigned>(letter - 'A');
    // The pin must lie in a port with a register and be present in the record. Channel 5 is port
    // E, bit 0, index 4: refused with three registers, accepted with five if bit 0 of port E's
    // mask is set.
    if (index >= select.registerCount || (record.portMask(letter) >> bit & 1) == 0) return std::nullopt;
    return AnalogSelectBit{static_cast<uint8_t>(index), bit};
}

}  // namespace zul
