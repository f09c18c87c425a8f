// Edit Device's values: read from a part record, checked, and written back where they changed.
#include "PartForm.h"

#include "AsciiCase.h"
#include "DeviceDatabase.h"
#include "DeviceFileImage.h"
#include "FormRules.h"
#include "Messages.h"

#include <stdexcept>

namespace zul {

namespace {

namespace f = device_field;

// The overloads for ByteField and WordField set the width to 1 or 2. That width later selects the
// read, the range check and the write, so it must match the field in the record.
PlainField number(const char* name, const char* caption, ByteField field, PartGroup group) {
    return {name, caption, field.offset, 1, FieldShow::Decimal, group};
}
PlainField number(const char* name, const char* caption, WordField field, PartGroup group) {
    return {name, caption, field.offset, 2, FieldShow::Decimal, group};
}
PlainField hex(const char* name, const char* caption, ByteField field, PartGroup group) {
    // The empty braces fill the value-names member so that the digit count lands in the last one:
    // two hex digits for a byte, four for a word.
    return {name, caption, field.offset, 1, FieldShow::Hex, group, {}, 2};
}
PlainField hex(const char* name, const char* caption, WordField field, PartGroup group) {
    return {name, caption, field.offset, 2, FieldShow::Hex, group, {}, 4};
}
PlainField list(const char* name, const char* caption, ByteField field, PartGroup group, ValueNames names) {
    return {name, caption, field.offset, 1, FieldShow::List, group, names};
}
PlainField check(const char* name, const char* caption, ByteField field, PartGroup group = PartGroup::Features) {
    return {name, caption, field.offset, 1, FieldShow::Check, group};
}
// For bytes that say something is missing: a stored 0 shows as checked, and checking the box
// writes 0 again.
PlainField checkWhenZero(const char* name, const char* caption, ByteField field) {
    return {name, caption, field.offset, 1, FieldShow::CheckInverted, PartGroup::Features};
}

const std::vector<PlainField>& plainFields() {
    using G = PartGroup;
    // The position in this table is also the index into PartValues::plain. Reading, checking and
    // writing all walk it in this order, so a new entry needs no other code there, but values kept
    // from a different order would land in the wrong fields.
    static const std::vector<PlainField> fields = {
        number("device_base", "C Device #:", f::device_base, G::Identification),
        hex("mplabn", "MPLAB #:", f::mplabn, G::Identification),
        hex("hw_device_id", "HW Device ID:", f::hw_device_id, G::Identification),
        hex("hw_device_mask", "HW Mask:", f::hw_device_mask, G::Identification),
        list("emulator", "Emulator:", f::emulator, G::Identification, EmulatorNames()),
        number("dip_pins", "DIP Pins:", f::dip_pins, G::Identification),
        hex("Scratch_start", "C Scratch:", f::Scratch_start, G::SpecialAddresses),
        number("stacksize", "Stack:", f::stacksize, G::Memory),
        list("eeprom_alg", "Data Alg:", f::eeprom_alg, G::Memory, EepromAlgorithmNames()),
        list("programming_algorithm", "Algorithm:", f::programming_algorithm, G::Memory, ProgrammingAlgorithmNames()),
        list("icd_type", "ICD Type:", f::icd_type, G::Memory, DebuggerStyleNames()),
        number("ADC_CHANNELS", "Channels:", f::ADC_CHANNELS, G::AdConverter),
        list("ad_kind", "A/D:", f::ad_kind, G::AdConverter, AdKindNames()),
        list("has_cmcon", "Comparator:", f::has_cmcon, G::AdConverter, ComparatorNames()),
        // Timer1 first: the SX layout shows only the first row.
        check("HAS_TIMER1", "Timer1", f::HAS_TIMER1),
        check("HAS_TIMER2", "Timer2", f::HAS_TIMER2),
        check("HAS_TIMER3", "Timer3", f::HAS_TIMER3),
        check("HAS_TIMER4", "Timer4", f::HAS_TIMER4),
        check("has_timer5", "Timer5", f::has_timer5),
        check("HAS_SPI", "H/W SPI", f::HAS_SPI),
        check("HAS_I2C", "I2C Slave", f::HAS_I2C),
        check("has_i2c_master", "I2C Master", f::has_i2c_master),
        check("HAS_PSP", "PSP", f::HAS_PSP),
        check("has_9sci", "9 Bit SCI", f::has_9sci),
        check("advsci", "Enhanced SCI", f::advsci),
        check("eccp", "ECCP", f::eccp),
        check("has_motorcon", "Power PWM", f::has_motorcon),
        check("HAS_CAN", "CAN", f::HAS_CAN),
        check("has_usb", "USB", f::has_usb),
        check("has_lcd", "LCD", f::has_lcd),
        check("has_vref", "VREF", f::has_vref),
        check("HAS_ROM_ACCESS", "ROM Access", f::HAS_ROM_ACCESS),
        check("has_extmem", "Ext Memory", f::has_extmem),
        check("HAS_IOC", "IOC/WPU", f::HAS_IOC),
        check("has_wdtcon", "WDTCON", f::has_wdtcon),
        check("has_shared_7x", "Shared 70-7F", f::has_shared_7x),
        check("has_high_sfr", "SFRs in 100-1FF", f::has_high_sfr),
        check("HAS_POR", "POR", f::HAS_POR),
        checkWhenZero("no_tris", "TRIS instruction", f::no_tris),
        checkWhenZero("NO_SIMPLE_INTERRUPTS", "Perf Interrupts", f::NO_SIMPLE_INTERRUPTS),
        number("CCP_COUNT", "CCP/PWM:", f::CCP_COUNT, G::Features),
        hex("osccal_location", "OSCCAL:", f::osccal_location, G::InternalRc),
        list("osccon", "OSCCON:", f::osccon, G::InternalRc, OscillatorControlNames()),
        check("IS_OBSOLETE", "Obsolete", f::IS_OBSOLETE, G::Document),
    };
    return fields;
}

// The UART pin bytes and the presence byte each one counts under.
constexpr ByteField kUartPinField[kUartPins] = {f::uartr1, f::uartx1, f::uartr2, f::uartx2};
// Both pins of a UART share one presence byte, so readValues shows both as 0 when that byte is 0.
constexpr ByteField kUartPresence[kUartPins] = {f::has_uart, f::has_uart, f::has_uart2, f::has_uart2};

// Interrupt sources 1..47 of intchecks; bit 0 and the bits above 47 are carried unchanged.
constexpr uint64_t kInterruptBits = ((uint64_t{1} << (kInterruptChecks + 1)) - 1) & ~uint64_t{1};

constexpr int kAccessSplitOffset = 932;  // PIC18: "Last Low AB"
constexpr int kPinoutNone = '?';

long long maxOfWidth(int width) { return width == 1 ? 0xFF : 0xFFFF; }

// The name DEBUG, in any letter case, is the exception to the rule that a slot without a mask has
// no keyword: Problems checks such a slot and Apply keeps its keyword.
bool isDebugName(const std::string& name) { return UpperCaseAscii(name) == "DEBUG"; }

// The value and the word do not count here: a row with neither mask nor name is empty whatever
// they hold.
bool emptySlot(const SlotRow& slot) { return slot.mask == 0 && slot.name.empty(); }

// PIC18 slots name any configuration word that fits a byte; the other families have words 1 and 2.
bool wordFits(int word, bool pic18) { return pic18 ? word >= 0 && word <= 0xFF : word == 1 || word == 2; }

// Turns the record into the values the controls show. Several conversions lose detail, which is
// harmless only because Apply compares with these same converted values and leaves the bytes of an
// unchanged one alone.
PartValues readValues(const DEVICE_RECORD& r, std::string_view keywordText) {
    PartValues v;
    v.name = r.name();
    v.family = r.get(f::family);
    for (const PlainField& field : plainFields()) {
        const long long raw = field.width == 1 ? r.bytes[field.offset] : r.readWord(field.offset);
        // Both check kinds reduce the byte to 0 or 1. A flag byte of 5 becomes 1 under Check and 0
        // under CheckInverted; the 5 itself survives only in the original record.
        switch (field.show) {
        case FieldShow::Check:
            v.plain.push_back(raw != 0);
            break;
        case FieldShow::CheckInverted:
            v.plain.push_back(raw == 0);
            break;
        default:
            v.plain.push_back(raw);
        }
    }
    v.maxCodeSize = r.maxCodeSize();
    // The byte counts blocks of 16 bytes: 16 shows as 256, and the largest, 255, as 4080.
    v.dataEeprom = r.get(f::data_eeprom) * 16LL;
    // One control serves two places: a single byte on PIC18 and a word on the other families.
    // Problems and Apply make the same choice, but by the family now selected.
    v.idAddress = r.isPic18() ? r.bytes[kAccessSplitOffset] : r.get(f::ID_ADDR);
    const uint8_t pinout = r.get(f::pinout);
    // Codes up to 32 are control characters or the space, so they show as the question mark. The
    // real byte is lost from the values and kept in the record.
    v.pinout = std::string(1, static_cast<char>(pinout > 32 ? pinout : kPinoutNone));
    // With the presence byte at 0 the pins show as 0 even if their bytes hold something; those
    // bytes stay until the user picks a different pin.
    for (int k = 0; k < kUartPins; ++k) v.uartPins[k] = r.get(kUartPresence[k]) ? r.get(kUartPinField[k]) : 0;
    for (int p = 0; p < kPortCount; ++p) v.ports[p] = r.portMask(kPortLetters[p]);
    v.pdfFile = r.pdfFile() + ".pdf";
    v.errata = r.get(f::errata);
    v.interrupts = r.interruptSources() & kInterruptBits;
    // All the PIC18 rows are read whatever the family, so the rows already exist when the user
    // switches to PIC18. Slots count from 1 in the record and rows from 0 in the vector.
    for (int i = 1; i <= kPic18Slots; ++i) {
        const KEYWORD_SLOT slot = r.keywordSlot(i);
        v.keywordSlots.push_back(
            {GetKeywordName(keywordText, slot.keyword), slot.mask, slot.value, slot.fuseWord, slot.keyword});
    }
    // Inverted bit by bit: a stored 0xF0 shows as 0x0F. The cast drops the high bits that ~ sets
    // after promotion to int.
    for (int a = 0; a < kRamMapBytes; ++a) v.ramMap[a] = static_cast<uint8_t>(~r.bytes[a]);
    for (int b = 0; b < kRamBanks; ++b) v.banks[b] = r.bankPresent(b);
    return v;
}

}  // namespace

std::span<const PlainField> PartPlainFields() { return plainFields(); }

// Finds the position by name and returns a reference into plain, so the caller can assign through
// it. On values whose plain list was never filled, at() throws the same exception type as an
// unknown name does.
long long& PartValues::field(std::string_view name) {
    for (size_t i = 0; i < plainFields().size(); ++i)
        if (plainFields()[i].name == name) return plain.at(i);
    throw std::out_of_range("Edit Device has no field " + std::string(name));
}

// The cast only reuses the lookup; the other overload changes nothing itself, and the result is
// returned by value.
long long PartValues::field(std::string_view name) const { return const_cast<PartValues*>(this)->field(name); }

int SlotRowsOf(uint8_t family) { return family == FamilyPic18 ? kPic18Slots : kPartSlots; }

PartForm::PartForm(const DEVICE_RECORD& record, std::string keywordText)
    : values(readValues(record, keywordText)),
      original_(record),
      keywordText_(std::move(keywordText)),
      shown_(values) {}

// True only when the change crosses the PIC18 border. From 14 Bit to SX it is false, and the
// shared bytes keep their meaning; from 14 Bit to PIC18 it is true.
bool PartForm::relayout() const { return (values.family == FamilyPic18) != (shown_.family == FamilyPic18); }

// After a crossing every row counts as changed, even one that looks the same, because its bytes
// must be written in the new layout. The row must exist in both lists, so the table may not be
// shortened.
bool PartForm::slotChanged(size_t row) const {
    return relayout() || values.keywordSlots[row] != shown_.keywordSlots[row];
}

std::vector<std::string> PartForm::Problems() const {
    std::vector<std::string> problems;
    const PartValues& v = values;
    const PartValues& s = shown_;
    for (size_t i = 0; i < plainFields().size(); ++i) {
        const PlainField& field = plainFields()[i];
        // Check boxes are skipped because Apply writes only 0 or 1 for them, which always fits.
        // Unchanged numbers are skipped as well.
        if (v.plain[i] == s.plain[i] || field.show == FieldShow::Check || field.show == FieldShow::CheckInverted)
            continue;
        if (v.plain[i] < 0 || v.plain[i] > maxOfWidth(field.width))
            problems.push_back(OutOfRange(field.caption, v.plain[i], maxOfWidth(field.width)));
    }
    if (v.maxCodeSize != s.maxCodeSize && (v.maxCodeSize < 0 || v.maxCodeSize > 0xFFFFFF))
        problems.push_back(OutOfRange("The program memory size", v.maxCodeSize, 0xFFFFFF));
    // The limit is 4095 because Apply divides by 16 and drops the rest: 4095 is stored as 255, and
    // 100 as 6, which reads back as 96.
    if (v.dataEeprom != s.dataEeprom && (v.dataEeprom < 0 || v.dataEeprom > 255 * 16 + 15))
        problems.push_back(OutOfRange("The data EEPROM size", v.dataEeprom, 255 * 16 + 15));
    const bool pic18 = v.family == FamilyPic18;
    // A crossing checks the address even if nobody touched it: 0x2000 fits the word of the other
    // families but not the single byte of PIC18.
    if ((relayout() || v.idAddress != s.idAddress) && (v.idAddress < 0 || v.idAddress > (pic18 ? 0xFF : 0xFFFF)))
        problems.push_back(OutOfRange(LayoutOf(v.family).idCaption, v.idAddress, pic18 ? 0xFF : 0xFFFF));
    if (v.pdfFile != s.pdfFile) CheckPdfName(v.pdfFile, problems);

    // New names are tried on a copy that is carried from row to row, so keywordText_ stays as it
    // was read and Problems can be called any number of times.
    std::string keywords = keywordText_;
    // The family now selected decides the number of rows: after a switch away from PIC18, rows 51
    // to 80 are neither checked nor written.
    for (int row = 0; row < SlotRowsOf(v.family); ++row) {
        if (!slotChanged(static_cast<size_t>(row))) continue;
        const SlotRow& slot = v.keywordSlots[static_cast<size_t>(row)];
        const std::string number = "Slot " + std::to_string(row + 1);
        // An empty slot may show any word, since Apply puts word 1 in place of one that does not
        // fit. A slot with a mask or a name is refused instead: word 5 is fine on PIC18 but not on
        // a 14 Bit part.
        if (!emptySlot(slot) && !wordFits(slot.word, pic18))
            problems.push_back(number + ": configuration word " + std::to_string(slot.word) +
                               " is not one this family has (" + (pic18 ? "0 to 255" : "1 or 2") + ").");
        // Without a mask the name is not looked up in Apply, so it needs no place in the keyword
        // list.
        if (slot.mask == 0 && !isDebugName(slot.name)) continue;
        if (slot.name.empty()) {
            problems.push_back(number + " has a mask but no #FUSE id: name its keyword or clear the mask.");
        } else if (slot.name != s.keywordSlots[static_cast<size_t>(row)].name) {
            // Caught per row, so one name that cannot be added does not hide the problems of later
            // rows. A name still equal to the shown one is not tried, because its index is already
            // known.
            try {
                AddKeywordToText(keywords, slot.name);
            } catch (const DeviceDatabaseError& e) {
                problems.push_back(number + ": " + e.what() + ".");
            }
        }
    }
    return problems;
}

DEVICE_RECORD PartForm::Apply(const std::function<int(const std::string&)>& keywordIndex) const {
    // Starting from a full copy of the original is what preserves untouched bytes; every write
    // below depends on a value differing from the shown one or on a crossing of the PIC18 border.
    DEVICE_RECORD r = original_;
    const PartValues& v = values;
    const PartValues& s = shown_;
    const bool pic18 = v.family == FamilyPic18;
    if (v.family != s.family) r.set(f::family, v.family);

    for (size_t i = 0; i < plainFields().size(); ++i) {
        if (v.plain[i] == s.plain[i]) continue;
        const PlainField& field = plainFields()[i];
        // Undoes the conversion of readValues: a checked inverted box goes back to 0 and a cleared
        // one to 1, while numbers and list positions are stored as they are.
        long long stored = v.plain[i];
        if (field.show == FieldShow::Check) stored = v.plain[i] ? 1 : 0;
        if (field.show == FieldShow::CheckInverted) stored = v.plain[i] ? 0 : 1;
        if (field.width == 1)
            r.bytes[field.offset] = static_cast<uint8_t>(stored);
        else
            r.writeWord(field.offset, static_cast<uint16_t>(stored));
    }
    if (v.maxCodeSize != s.maxCodeSize) r.setMaxCodeSize(static_cast<uint32_t>(v.maxCodeSize));
    if (v.dataEeprom != s.dataEeprom) r.set(f::data_eeprom, static_cast<uint8_t>(v.dataEeprom / 16));
    // On a crossing the number moves to a different place in the record, so it has to be written
    // even when it is the same.
    if (relayout() || v.idAddress != s.idAddress) {
        if (pic18)
            r.bytes[kAccessSplitOffset] = static_cast<uint8_t>(v.idAddress);
        else
            r.set(f::ID_ADDR, static_cast<uint16_t>(v.idAddress));
    }
    // An empty text is stored as the question mark, and only the first character of a longer one
    // is used.
    if (v.pinout != s.pinout) r.set(f::pinout, static_cast<uint8_t>(v.pinout.empty() ? kPinoutNone : v.pinout[0]));
    for (int k = 0; k < kUartPins; ++k)
        if (v.uartPins[k] != s.uartPins[k]) r.set(kUartPinField[k], v.uartPins[k]);
    // A UART is there when a receive pin is chosen for it; untouched, its byte stays as it was.
    for (UartPin receive : {Rcv1, Rcv2})
        if (v.uartPins[receive] != s.uartPins[receive]) r.set(kUartPresence[receive], v.uartPins[receive] != 0);
    for (int p = 0; p < kPortCount; ++p)
        if (v.ports[p] != s.ports[p]) r.setPortMask(kPortLetters[p], v.ports[p]);
    if (v.pdfFile != s.pdfFile) r.setPdfFile(StoredPdfName(v.pdfFile));
    if (v.errata != s.errata) r.set(f::errata, v.errata);
    // The bits outside sources 1 to 47 come from the record and the rest from the values, so
    // neither side can overwrite the other's.
    if (v.interrupts != s.interrupts)
        r.setInterruptSources((r.interruptSources() & ~kInterruptBits) | (v.interrupts & kInterruptBits));

    for (int row = 0; row < SlotRowsOf(v.family); ++row) {
        if (!slotChanged(static_cast<size_t>(row))) continue;
        const SlotRow& slot = v.keywordSlots[static_cast<size_t>(row)];
        // The index as read is the default: a slot whose mask, value or word changed but not its
        // name is rewritten without a keyword lookup.
        uint8_t keyword = slot.keyword;
        if (slot.mask == 0 && !isDebugName(slot.name)) {
            // A slot without a mask loses its keyword, except in the PIC18 slots 51..80.
            if (!(pic18 && row >= kPartSlots)) keyword = 0;
        } else if (slot.name != s.keywordSlots[static_cast<size_t>(row)].name) {
            // The callback may append to the keyword list, so it runs only for a changed name in a
            // slot that has a mask or is called DEBUG. The index is stored in one byte.
            keyword = static_cast<uint8_t>(keywordIndex(slot.name));
        }
        // An empty slot of a family with words 1 and 2 takes word 1 whatever its row showed.
        const int word = wordFits(slot.word, pic18) ? slot.word : 1;
        // Mask, value, word and keyword are written together, and the slot number is the row plus
        // 1.
        r.setKeywordSlot(row + 1, {keyword, slot.mask, slot.value, static_cast<uint8_t>(word)});
    }
    // The family test sits in the loop condition, so on PIC18 the loop does not run at all and
    // these bytes are left to the bank flags. After a crossing all 512 are written, otherwise just
    // the changed ones.
    for (int a = 0; a < kRamMapBytes && !pic18; ++a)
        if (relayout() || v.ramMap[a] != s.ramMap[a]) r.bytes[a] = static_cast<uint8_t>(~v.ramMap[a]);
    // The counterpart for PIC18: the bank flags are written and the RAM map values are ignored.
    // After a crossing all 16 flags are written, including those that look unchanged.
    for (int b = 0; b < kRamBanks && pic18; ++b)
        if (relayout() || v.banks[b] != s.banks[b]) r.setBankPresent(b, v.banks[b]);
    return r;
}

// Runs the check first because Apply relies on it. A false result leaves the form as it was, so
// the user can correct the values and save again.
bool SavePartForm(DeviceDatabase& database, const PartForm& form, MessagePresenter& presenter) {
    const std::vector<std::string> problems = form.Problems();
    if (!problems.empty()) {
        ShowErrorMessage(presenter, NotSavedText(form.values.name, problems));
        return false;
    }
    try {
        // Apply asks for the keyword indices while it builds the record, so they are all known
        // before the rewrite. If adding a keyword throws, the rewrite is skipped.
        const DEVICE_RECORD record = form.Apply([&](const std::string& name) { return database.AddKeyword(name); });
        database.RewriteFoundRecord(record);
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter, e.what());
        return false;
    }
    return true;
}

// Returns the button to press and may change the third caption as a side effect. UC and AVR share
// button 2, so AVR gives 2 here and not 5, where the AVR button stands. Other families leave the
// caption alone: after an AVR record, a PIC18 one returns 3 and the third button still reads AVR.
int FamilyButtons::ShowFamily(uint8_t family) {
    if (family == FamilyUC) third_ = "QOR";
    if (family == FamilyAVR) third_ = "AVR";
    switch (family) {
    case Family12Bit:
        return 0;
    case Family14Bit:
        return 1;
    case FamilyUC:
    case FamilyAVR:
        return kRecaptioned;
    case FamilyPic18:
        return 3;
    case FamilySX:
        return 4;
    case FamilyDsPIC:
        return 6;
    default:
        return -1;
    }
}

// The caption settles what button 2 means: FamilyAVR while it reads AVR, otherwise FamilyUC from
// the table. The button must be 0 to 6, since the index is not checked.
uint8_t FamilyButtons::FamilyOf(int button) const {
    static constexpr uint8_t kFamilies[kCount] = {Family12Bit, Family14Bit, FamilyUC,   FamilyPic18,
                                                  FamilySX,    FamilyAVR,   FamilyDsPIC};
    if (button == kRecaptioned && third_ == "AVR") return FamilyAVR;
    return kFamilies[button];
}

std::string FamilyButtons::Caption(int button) const {
    static const char* const kCaptions[kCount] = {"12 Bit", "14 Bit", "PIC17", "PIC18", "SX", "AVR", "dsPIC"};
    // The third caption comes from the state that ShowFamily keeps, so it can differ from record
    // to record; the button must be 0 to 6 here too.
    return button == kRecaptioned ? third_ : kCaptions[button];
}

// Depends on the family alone, so it can be called again after every change of family. Problems
// takes the address caption from here, so its message names the field as the form does. Families
// other than PIC18 and SX get the common layout, with the RAM map and all feature rows.
PartLayout LayoutOf(uint8_t family) {
    PartLayout layout;
    const bool pic18 = family == FamilyPic18, sx = family == FamilySX;
    layout.idCaption = pic18 ? "Last Low AB:" : "ID Location:";
    layout.processorIdCaption = sx ? "Emul #" : "MPLAB #";
    layout.adGroupShown = !sx;
    layout.featuresOneRow = sx;
    layout.banksShown = pic18;
    layout.legend = pic18 ? "Check indicates 256 byte RAM bank exists" : "1 indicates memory may be used by C";
    return layout;
}

}  // namespace zul
