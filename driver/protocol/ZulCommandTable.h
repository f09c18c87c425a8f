// The command set of the ZUL firmware as one table: for each command its code, the code of its reply,
// the driver's name of the operation, the layout of the request and of the reply (what the
// communication log shows of them), the acknowledge and reply time-outs, and the prefix the driver
// puts in front of a failure's text.
//
// In: a command or reply code. Out: its row. The driver's command set, the communication log, the
// emulated unit and the programmer's troubleshooter all read this table; driver/emulator/README.md
// is the reference it is checked against frame by frame (the golden frames).
//
// Adding a command: one row here, the unit's handler in the emulator (EmulatedUnit's handler table)
// and a golden frame in the README; the driver sends it with ZulCommands::Exchange.
#pragma once

#include "ZulFrames.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zul::protocol {

// --- the command codes ---
enum Command : uint8_t {
    kGetFirmwareVersion = 0x10,
    kChangeBaudRate = 0x11,
    kTestRs232Link = 0x12,
    kSetSignalStates = 0x14,
    kReportSignalStates = 0x15,
    kTestTarget = 0x16,
    kWriteIcdEeprom = 0x17,
    kReadIcdEeprom = 0x18,
    kGetHardwareRevision = 0x19,
    kGetSupportedFamily = 0x1A,
    kGetMaxPacketSize = 0x1B,
    kStartFirmwareReload = 0x31,
    kWriteIcdRom = 0x32,
    kFinishFirmwareReload = 0x33,
    kProgVoltageOn = 0x40,
    kSetTargetRomAccess = 0x41,
    kWriteTargetRom = 0x42,
    kEraseTarget = 0x43,
    kReadTargetRom = 0x44,
    kWriteTargetEeprom = 0x45,
    kReadTargetEeprom = 0x46,
    kProgVoltageOff = 0x47,
    kHoldReset = 0x50,
    kReleaseReset = 0x51,
    kResetIntoDebugger = 0x52,
    kHaltTarget = 0x53,
    kContinueTarget = 0x54,
    kStepTarget = 0x55,
    kCheckDebugger = 0x56,
    kDebuggerReadRam = 0x60,
    kDebuggerWriteRam = 0x61,
    kDebuggerReadEeprom = 0x62,
    kDebuggerWriteEeprom = 0x63,
    kDebuggerWriteRom = 0x64,
    kDebuggerReadRom = 0x65,
    kGetTargetSpeed = 0x66,
    kReadStack = 0x67,
};

// --- reply codes that more than one row, or no row, names ---
inline constexpr uint8_t kReplyTargetStatus = 0xD0;    // status (0 halted, 1 running), PC (3 bytes, low first)
inline constexpr uint8_t kReplyReloadFirmware = 0xB1;  // boot loader; as a start-up packet: reload needed
inline constexpr uint8_t kReplyWrongMode = 0xFF;       // unknown command, or one the unit's mode refuses
inline constexpr uint8_t kNoReply = 0x00;              // the command gets its acknowledge only
inline constexpr char kWrongModeTitle[] = "The ICD unit is in the wrong mode ";

// --- what the log shows of a frame ---

// Texts for the values of one byte; a value without a text, or a missing byte, shows `otherwise`.
struct Choice {
    std::vector<std::pair<uint8_t, const char*>> texts;
    const char* otherwise;
    uint8_t mask = 0xFF;  // applied to the byte before the look-up
};

// One line of a frame's fields, from the payload (the bytes between CMD and the XOR).
struct Field {
    enum Kind : uint8_t {
        Hex,        // label, then count bytes from offset, high byte first, as "%.2x" each
        HexSpaced,  // label, then count bytes from offset, low byte first, "%.2x" each, a blank between
        List,       // label, then every byte from offset as "%.2x "
        Baud,       // label, then the rate of the baud code at offset, in decimal
        Text,       // label, then the choice's text for the byte at offset
    };
    Kind kind;
    const char* label;
    uint8_t offset = 0;
    uint8_t count = 1;
    const Choice* choice = nullptr;
};

// The fields of a frame and when the log shows them: always, only for a whole frame (start byte
// to XOR) of exactly `frameLength` bytes, or of at least that many.
struct Layout {
    enum When : uint8_t { Always, LengthIs, LengthAtLeast };
    When when = Always;
    uint8_t frameLength = 0;
    std::vector<Field> fields;
};

// The fields of a whole frame under a layout, each after a line end and a TAB; empty when the frame's
// length does not qualify.
std::string FieldsText(const Layout& layout, const Bytes& frame);

// --- the table ---

struct CommandRow {
    uint8_t code;
    const char* name;   // the driver's operation
    const char* title;  // the communication log's title of the frame the PC sends
    Layout request = {};
    // The reply: its code (kDone: the lone 07; kNoReply: none), its title in the log (nullptr: the
    // row of another command with the same reply code gives it, or the log knows no title) and layout.
    uint8_t reply;
    const char* replyTitle = nullptr;
    Layout replyLayout = {};
    uint32_t ackMs;               // the acknowledge wait
    uint32_t replyMs;             // the reply wait, unless the operation is given its own
    uint32_t replyMsPerByte = 0;  // added to the reply wait for each payload byte sent
    const char* prefix = "";      // put in front of the text of a failure of the operation
    bool sent = true;             // false: the driver never sends it; the log still knows it
    bool needsDebugger = false;   // the unit runs it only in debugger mode (after the reset into it)
    bool bootLoader = false;      // the unit's boot loader runs it (every other command it refuses)
};

const std::vector<CommandRow>& Commands();
// The row of a command code; nullptr for a code the unit does not know.
const CommandRow* FindCommand(uint8_t code);
// The row of a known command (one of Command).
const CommandRow& CommandOf(uint8_t code);
// The row that describes a reply code in the log; nullptr when none does.
const CommandRow* FindReply(uint8_t reply);

// --- the unit's programming algorithms (command 0x41) ---
struct RomAccess {
    uint8_t code;      // what the command sends
    const char* name;  // the log's name; nullptr: the log shows "Unknown access"
};
// By the index the chip model chooses (0..23).
const std::vector<RomAccess>& RomAccessTable();

// --- the unit's hardware type (EEPROM byte 0, reply 0xE4) ---
const Choice& HardwareKinds();

}  // namespace zul::protocol
