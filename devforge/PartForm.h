// Edit Device without widgets: a part record as the values its controls show, and back.
//
// In: a part record with the keyword list it was read with, and the values the user changed. Out:
// the values to show (program size in words, data EEPROM in bytes, the RAM map bit-inverted, slot
// names in place of keyword indices, UART pins as pin codes ...), the problems that keep the values
// from being saved, and the record to write.
//
// A save changes only what the user changed: a field whose value is still the one shown keeps its
// bytes as they were, so flag bytes other than 0 and 1, a pinout byte 0 or a UART byte that the
// controls cannot show survive an edit of anything else. When the family moves between PIC18 and
// the other families, the bytes whose meaning depends on it (keyword slots, RAM map or banks, ID
// location) are written whole in the new layout.
#pragma once

#include "DeviceRecord.h"
#include "DeviceValueLists.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zul {

class DeviceDatabase;
class MessagePresenter;

// How a control shows its byte or word.
enum class FieldShow : uint8_t {
    Decimal,
    Hex,
    List,           // a drop-down list of the value names
    Check,          // checked when the byte is not 0
    CheckInverted,  // checked when the byte is 0
};

// The groups of Edit Device.
enum class PartGroup : uint8_t {
    Identification,
    SpecialAddresses,
    Memory,
    AdConverter,
    Features,
    InternalRc,
    Document
};

// A control that edits one byte or word of a part record as it stands.
struct PlainField {
    const char* name;  // the field's name in the record layout
    const char* caption;
    uint16_t offset;
    uint8_t width;  // bytes: 1 or 2
    FieldShow show;
    PartGroup group;
    ValueNames names{};  // List: the value names
    int digits = 0;      // Hex: the digits shown
};

// Every plain control, group by group, in the order Edit Device lays them out.
std::span<const PlainField> PartPlainFields();

inline constexpr int kPortCount = 10;
inline constexpr char kPortLetters[kPortCount + 1] = "ABCDEFGHJK";
inline constexpr int kInterruptChecks = 47;  // interrupt sources 1..47
inline constexpr int kRamMapBytes = 512;
inline constexpr int kRamBanks = 16;

// The UART pin lists, in the order of the "UARTs" group.
enum UartPin { Rcv1, Xmit1, Rcv2, Xmit2, kUartPins };

// One row of the keyword-slot table.
struct SlotRow {
    std::string name;  // the keyword's name ("#FUSE id")
    uint16_t mask = 0;
    uint16_t value = 0;
    int word = 0;         // CW: configuration word, 1-based
    uint8_t keyword = 0;  // the keyword index as read (kept where the rules keep it)
    bool operator==(const SlotRow&) const = default;
};

// What the controls of Edit Device show.
struct PartValues {
    std::string name;  // the record's name (a label: not edited here)
    uint8_t family = 0;
    std::vector<long long> plain;               // one value per PartPlainFields() entry
    long long maxCodeSize = 0;                  // words
    long long dataEeprom = 0;                   // bytes
    long long idAddress = 0;                    // "ID Location:", on PIC18 "Last Low AB:"
    std::string pinout;                         // one character
    std::array<uint8_t, kUartPins> uartPins{};  // pin codes, 0 = "na"
    std::array<uint8_t, kPortCount> ports{};
    std::string pdfFile;  // the stored name + ".pdf"
    uint32_t errata = 0;
    uint64_t interrupts = 0;                     // bits 1..47
    std::vector<SlotRow> keywordSlots;           // 80 rows; families other than PIC18 use the first 50
    std::array<uint8_t, kRamMapBytes> ramMap{};  // bit-inverted: FF = the compiler may use the byte
    std::array<bool, kRamBanks> banks{};         // PIC18: the 256-byte bank exists

    // The value of the plain control of that field name; throws std::out_of_range for none.
    long long& field(std::string_view name);
    long long field(std::string_view name) const;
    bool operator==(const PartValues&) const = default;
};

// Keyword-slot rows of a family: 80 for PIC18, 50 for the others.
int SlotRowsOf(uint8_t family);

class PartForm {
public:
    PartForm(const DEVICE_RECORD& record, std::string keywordText);

    // What the user edits; starts as shown().
    PartValues values;
    const PartValues& shown() const { return shown_; }
    const DEVICE_RECORD& original() const { return original_; }

    // Why the values cannot be saved, one text each; empty when they can. A changed slot with a mask
    // (or the name DEBUG) and no name is one, naming the slot; so are numbers too large for their
    // bytes, configuration words a family cannot store and keywords the list has no room for.
    std::vector<std::string> Problems() const;
    // The record with the changes: keywordIndex gives the KEYWORD_LIST index of a changed slot's
    // name (appending it when it is new). Call it only when Problems() is empty.
    DEVICE_RECORD Apply(const std::function<int(const std::string&)>& keywordIndex) const;

private:
    bool relayout() const;
    bool slotChanged(size_t row) const;

    DEVICE_RECORD original_;
    std::string keywordText_;
    PartValues shown_;
};

// Save of Edit Device: checks the values (the problems shown as one message), appends the new
// keywords, then rewrites the record found last. false, with the reason shown, when the record was
// not written.
bool SavePartForm(DeviceDatabase& database, const PartForm& form, MessagePresenter& presenter);

// The "Opcode" group: seven buttons, "12 Bit", "14 Bit", "PIC17", "PIC18", "SX", "AVR", "dsPIC".
// The third shows the UC family as "QOR" and AVR as "AVR", and keeps that caption for later records.
class FamilyButtons {
public:
    static constexpr int kCount = 7;
    static constexpr int kRecaptioned = 2;
    // The button that shows the family (re-captioning the third one for families 2 and 5); -1 for a
    // family no button shows.
    int ShowFamily(uint8_t family);
    // The family a button stands for, by its caption now.
    uint8_t FamilyOf(int button) const;
    std::string Caption(int button) const;

private:
    std::string third_ = "PIC17";
};

// What changes with the family: captions, and which groups and tables are shown.
struct PartLayout {
    std::string idCaption;           // "ID Location:" or "Last Low AB:"
    std::string processorIdCaption;  // "MPLAB #" or "Emul #"
    bool adGroupShown = true;
    bool featuresOneRow = false;  // SX: only Timer1
    bool banksShown = false;      // PIC18: the bank check boxes in place of the RAM map
    std::string legend;
};
PartLayout LayoutOf(uint8_t family);

}  // namespace zul
