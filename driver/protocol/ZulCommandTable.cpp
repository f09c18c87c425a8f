/*
 * Holds the command set as data and turns raw frames into log text. The table is built on the
 * first call of Commands() and stays unchanged until the program ends, so the look-ups can hand
 * out pointers and references into it. A command code leads to its row through FindCommand or
 * CommandOf, a reply code through FindReply. The row's request or reply layout then goes to
 * FieldsText with the whole frame, which checks the length, strips the framing and prints each
 * field through fieldText. Rows keep the addresses of the choices they print with, so every such
 * choice has to live as long as the table.
 */
#include "ZulCommandTable.h"

#include <cstdio>

namespace zul::protocol {

namespace {

std::string hex2(uint8_t b) {
    // Two digits and the terminating zero need three bytes; a uint8_t cannot print wider. The
    // precision pads small values, so 0x0A gives "0a".
    char t[4];
    std::snprintf(t, sizeof t, "%.2x", b);
    return t;
}

// A byte past the end reads as 0, so a payload shorter than its layout prints zeros and is never
// read out of bounds.
uint8_t at(const Bytes& p, size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; }

// Renders one field as its label followed by its value. FieldsText puts the line end and TAB in
// front, so no separator is added here.
std::string fieldText(const Field& f, const Bytes& p) {
    std::string s = f.label;
    switch (f.kind) {
    case Field::Hex:
        // Multi-byte values arrive low byte first, so the loop runs from the last byte down to
        // make a readable number: payload 34 12 00 with count 3 prints "001234". The test comes
        // before the decrement, which lets the unsigned index stop after 0 without wrapping.
        for (size_t i = f.count; i-- > 0;) s += hex2(at(p, f.offset + i));
        break;
    case Field::HexSpaced:
        // Keeps the order of the payload, unlike Hex: bytes 34 12 print as "34 12". The blank goes
        // in front of every byte but the first, so none trails.
        for (size_t i = 0; i < f.count; ++i) s += (i ? " " : "") + hex2(at(p, f.offset + i));
        break;
    case Field::List:
        // Ignores count and runs to the end of the payload, since the data length varies from
        // frame to frame. A blank follows each byte, the last one too; an offset at or past the
        // end leaves the label alone.
        for (size_t i = f.offset; i < p.size(); ++i) s += hex2(at(p, i)) + " ";
        break;
    case Field::Baud:
        s += std::to_string(BaudFromCode(at(p, f.offset)));
        break;
    case Field::Text: {
        // Text fields must carry a choice, as the pointer is used here without a check; the text()
        // helper always sets it.
        const char* text = f.choice->otherwise;
        // Tested here instead of relying on at(), whose 0 for a missing byte would match a real
        // entry: an empty target status would otherwise show "Target halted".
        if (f.offset < p.size()) {
            // The mask drops bits that are not part of the value. With the family mask 3, a byte
            // of 0x06 becomes 2 and shows "PIC18".
            const uint8_t v = at(p, f.offset) & f.choice->mask;
            // The search does not stop at a match, so if a value were listed twice the later text
            // would win.
            for (const auto& [value, t] : f.choice->texts)
                if (value == v) text = t;
        }
        s += text;
        break;
    }
    }
    return s;
}

// Only the value 1 has a text of its own; every other byte, and a missing one, shows the 5 volt
// text. The table stores the addresses of these constants, so they must stay objects of static
// lifetime.
const Choice kVoltage{{{1, "tvks-3v running at 3 volts"}}, "std tvk-s running at 5 volts"};
const Choice kEraseKinds{{{0, "Program space"}, {1, "EEPROM data"}, {2, "Bulk erase"}}, "Unknown erase type"};
const Choice kLinkStatus{{{0, "Data is good"}}, "Data is bad"};
// Any status other than 0 reads as running, not only the value 1.
const Choice kTargetStatus{{{0, "Target halted"}}, "Target running"};
// The trailing 3 is the mask, not a text: only the two low bits choose the family, so the unknown
// text appears when both are clear or the byte is missing.
const Choice kFamilies{{{1, "PIC16"}, {2, "PIC18"}, {3, "PIC16 and PIC18"}}, "unknown target family", 3};

// Derives the log's names from RomAccessTable(), so a name is edited in one place only. Both are
// function-local statics built on first use, which makes the order of initialisation across source
// files irrelevant.
const Choice& romAccessNames() {
    static const Choice names = [] {
        Choice c{{}, "Unknown access"};
        // Entries without a name are left out so that they fall through to "Unknown access".
        // Copying them would put a null pointer among the texts, and fieldText would append it to
        // a string.
        for (const RomAccess& r : RomAccessTable())
            if (r.name) c.texts.push_back({r.code, r.name});
        return c;
    }();
    return names;
}

Field hex(const char* label, uint8_t offset, uint8_t count = 1) { return {Field::Hex, label, offset, count}; }
Field list(const char* label, uint8_t offset) { return {Field::List, label, offset}; }
// Always reads the single byte at offset 0; a choice at another offset needs a Field written out
// in full. Only the address of the choice is kept, so never pass a temporary.
Field text(const char* label, const Choice& choice) { return {Field::Text, label, 0, 1, &choice}; }
// The length is that of the whole frame, four bytes more than the payload: a three-byte address
// and a count make 4 payload bytes, hence 8. Passing the payload length by mistake would hide the
// fields of every proper frame.
Layout exactly(uint8_t frameLength, std::vector<Field> fields) {
    return {Layout::LengthIs, frameLength, std::move(fields)};
}
// Meant for frames that end in a list of variable length; the bound covers the fixed part in front
// of it.
Layout atLeast(uint8_t frameLength, std::vector<Field> fields) {
    return {Layout::LengthAtLeast, frameLength, std::move(fields)};
}
// With no length test, a short frame still prints its fields, using the substitutes of at() and
// the choice's fallback text.
Layout always(std::vector<Field> fields) { return {Layout::Always, 0, std::move(fields)}; }

// Layouts several commands share.
Layout address3AndData() { return atLeast(7, {hex("Address: ", 0, 3), list("Data: ", 3)}); }
// Two address bytes and four of framing give 6, so a frame with an address but no data still
// qualifies and prints an empty "Data: ".
Layout address2AndData() { return atLeast(6, {hex("Address: ", 0, 2), list("Data: ", 2)}); }
Layout address3AndCount() { return exactly(8, {hex("Address: ", 0, 3), hex("Count: ", 3)}); }
Layout address2AndCount() { return exactly(7, {hex("Address: ", 0, 2), hex("Count: ", 2)}); }
// Payload 00 34 12 00 prints "Target halted" and "Current PC: 001234".
Layout targetStatus() { return exactly(8, {text("", kTargetStatus), hex("Current PC: ", 1, 3)}); }

// One row a command, in the order of the codes. Fields left out: no prefix, sent by the driver, run by
// the unit in any mode but the boot loader's.
std::vector<CommandRow> makeTable() {
    // Initialisers must follow the order of the members in CommandRow. A wait left out becomes 0
    // without any warning, so give both in each row. Where commands share a reply code, one row
    // holds its title and layout and the others leave the title null: SetSignalStates describes
    // 0x95 for ReportSignalStates too, and HoldReset describes the target status. The per-byte
    // wait of DebuggerWriteEeprom counts the address as well: 2 address and 16 data bytes add 180
    // ms to the 5000.
    return {
        {.code = kGetFirmwareVersion,
         .name = "GetFirmwareVersion",
         .title = "Report firmware version ",
         .reply = 0x90,
         .replyTitle = "Report firmware version ",
         .replyLayout = exactly(7, {hex("Major version number: ", 0), hex("Minor version number: ", 1)}),
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot get firmware version: "},
        {.code = kChangeBaudRate,
         .name = "ChangeBaudRate",
         .title = "Change baud rate ",
         .request = exactly(5, {{Field::Baud, "Baud rate: "}}),
         .reply = 0x91,
         .replyTitle = "Change baud rate ",
         .replyLayout = exactly(5, {{Field::Baud, "Baud rate: "}}),
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Could not change baud rate: "},
        {.code = kTestRs232Link,
         .name = "TestRs232Link",
         .title = "Test RS232 Link ",
         .request = exactly(68, {list("", 0)}),
         .reply = 0x92,
         .replyTitle = "Test RS232 link ",
         .replyLayout = exactly(69, {text("", kLinkStatus), list("", 1)}),
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kSetSignalStates,
         .name = "SetSignalStates",
         .title = "Set signal states ",
         .request = exactly(10, {hex("Port A Tris: ", 0), hex("Port B Tris: ", 1), hex("Port C Tris: ", 2),
                                 hex("Port A Data: ", 3), hex("Port B Data: ", 4), hex("Port C Data: ", 5)}),
         .reply = 0x95,
         .replyTitle = "Signal States ",
         .replyLayout = exactly(
             9, {hex("Port A: ", 0), hex("Port B: ", 1), hex("Port C: ", 2), hex("AI   0: ", 3), hex("AI   1: ", 4)}),
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot set signal states "},
        {.code = kReportSignalStates,
         .name = "ReportSignalStates",
         .title = "Report signal states ",
         .reply = 0x95,
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot report signal states: "},
        {.code = kTestTarget,
         .name = "TestTarget",
         .title = "Test Target ",
         .reply = 0x96,
         .replyTitle = "",
         .ackMs = 1000,
         .replyMs = 1000,
         .sent = false},
        {.code = kWriteIcdEeprom,
         .name = "WriteIcdEeprom",
         .title = "Write to the ICD data EEPROM ",
         .request = atLeast(5, {hex("Address: ", 0), list("Data: ", 1)}),
         .reply = kDone,
         .ackMs = 300,
         .replyMs = 300},
        {.code = kReadIcdEeprom,
         .name = "ReadIcdEeprom",
         .title = "Read from the ICD data EEPROM ",
         .request = exactly(6, {hex("Address: ", 0), hex("Count: ", 1)}),
         .reply = 0xE3,
         .replyTitle = "ICD EEPROM data ",
         .replyLayout = atLeast(5, {hex("Address: ", 0), list("Data: ", 1)}),
         .ackMs = 300,
         .replyMs = 300},
        {.code = kGetHardwareRevision,
         .name = "GetHardwareRevision",
         .title = "gets hardware revision from bootloader",
         .reply = 0xE4,
         .replyTitle = "Bootloader hardware revision ",
         .replyLayout = exactly(5, {text("ICD type: ", HardwareKinds())}),
         .ackMs = 1000,
         .replyMs = 1000,
         .sent = false},
        {.code = kGetSupportedFamily,
         .name = "GetSupportedFamily",
         .title = "gets supported target family",
         .reply = 0xE5,
         .replyTitle = "ICD reads supported target family",
         .replyLayout = always({text("", kFamilies)}),
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot get the supported target family: "},
        {.code = kGetMaxPacketSize,
         .name = "GetMaxPacketSize",
         .title = "gets maximum supported packet size",
         .reply = 0xE7,
         .replyTitle = "ICD reads maximum supported packet size ",
         .replyLayout = atLeast(5, {hex("Packet Size: ", 0)}),
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kStartFirmwareReload,
         .name = "StartFirmwareReload",
         .title = "Start firmware reload ",
         .reply = kReplyReloadFirmware,
         .replyTitle = "Firmware needs reloading ",
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot start firmware reload: "},
        {.code = kWriteIcdRom,
         .name = "WriteIcdRom",
         .title = "Write to ICD ROM ",
         .request = address2AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot write to ICD ROM: ",
         .bootLoader = true},
        {.code = kFinishFirmwareReload,
         .name = "FinishFirmwareReload",
         .title = "Firmware reload is finished ",
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot finsh firmware reload: ",
         .bootLoader = true},
        {.code = kProgVoltageOn,
         .name = "ProgVoltageOn",
         .title = "Turn on progamming voltage ",
         .request = atLeast(5, {text("", kVoltage)}),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kSetTargetRomAccess,
         .name = "SetTargetRomAccess",
         .title = "Set target ROM access ",
         .request = always({text("", romAccessNames())}),
         .reply = kDone,
         .ackMs = 2000,
         .replyMs = 2000,
         .prefix = "Could not set target ROM access: "},
        {.code = kWriteTargetRom,
         .name = "WriteTargetRom",
         .title = "Write to the target ROM ",
         .request = address3AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 5000,
         .prefix = "Could not write to target ROM: "},
        {.code = kEraseTarget,
         .name = "EraseTarget",
         .title = "Erase the target ",
         .request = always({text("", kEraseKinds)}),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Could not erase the target: "},
        {.code = kReadTargetRom,
         .name = "ReadTargetRom",
         .title = "Read from the target ROM ",
         .request = address3AndCount(),
         .reply = 0xC4,
         .replyTitle = "ICD read target ROM ",
         .replyLayout = address3AndData(),
         .ackMs = 1000,
         .replyMs = 2000,
         .prefix = "Could not read target ROM: "},
        {.code = kWriteTargetEeprom,
         .name = "WriteTargetEeprom",
         .title = "Write to the target data EEPROM ",
         .request = address2AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 2000,
         .prefix = "Could not write to target data EEPROM: "},
        {.code = kReadTargetEeprom,
         .name = "ReadTargetEeprom",
         .title = "Read from the target data EEPROM ",
         .request = address2AndCount(),
         .reply = 0xE2,
         .replyTitle = "ICD reads target data EEPROM ",
         .replyLayout = address2AndData(),
         .ackMs = 1000,
         .replyMs = 2000,
         .prefix = "Could not read target data EEPROM: "},
        {.code = kProgVoltageOff,
         .name = "ProgVoltageOff",
         .title = "Turn off programming voltage ",
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kHoldReset,
         .name = "HoldReset",
         .title = "Hold the target in reset ",
         .reply = kReplyTargetStatus,
         .replyTitle = "Target status ",
         .replyLayout = targetStatus(),
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kReleaseReset,
         .name = "ReleaseReset",
         .title = "Release the target from reset ",
         .reply = kReplyTargetStatus,
         .ackMs = 1000,
         .replyMs = 1000},
        {.code = kResetIntoDebugger,
         .name = "ResetIntoDebugger",
         .title = "Reset the target into the debugger ",
         .reply = kReplyTargetStatus,
         .ackMs = 1000,
         .replyMs = 2000},
        {.code = kHaltTarget,
         .name = "HaltTarget",
         .title = "Halt the target ",
         .reply = kReplyTargetStatus,
         .ackMs = 1000,
         .replyMs = 1000,
         .needsDebugger = true},
        {.code = kContinueTarget,
         .name = "ContinueTarget",
         .title = "Continue ",
         .request = exactly(8, {hex("Address: ", 0, 3), hex("Userstream: ", 3)}),
         .reply = kNoReply,
         .ackMs = 1000,
         .replyMs = 0,
         .needsDebugger = true},
        {.code = kStepTarget,
         .name = "StepTarget",
         .title = "Single step the target",
         .reply = kReplyTargetStatus,
         .ackMs = 1000,
         .replyMs = 1000,
         .needsDebugger = true},
        {.code = kCheckDebugger,
         .name = "CheckDebugger",
         .title = "Check the debugger ",
         .reply = kReplyTargetStatus,
         .ackMs = 1000,
         .replyMs = 1000,
         .needsDebugger = true},
        {.code = kDebuggerReadRam,
         .name = "DebuggerReadRam",
         .title = "Debugger read RAM ",
         .request = address2AndCount(),
         .reply = 0xE0,
         .replyTitle = "ICD reads target RAM ",
         .replyLayout = address2AndData(),
         .ackMs = 1000,
         .replyMs = 8000,
         .needsDebugger = true},
        {.code = kDebuggerWriteRam,
         .name = "DebuggerWriteRam",
         .title = "Debugger write RAM ",
         .request = address2AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000,
         .needsDebugger = true},
        {.code = kDebuggerReadEeprom,
         .name = "DebuggerReadEeprom",
         .title = "Debugger read target data EEPROM ",
         .request = address2AndCount(),
         .reply = 0xE2,
         .ackMs = 1000,
         .replyMs = 3000,
         .needsDebugger = true},
        {.code = kDebuggerWriteEeprom,
         .name = "DebuggerWriteEeprom",
         .title = "Debugger write target data EEPROM ",
         .request = address2AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 5000,
         .replyMsPerByte = 10,
         .needsDebugger = true},
        {.code = kDebuggerWriteRom,
         .name = "DebuggerWriteRom",
         .title = "Debugger writes to target ROM",
         .request = address3AndData(),
         .reply = kDone,
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Could not write to target ROM: ",
         .needsDebugger = true},
        {.code = kDebuggerReadRom,
         .name = "DebuggerReadRom",
         .title = "Debugger reads from target ROM",
         .request = address3AndCount(),
         .reply = 0xC4,
         .ackMs = 1000,
         .replyMs = 2000,
         .prefix = "Could not read target ROM: ",
         .needsDebugger = true},
        {.code = kGetTargetSpeed,
         .name = "GetTargetSpeed",
         .title = "Debugger reads target speed",
         .reply = 0x97,
         .replyTitle = "ICD reads target speed ",
         .replyLayout = exactly(6, {{Field::HexSpaced, "Speed: ", 0, 2}}),
         .ackMs = 1000,
         .replyMs = 1000,
         .prefix = "Cannot determine the target speed: ",
         .needsDebugger = true},
        {.code = kReadStack,
         .name = "ReadStack",
         .title = "Debugger reads target stack",
         .request = exactly(7, {hex("Count:", 2)}),
         .reply = 0xE6,
         .replyTitle = "ICD reads stack ",
         .replyLayout = atLeast(6, {list("", 0)}),
         .ackMs = 1000,
         .replyMs = 1000,
         .sent = false},
    };
}

}  // namespace

std::string FieldsText(const Layout& layout, const Bytes& frame) {
    const size_t n = frame.size();
    // A frame of the wrong length yields no text at all rather than a partial one: a target status
    // of 7 bytes instead of 8 shows nothing. Always passes both tests.
    if ((layout.when == Layout::LengthIs && n != layout.frameLength) ||
        (layout.when == Layout::LengthAtLeast && n < layout.frameLength))
        return {};
    const Bytes p = FramePayload(frame);
    std::string s;
    // The fields print in the order of the layout. A ReadTargetRom payload of 34 12 00 10 gives
    // "Address: 001234" and "Count: 10" on separate lines. A layout without fields, the default,
    // gives an empty string.
    for (const Field& f : layout.fields) s += "\n\t" + fieldText(f, p);
    return s;
}

const std::vector<CommandRow>& Commands() {
    // Built once, on first use, and const afterwards; this is what keeps the row pointers returned
    // below valid.
    static const std::vector<CommandRow> table = makeTable();
    return table;
}

const CommandRow* FindCommand(uint8_t code) {
    // A plain scan returning the first match, so a second row with the same code would never be
    // found.
    for (const CommandRow& r : Commands())
        if (r.code == code) return &r;
    return nullptr;
}

const CommandRow& CommandOf(uint8_t code) {
    // Stand-by row for a code outside the table, so that a reference can always be returned. Its
    // code is 0, which no command uses, and it expects the wrong-mode reply. The values are given
    // by position: a member added to CommandRow ahead of replyMs would shift them.
    static const CommandRow unknown{0, "", "", {}, kReplyWrongMode, nullptr, {}, 1000, 1000};
    const CommandRow* r = FindCommand(code);
    return r ? *r : unknown;
}

const CommandRow* FindReply(uint8_t reply) {
    // Many rows share the lone acknowledgement of completion, and kNoReply stands for no frame, so
    // neither points to one command. A reply title set on such a row would never be shown.
    if (reply == kDone || reply == kNoReply) return nullptr;
    // Requires a title as well as the code, which skips the rows that leave the description to
    // another. An empty title counts as present, as in the TestTarget row; only null is skipped.
    // The wrong-mode code 0xFF belongs to no row and gives nullptr.
    for (const CommandRow& r : Commands())
        if (r.reply == reply && r.replyTitle) return &r;
    return nullptr;
}

// clang-format off
const std::vector<RomAccess>& RomAccessTable() {
    // The position in the list is the index, and the codes are not in ascending order: index 5 is
    // 0x16 and index 6 is 0x15. Sorting, inserting or removing an entry would give later indexes
    // another algorithm. Entries without a name still hold their place for this reason.
    static const std::vector<RomAccess> table = {
        {0x11, "PIC16 program only"},        {0x10, "PIC16 program erase"},       {0x13, "PIC16A program only"},
        {0x12, "PIC16A program erase"},      {0x14, "PIC16F7X program only"},     {0x16, "PIC16F62x program erase"},
        {0x15, "PIC16F62x program only"},    {0x28, "PIC18 xx2xx8 program only"}, {0x29, "PIC18 xx20 program only"},
        {0x2A, "PIC18 0xx program only"},    {0x17, "PIC12Fxxx program only"},    {0x1B, "PIC16F81x program only"},
        {0x2B, "PIC18 xx2xx8 program erase"}, {0x2C, "PIC18 xx20 program erase"}, {0x2D, "PIC18 0xx program erase"},
        {0x18, "PIC16F83/84 program erase"}, {0x1A, "PIC16F84A program only"},    {0x19, "PIC16F84A program erase"},
        {0x1C, "PIC16F62xA program only"},   {0x1F, "MCP program only"},          {0x20, nullptr},
        {0x2E, nullptr},                     {0x21, nullptr},                     {0x2F, nullptr},
    };
    return table;
}

const Choice& HardwareKinds() {
    // The mask keeps its default of 0xFF, so the whole byte must match: 0x20 has a text, while
    // 0x21 shows "Unknown ICD type".
    static const Choice kinds{{{0x00, "TVK-S 3.68,16f876"}, {0x20, "TVK-S 20,16f876A"}, {0x40, "TVK-U 20,16f876A"},
                               {0x60, "TVK-U 40,18f252"}, {0x80, "TVK-S 3.68,16f876A"}, {0xA0, "TVK-S 40,18f252"},
                               {0xFF, "Microchip ICD-1"}},
                              "Unknown ICD type"};
    return kinds;
}
// clang-format on

}  // namespace zul::protocol
