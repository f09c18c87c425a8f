// The selected part: selection, #device options, the RAM usage map and the part's accessors.
#include "SelectedPart.h"

#include "DeviceDatabase.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "InterruptSources.h"
#include "Target.h"

#include <algorithm>
#include <array>

namespace zul::compiler {

namespace {

// Holds the state of the chosen part: its database record, the #device options, the debugger
// record and maps with one entry per data address. SelectDevice sets option defaults, loads the
// record and rebuilds the maps; ParseDeviceOptions then adjusts that part, may shorten its program
// memory for the debugger, and rebuilds the maps again. RAM reservations must follow both steps,
// since a rebuild drops earlier marks. The accessors for scratch, registers, pins and fuses work
// from the record, the options and the target's rule table at call time, so their answers can
// change with the options.
constexpr uint8_t kUsed = 255;
constexpr uint8_t kFree = 0;
// Addresses a 1-byte pointer reaches.

bool contains(const std::string& text, const char* option) { return text.find(option) != std::string::npos; }

char upperCase(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

}  // namespace

SelectedPart::SelectedPart(const Target& target, zul::DeviceDatabase& database, InterruptSources& interrupts)
    : target_(target), database_(database), interrupts_(interrupts) {
    // Gives the maps their full size at once, so that lookups by address have entries before a
    // part is selected.
    InitRamMap();
}

const PartModelRules& SelectedPart::table() const { return target_.partModel(); }

bool SelectedPart::KeepsBankEnds() const { return target_.constants().largePartsKeepBankEnds && RomPageCount() > 2; }

bool SelectedPart::PlacedArraysWithinBytePointerReach() const { return table().PlacedArraysWithinBytePointerReach(); }

bool SelectedPart::BeyondBytePointerReach(uint32_t address) const {
    constexpr uint32_t kBytePointerReach = 0x100;
    // With 1-byte pointers, address 0x120 is beyond reach and 0xFF is not. Targets whose rules do
    // not confine placed arrays answer false for both.
    return PlacedArraysWithinBytePointerReach() && PointerSize() == 1 && address >= kBytePointerReach &&
           address < target_.constants().dataAddressLimit;
}

uint8_t SelectedPart::CompilerFamily() const { return target_.constants().family; }

// --- selection and options ------------------------------------------------------------------------

void SelectedPart::ResetTargetOptions() {
    options_.deviceLocked = false;
    options_.deviceSelected = false;
    options_.largeScratch = false;
    options_.pointerBytes = 1;
}

bool SelectedPart::SelectDevice(const std::string& name) {
    options_.clock = 4000000;
    options_.pointerBits = table().defaultPointerBits();
    options_.adcResultBits = 8;
    options_.asyncEepromWrite = false;
    options_.icdMode = false;
    options_.emulator = false;
    debugger_ = DEBUGGER_RECORD();

    const bool found = database_.FindDeviceRecord(name, record_);
    if (found) {
        stackDepth_ = record_.get(device_field::stacksize);
        options_.deviceLocked = false;
        options_.deviceSelected = true;
        // At this point pointerBytes still holds the value from before the call. If it is 2 and
        // the rules keep byte pointers, the width drops to 8 bits, and the next line then sets 1
        // byte.
        if (table().KeepsBytePointers() && options_.pointerBytes == 2) options_.pointerBits = 8;
        options_.pointerBytes = options_.pointerBits > 8 ? 2 : 1;
    } else {
        // No part: nothing may answer from whatever record the search read last.
        record_ = DEVICE_RECORD();
        stackDepth_ = 0;
        options_.deviceSelected = false;
    }
    // Runs for a failed search as well: the empty name puts back the interrupt list's own bits, so
    // none of the previous part's addresses remain.
    interrupts_.UsePartRegisters(found ? record_.name() : std::string());
    // Must come after the record and options are settled, because the map is built from the
    // record, the pointer width and the debugger mode.
    InitRamMap();
    usedRam_ = 0;
    return found;
}

bool SelectedPart::ParseDeviceOptions(const std::string& text) {
    if (!options_.deviceSelected) return false;
    // The debugger record is looked up first, so that a missing one changes nothing.
    DEBUGGER_RECORD icd;
    const bool icdAsked = (contains(text, "ICD=TRUE") || contains(text, "ICD=1")) && PartHasIcd();
    // The type number is shown as a letter counted from '@', so type 1 is reported as "@ICDA".
    // Throwing here leaves the options untouched.
    if (icdAsked && !loadDebuggerRecord(icd))
        throw Ecerror(code::UnknownDeviceType, "\"@ICD" + std::string(1, static_cast<char>('@' + IcdType())) + "\"");

    bool matched = false;
    if (contains(text, "WRITE_EEPROM=ASYNC")) {
        options_.asyncEepromWrite = true;
        matched = true;
    }
    for (const PointerOption& option : table().pointerOptions()) {
        if (contains(text, option.text)) {
            // An option with 0 bits counts as recognized but leaves the pointer width alone. The
            // loop does not stop at a match, so the last matching table entry decides.
            if (option.bits != 0) options_.pointerBits = option.bits;
            matched = true;
        }
    }
    if (table().KeepsBytePointers() && options_.pointerBytes == 2) options_.pointerBits = 8;
    options_.pointerBytes = options_.pointerBits > 8 ? 2 : 1;

    // Tested in this order, so that ADC=8 wins when several are given.
    const std::array<std::pair<const char*, uint8_t>, 5> adcOptions = {
        {{"ADC=16", 16}, {"ADC=10", 10}, {"ADC=11", 10}, {"ADC=12", 10}, {"ADC=8", 8}}};
    // Each match overwrites the one before, so a later entry beats an earlier one wherever they
    // stand in the text. ADC=11 and ADC=12 both store 10.
    for (const auto& [option, bits] : adcOptions) {
        if (contains(text, option)) {
            options_.adcResultBits = bits;
            matched = true;
        }
    }
    if (icdAsked) {
        options_.icdMode = true;
        // The debugger record has to be in place before the next call, which reads its reserved
        // program memory, and before the map is rebuilt with its reserved RAM.
        debugger_ = icd;
        endProgramMemoryAtDebugger();
        matched = true;
    }
    if (contains(text, "EMULATOR=TRUE") || contains(text, "EMULATOR=1")) {
        options_.emulator = true;
        matched = true;
    }
    // Pointer width and debugger mode both decide which bytes are free, so the map is built anew.
    // Marks made earlier by ReserveRamByte are lost.
    InitRamMap();
    return matched;
}

bool SelectedPart::loadDebuggerRecord(DEBUGGER_RECORD& icd) const {
    return database_.FindDebuggerRecord(IcdType(), icd);
}

// The part's program memory ends where the debugger's reserved program memory begins (a byte
// address). A debugger that reserves none, or reserves it past the part's end, leaves the size alone.
void SelectedPart::endProgramMemoryAtDebugger() {
    const uint32_t reservedFrom = debugger_.get(debugger_field::rrstart);
    if (reservedFrom == 0) return;
    // Bytes become words here: a reserved area from byte 0x7000 ends the part at 0x3800 words. The
    // size is only ever lowered.
    const uint32_t words = reservedFrom / 2;
    if (words < record_.maxCodeSize()) record_.setMaxCodeSize(words);
}

// --- debugging support ----------------------------------------------------------------------------

bool SelectedPart::IsIcdReservedRam(uint32_t address) const {
    if (!options_.icdMode) return false;
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j) {
        const uint16_t reserved = debugger_.reservedRam(j);
        // Unused places in the debugger's list hold kNoAddress and must not match an address that
        // happens to equal it.
        if (reserved != DEBUGGER_RECORD::kNoAddress && reserved == address) return true;
    }
    return false;
}

std::string SelectedPart::IcdForcedFusesText() const {
    std::string text;
    for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount; ++j) {
        const uint8_t keyword = debugger_.forcedFuse(j);
        if (keyword == 0) continue;
        const std::string name = database_.GetKeywordName(keyword);
        uint16_t mask, value;
        uint8_t word;
        // A forced fuse is listed only if the selected part has that keyword, in a fuse word above
        // 0. The word is read only after a successful search, since a failed one leaves it unset.
        // Each name brings its own comma, so a non-empty text starts with one.
        if (FindFuseKeyword(name, mask, value, word) && word > 0) text += "," + name;
    }
    return text;
}

// --- data memory ----------------------------------------------------------------------------------

void SelectedPart::InitRamMap() {
    const size_t size = target_.constants().dataAddressLimit;
    // All addresses start as used, and the record then frees the part's RAM. Three copies differ
    // on purpose: partRam_ keeps what the part has, bankedRamMap_ also takes out the debugger's
    // bytes, and ramMap_ further loses what pointers cannot reach.
    ramMap_.assign(size, kUsed);
    bankedRamMap_ = ramMap_;
    partRam_.clear();
    if (options_.deviceSelected) {
        table().FreeRecordRam(record_, ramMap_);
        bankedRamMap_ = ramMap_;
        partRam_ = ramMap_;
        // Addresses the pointers cannot reach are not given to variables.
        const size_t reach = table().PointerReach(options_.pointerBits);
        // The test keeps the iterator inside the map when the pointers reach past the last
        // address.
        if (reach < size) std::fill(ramMap_.begin() + reach, ramMap_.end(), kUsed);
        if (table().ClearsPointerRecordBytes(options_.pointerBits)) {
            // This changes the loaded record itself, not just the map, so the cleared bytes stay
            // cleared in later rebuilds from the same record.
            record_.bytes[1021] = 0;
            record_.bytes[1022] = 0;
        }
        if (options_.icdMode) {
            for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j) {
                const uint16_t reserved = debugger_.reservedRam(j);
                if (reserved != DEBUGGER_RECORD::kNoAddress && reserved < size)
                    ramMap_[reserved] = bankedRamMap_[reserved] = kUsed;
            }
        }
    }
    // Taken last, so the snapshot includes the pointer limit and the debugger's bytes but no
    // reservation.
    initialRamMap_ = ramMap_;
}

uint8_t SelectedPart::ReserveRamByte(uint32_t address) {
    uint8_t result = ram_reserve::Done;
    const uint32_t scratch = ScratchAddress();
    // Scratch bytes are refused without being marked, as are addresses past the map.
    if (address >= ramMap_.size() || (address >= scratch && address < scratch + ScratchSize())) {
        result = ram_reserve::OutOfRange;
    } else {
        // Only a free byte raises the count, so reserving the same address twice counts it once.
        if (ramMap_[address] == kFree) ++usedRam_;
        ramMap_[address] = kUsed;
        if (address < bankedRamMap_.size()) bankedRamMap_[address] = kUsed;
    }
    // Tested last so that this answer replaces either of the others: a byte the debugger holds is
    // reported as such even when it lies in the scratch area.
    if (IsIcdReservedRam(address)) result = ram_reserve::IcdReserved;
    return result;
}

// --- program memory -------------------------------------------------------------------------------

uint32_t SelectedPart::RomSize() const {
    // The override applies only to parts with external memory; 0 means none was given.
    if (record_.get(device_field::has_extmem) != 0 && options_.romOverride > 0) return options_.romOverride;
    return record_.maxCodeSize();
}

uint16_t SelectedPart::RomPointerType() const { return RomSize() <= 65536 ? 10 : 12; }

uint8_t SelectedPart::RomPageCount() const {
    const uint32_t pageWords = target_.constants().pageWords;
    const uint32_t size = RomSize();
    // Also makes a size of 0 answer one page, where the rounding below would give none. With
    // 2048-word pages, 8192 words give 4 pages and 8193 give 5, before the cap.
    if (size <= pageWords - 2) return 1;
    const uint32_t pages = (size + pageWords - 1) / pageWords;
    return static_cast<uint8_t>(std::min<uint32_t>(pages, table().maxRomPages()));
}

namespace {

// The program-write scheme of a write type, in bytes (two per 14-bit word): the block one write
// programs and the row one erase clears. Where the two are equal the write erases the block itself;
// a larger row is erased apart (EECON1.FREE) before its blocks are written. Types without a known
// scheme have neither (0).
struct WriteScheme {
    uint8_t type, writeBytes, eraseBytes;
};

constexpr WriteScheme kWriteSchemes[] = {
    {1, 2, 2},                             // 16F87x: one word at a time
    {2, 8, 8},                             // 16F87xA, 16F882: 4-word blocks
    {3, 8, 64},                            // PIC18: 8-byte blocks, 64-byte rows
    {4, 8, 64},   {5, 8, 64}, {9, 8, 64},  // 16F818/819: 4-word blocks into 32-word rows erased apart
    {10, 8, 64},                           // 16F87/88: the same
    {11, 16, 16},                          // 16F883/884/886/887: 8-word blocks
};

const WriteScheme* writeScheme(uint8_t type) {
    for (const WriteScheme& scheme : kWriteSchemes)
        if (scheme.type == type) return &scheme;
    return nullptr;
}

// The programming algorithm also says how a programmer writes a part that cannot reach its own
// program memory (the 16F84A's is "16f8xa"): such a part has no write scheme.
const WriteScheme* programWriteScheme(const SelectedPart& part) {
    return part.ReadProgram() != 0 ? writeScheme(part.ProgramWriteType()) : nullptr;
}

}  // namespace

uint8_t SelectedPart::FlashWriteSize() const {
    // A block size in the record wins. Only a 0 there falls back to the scheme of the write type,
    // and a part without a scheme answers 0.
    if (const uint8_t block = record_.get(device_field::flash_write_block)) return block;
    const WriteScheme* scheme = programWriteScheme(*this);
    return scheme != nullptr ? scheme->writeBytes : 0;
}

uint16_t SelectedPart::FlashEraseSize() const {
    // Follows the same order as FlashWriteSize. With both record fields 0, a self-writing part of
    // type 3 writes 8 bytes and erases 64.
    if (const uint16_t row = record_.get(device_field::flash_erase_block)) return row;
    const WriteScheme* scheme = programWriteScheme(*this);
    return scheme != nullptr ? scheme->eraseBytes : 0;
}

uint8_t SelectedPart::PowerPwmChannels() const {
    if (record_.get(device_field::has_motorcon) == 0) return 0;
    // The thousands digit decides: device number 2431 gives 6 channels and 4431 gives 8.
    return DeviceNumber() / 1000 == 2 ? 6 : 8;
}

// --- special registers ----------------------------------------------------------------------------

uint16_t SelectedPart::CvrconAddress() const { return table().RegisterAddress(PartRegister::Cvrcon, record_); }
uint16_t SelectedPart::CmconAddress() const { return table().RegisterAddress(PartRegister::Cmcon, record_); }
uint16_t SelectedPart::Adcon0Address() const { return table().RegisterAddress(PartRegister::Adcon0, record_); }
uint16_t SelectedPart::Adcon1Address() const { return table().RegisterAddress(PartRegister::Adcon1, record_); }
uint16_t SelectedPart::AdreslAddress() const { return table().RegisterAddress(PartRegister::Adresl, record_); }
uint16_t SelectedPart::AdreshAddress() const { return table().RegisterAddress(PartRegister::Adresh, record_); }
uint16_t SelectedPart::PspControlAddress() const { return table().RegisterAddress(PartRegister::PspControl, record_); }
uint16_t SelectedPart::AnalogSelectAddress() const {
    return table().RegisterAddress(PartRegister::AnalogSelect, record_);
}
uint16_t SelectedPart::Timer1LowAddress() const { return table().RegisterAddress(PartRegister::Timer1Low, record_); }
uint16_t SelectedPart::I2cPinSelectAddress() const {
    return table().RegisterAddress(PartRegister::I2cPinSelect, record_);
}
ScratchLayout SelectedPart::scratch() const {
    // Worked out on each call, because the layout depends on options that can change after
    // selection.
    return table().Scratch(record_, options_.largeScratch, options_.pointerBits);
}

uint8_t SelectedPart::GeneralRamBanks(uint32_t bankSize) const {
    uint32_t banks = 1;
    for (uint32_t a = 0; a < partRam_.size(); ++a)
        if (partRam_[a] == 0) banks = std::max(banks, a / bankSize + 1);
    return static_cast<uint8_t>(std::min<uint32_t>(banks, 255));
}

uint8_t SelectedPart::ScratchSize() const { return scratch().size; }

uint8_t SelectedPart::ScratchAddress() const {
    const uint8_t start = record_.get(device_field::Scratch_start);
    if (!options_.icdMode) return start;
    const uint32_t size = ScratchSize();
    // In debugger mode the scratch area slides up to the first run free of the debugger's bytes.
    // With start 0, size 5 and byte 3 reserved, starts 0 to 3 fail and 4 is taken. The run must
    // end below 0x100; if none fits, the record's start is used.
    for (uint32_t first = start; first + size <= 0x100; ++first) {
        bool clear = true;
        for (uint32_t a = first; a < first + size && clear; ++a) clear = !IsIcdReservedRam(a);
        if (clear) return static_cast<uint8_t>(first);
    }
    return start;
}

uint16_t SelectedPart::ScratchCodeAddress() const {
    // Other plans give code the fixed base kScratchCodeBase instead of the area's real address.
    return scratchPlan_ == ScratchPlan::Whole ? ScratchAddress() : kScratchCodeBase;
}

bool SelectedPart::ScratchByteReserved(unsigned k) const {
    if (k >= ScratchSize()) return false;
    if (scratchPlan_ == ScratchPlan::Whole) return true;
    // The sink names these two where they lie (the pointer reload): never given to variables.
    const ScratchLayout layout = scratch();
    // The offsets are negative when the layout lacks such a byte, so the comparison is signed and
    // a missing one matches no k.
    if (static_cast<int>(k) == layout.fsrShadow || static_cast<int>(k) == layout.wSave) return true;
    return scratchPlan_ == ScratchPlan::ByUse && (scratchReserved_ >> k & 1u) != 0;
}

uint32_t SelectedPart::ReservedScratchMask() const {
    uint32_t mask = 0;
    for (unsigned k = 0; k < ScratchSize(); ++k)
        if (ScratchByteReserved(k)) mask |= 1u << k;
    return mask;
}

std::optional<uint16_t> SelectedPart::FsrShadowAddress() const {
    const int offset = scratch().fsrShadow;
    // A negative offset means the layout has no such byte; callers get an empty result rather than
    // an address below the scratch area.
    if (offset < 0) return std::nullopt;
    return static_cast<uint16_t>(ScratchAddress() + offset);
}

std::optional<uint16_t> SelectedPart::WSaveAddress() const {
    const int offset = scratch().wSave;
    if (offset < 0) return std::nullopt;
    return static_cast<uint16_t>(ScratchAddress() + offset);
}

uint16_t SelectedPart::BankAddressOffset(int bank) const { return table().BankAddressOffset(record_, bank); }

// --- ports and pins -------------------------------------------------------------------------------

const PortRegisters* SelectedPart::portOfLetter(char letter) const {
    const char upper = upperCase(letter);
    for (const PortRegisters& port : table().ports())
        if (port.letter == upper) return &port;
    return nullptr;
}

const PortRegisters* SelectedPart::portOfAddress(uint16_t address) const {
    for (const PortRegisters& port : table().ports())
        if (port.port == address) return &port;
    return nullptr;
}

uint16_t SelectedPart::PortAddressOfLetter(char letter) const {
    const PortRegisters* port = portOfLetter(letter);
    return port ? port->port : 0;
}

char SelectedPart::PortLetterOfAddress(uint16_t address) const {
    const PortRegisters* port = portOfAddress(address);
    return port ? port->letter : '@';
}

uint16_t SelectedPart::TrisAddressOfLetter(char letter) const {
    // Z is answered before the port search because its TRIS address comes from the rule table, not
    // from a port entry.
    if (upperCase(letter) == 'Z') return table().trisOfLetterZ();
    const PortRegisters* port = portOfLetter(letter);
    return port ? port->tris : 0;
}

uint16_t SelectedPart::LatAddressOfPort(uint16_t portAddress) const {
    const PortRegisters* port = portOfAddress(portAddress);
    return port ? port->lat : 0;
}

uint32_t SelectedPart::LatBitOfPortBit(uint32_t bitAddress) const {
    const uint16_t lat = LatAddressOfPort(static_cast<uint16_t>(bitAddress / 8));
    // The bit number carries over from port to latch. If the port at 0xF80 has its latch at 0xF89,
    // bit address 0x7C03 becomes 0x7C4B. A port without a latch gives 0.
    return lat != 0 ? lat * 8u + bitAddress % 8 : 0;
}

uint32_t SelectedPart::PinBitAddress(const std::string& pin) const {
    // A pin is one port letter and one digit from 0 to 7. With port B at address 6, B3 gives 6 * 8
    // + 3 = 51. Zero means no such pin.
    if (pin.size() != 2 || pin[1] < '0' || pin[1] > '7') return 0;
    const uint16_t port = PortAddressOfLetter(pin[0]);
    return port != 0 ? port * 8u + static_cast<uint32_t>(pin[1] - '0') : 0;
}

uint16_t SelectedPart::PresentPinBitAddress(const std::string& pin) const {
    const uint32_t address = PinBitAddress(pin);
    return address != 0 && PinExists(static_cast<uint16_t>(address / 8), static_cast<int>(address % 8))
               ? static_cast<uint16_t>(address)
               : 0;
}

bool SelectedPart::PinExists(uint16_t portAddress, int bit) const {
    const PortRegisters* port = portOfAddress(portAddress);
    // The order matters: the port pointer and the bit range are checked before the mask byte is
    // read and shifted. A set bit means the part brings out that pin.
    return port && bit >= 0 && bit <= 7 && (record_.bytes[port->pinMaskOffset] >> bit & 1) != 0;
}

bool SelectedPart::IsHardwareUartPins(uint32_t transmitBit, uint32_t receiveBit) const {
    const uint32_t base = table().uartPinCodeBase();
    auto pinsAre = [&](ByteField transmit, ByteField receive) {
        // The record keeps pin codes relative to the target's base. Transmit and receive must both
        // match the same UART, so a pair mixed from two UARTs is not hardware.
        return transmitBit == record_.get(transmit) + base && receiveBit == record_.get(receive) + base;
    };
    return (UartCount() != 0 && pinsAre(device_field::uartx1, device_field::uartr1)) ||
           (SecondUartCount() != 0 && pinsAre(device_field::uartx2, device_field::uartr2));
}

// --- configuration fuses --------------------------------------------------------------------------
//
// The part's keyword slots are in use from slot 1 up to the first slot whose keyword has no name.

std::string SelectedPart::keywordOfSlot(int slot) const {
    return database_.GetKeywordName(record_.keywordSlot(slot).keyword);
}

bool SelectedPart::FindFuseKeyword(const std::string& name, uint16_t& mask, uint16_t& value, uint8_t& word) const {
    for (int i = 1; i <= kPic18Slots; ++i) {
        const std::string keyword = keywordOfSlot(i);
        // The first unnamed slot ends the list. The output arguments are written only on a match,
        // so callers must test the result before using them.
        if (keyword.empty()) break;
        if (keyword != name) continue;
        const KEYWORD_SLOT slot = record_.keywordSlot(i);
        mask = slot.mask;
        value = slot.value;
        word = slot.fuseWord;
        return true;
    }
    return false;
}

uint8_t SelectedPart::FuseWordCount() const {
    uint8_t count = 1;
    for (int i = 1; i <= kPic18Slots && !keywordOfSlot(i).empty(); ++i) {
        const uint8_t word = record_.keywordSlot(i).fuseWord;
        // Slots marked 255 belong to no counted word and would otherwise raise the result to 255.
        // A part without keywords still answers 1.
        if (word != 255) count = std::max(count, word);
    }
    return count;
}

std::string SelectedPart::FuseNamesForWord(uint8_t word, uint16_t value) const {
    std::string text;
    for (int i = 1; i <= kPic18Slots; ++i) {
        const std::string keyword = keywordOfSlot(i);
        if (keyword.empty()) break;
        const KEYWORD_SLOT slot = record_.keywordSlot(i);
        // A zero mask with a zero value would match any word, so it is left out. With mask 0x3000
        // and value 0x1000, the word 0x1FFF matches, as its masked bits are 0x1000.
        if (slot.fuseWord == word && slot.mask != 0 && (value & slot.mask) == slot.value) text += " " + keyword;
    }
    return text;
}

// Every bit some keyword of the word can set starts as 1, and so does every bit of `erased` (bits
// no keyword sets keep the value of an erased part); the RESERVED keywords of the word then give
// their bits the values they must have.
uint16_t SelectedPart::FuseWordDefault(uint8_t word, uint16_t erased) const {
    uint16_t bits = 0;
    std::vector<KEYWORD_SLOT> reserved;
    for (int i = 1; i <= kPic18Slots; ++i) {
        const std::string keyword = keywordOfSlot(i);
        if (keyword.empty()) break;
        const KEYWORD_SLOT slot = record_.keywordSlot(i);
        if (slot.fuseWord != word) continue;
        bits |= slot.mask;
        if (keyword == "RESERVED") reserved.push_back(slot);
    }
    bits |= erased;
    // Applied after all the masks and the erased bits are merged, or those could set a reserved
    // bit again. With masks 0x03 and 0x04, the second RESERVED with value 0, the bits go from 0x07
    // to 0x03.
    for (const KEYWORD_SLOT& slot : reserved) bits = static_cast<uint16_t>((bits & ~slot.mask) | slot.value);
    return bits;
}

std::string FamilyProductName(uint8_t family) {
    static const std::array<const char*, 7> kProducts = {"QOA", "QOE", "QOR", "QOI", "QOW", "QOV", "QOUXA"};
    // The top bit of the family number is ignored, so 0x83 and 3 give the same name. Numbers past
    // the table give an empty string.
    const unsigned index = family & 0x7F;
    return index < kProducts.size() ? kProducts[index] : "";
}

}  // namespace zul::compiler
