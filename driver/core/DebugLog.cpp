/*
 * Writes a readable log of the traffic between PC and ICD, one time-stamped entry per logged frame
 * or text. DecodeLogFrame chooses by the first byte of a frame; frames starting with 0x03 or 0x04
 * go on to decodeReply or decodeCommand, depending on direction, which build a title and fields in
 * a Text. TDebugLog shares the open file, the start time and a stored failure text among its
 * methods. Start must succeed before entries are written, since the Log methods do nothing without
 * a file. A failed write closes the file, and Finish reports the stored failure later.
 */
#include "DebugLog.h"

#include "LinkLayer.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace zul::drv {

namespace {

// Two lower-case digits at least, and a uint8_t never needs more, so digits and terminator fit the
// four bytes.
std::string hex2(uint8_t b) {
    char t[4];
    std::snprintf(t, sizeof t, "%.2x", b);
    return t;
}

// Each byte as "%.2x ".
std::string byteList(const Bytes& bytes, size_t from = 0) {
    // A start at or beyond the end gives an empty string, so callers may pass an offset equal to
    // the size.
    std::string s;
    for (size_t i = from; i < bytes.size(); ++i) s += hex2(static_cast<uint8_t>(bytes[i])) + " ";
    return s;
}

// The decoded text being built: a title, then fields each on a line of its own that begins with a TAB.
struct Text {
    // The decoders assign the title with = before they add the first field; a title assigned
    // afterwards would wipe the fields.
    std::string s;
    void field(const std::string& f) { s += "\n\t" + f; }
};

// The bytes between CMD and the XOR.
Bytes payloadOf(const Bytes& frame) { return frame.size() > 4 ? frame.substr(3, frame.size() - 4) : Bytes(); }

// A byte past the end reads as 0, so a decoder cannot run off a short payload. Where 0 would be a
// misleading answer, the caller has to test for an empty payload itself.
uint8_t at(const Bytes& p, size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; }

// Addresses arrive low byte first and are printed high byte first: the payload bytes 06 20 00 give
// "Address: 002006".
std::string addr3(const Bytes& p) { return "Address: " + hex2(at(p, 2)) + hex2(at(p, 1)) + hex2(at(p, 0)); }
std::string addr2(const Bytes& p) { return "Address: " + hex2(at(p, 1)) + hex2(at(p, 0)); }
std::string dataFrom(const Bytes& p, size_t from) { return "Data: " + byteList(p, from); }

// The whole byte is compared, so a value between the listed ones is unknown. The results are
// string literals, and the pointer stays valid for good.
const char* hardwareKind(uint8_t type) {
    switch (type) {
    case 0x00:
        return "TVK-S 3.68,16f876";
    case 0x20:
        return "TVK-S 20,16f876A";
    case 0x40:
        return "TVK-U 20,16f876A";
    case 0x60:
        return "TVK-U 40,18f252";
    case 0x80:
        return "TVK-S 3.68,16f876A";
    case 0xA0:
        return "TVK-S 40,18f252";
    case 0xFF:
        return "Microchip ICD-1";
    default:
        return "Unknown ICD type";
    }
}

// clang-format off
const char* accessName(uint8_t code) {
    switch (code) {
    case 0x10: return "PIC16 program erase";
    case 0x11: return "PIC16 program only";
    case 0x12: return "PIC16A program erase";
    case 0x13: return "PIC16A program only";
    case 0x14: return "PIC16F7X program only";
    case 0x15: return "PIC16F62x program only";
    case 0x16: return "PIC16F62x program erase";
    case 0x17: return "PIC12Fxxx program only";
    case 0x18: return "PIC16F83/84 program erase";
    case 0x19: return "PIC16F84A program erase";
    case 0x1A: return "PIC16F84A program only";
    case 0x1B: return "PIC16F81x program only";
    case 0x1C: return "PIC16F62xA program only";
    case 0x1F: return "MCP program only";
    case 0x28: return "PIC18 xx2xx8 program only";
    case 0x29: return "PIC18 xx20 program only";
    case 0x2A: return "PIC18 0xx program only";
    case 0x2B: return "PIC18 xx2xx8 program erase";
    case 0x2C: return "PIC18 xx20 program erase";
    case 0x2D: return "PIC18 0xx program erase";
    // Also reached by the gaps in the table, 0x1D, 0x1E and 0x20 to 0x27.
    default: return "Unknown access";
    }
}
// clang-format on

void decodeReply(uint8_t code, const Bytes& f, Text& t) {
    const Bytes p = payloadOf(f);
    // The size tests on n count the whole frame, four bytes more than the payload, so n == 7
    // stands for three payload bytes. A frame of an unexpected length keeps its title but gets no
    // fields.
    const size_t n = f.size();
    switch (code) {
    case 0x90:
        t.s = "Report firmware version ";
        if (n == 7) {
            t.field("Major version number: " + hex2(at(p, 0)));
            t.field("Minor version number: " + hex2(at(p, 1)));
        }
        break;
    case 0x91:
        t.s = "Change baud rate ";
        if (n == 5) t.field("Baud rate: " + std::to_string(BaudFromCode(at(p, 0))));
        break;
    case 0x92:
        t.s = "Test RS232 link ";
        // 69 bytes leave a payload of 65: a verdict byte, 0 for good, and the 64 bytes printed
        // from offset 1. The matching command 0x12 carries 64 bytes and no verdict, hence its test
        // for 68.
        if (n == 69) {
            t.field(at(p, 0) == 0 ? "Data is good" : "Data is bad");
            t.field(byteList(p, 1));
        }
        break;
    case 0x95:
        t.s = "Signal States ";
        if (n == 9) {
            t.field("Port A: " + hex2(at(p, 0)));
            t.field("Port B: " + hex2(at(p, 1)));
            t.field("Port C: " + hex2(at(p, 2)));
            t.field("AI   0: " + hex2(at(p, 3)));
            t.field("AI   1: " + hex2(at(p, 4)));
        }
        break;
    case 0x96:
        // The code is known but has no title, so it does not fall to the unknown case; the entry
        // holds just the TAB that DecodeLogFrame adds, unless the checksum is bad.
        t.s = "";
        break;
    case 0x97:
        t.s = "ICD reads target speed ";
        // Unlike the addresses, these two bytes are shown in frame order and separated by a space.
        if (n == 6) t.field("Speed: " + hex2(at(p, 0)) + " " + hex2(at(p, 1)));
        break;
    case 0xB1:
        t.s = "Firmware needs reloading ";
        break;
    case 0xC4:
        t.s = "ICD read target ROM ";
        // The three address bytes are the minimum; a reply without data still prints its address
        // and an empty "Data: " field.
        if (n >= 7) {
            t.field(addr3(p));
            t.field(dataFrom(p, 3));
        }
        break;
    case 0xD0:
        t.s = "Target status ";
        // Four payload bytes: the run state, then the program counter low byte first. The payload
        // 00 34 12 00 gives "Target halted" and "Current PC: 001234".
        if (n == 8) {
            t.field(at(p, 0) == 0 ? "Target halted" : "Target running");
            t.field("Current PC: " + hex2(at(p, 3)) + hex2(at(p, 2)) + hex2(at(p, 1)));
        }
        break;
    case 0xE0:
    case 0xE2:
        // Both replies have the same layout, a two-byte address followed by data, and differ in
        // the title alone.
        t.s = code == 0xE0 ? "ICD reads target RAM " : "ICD reads target data EEPROM ";
        if (n >= 6) {
            t.field(addr2(p));
            t.field(dataFrom(p, 2));
        }
        break;
    case 0xE3:
        t.s = "ICD EEPROM data ";
        if (n >= 5) {
            t.field("Address: " + hex2(at(p, 0)));
            t.field(dataFrom(p, 1));
        }
        break;
    case 0xE4:
        t.s = "Bootloader hardware revision ";
        if (n == 5) t.field(std::string("ICD type: ") + hardwareKind(at(p, 0)));
        break;
    case 0xE5: {
        t.s = "ICD reads supported target family";
        // The low two bits form a set, bit 0 for PIC16 and bit 1 for PIC18, and higher bits are
        // ignored: 0x07 & 3 is 3, both families. An empty payload counts as 0, unknown.
        uint8_t fam = p.empty() ? 0 : at(p, 0) & 3;
        t.field(fam == 1 ? "PIC16" : fam == 2 ? "PIC18" : fam == 3 ? "PIC16 and PIC18" : "unknown target family");
        break;
    }
    case 0xE6:
        t.s = "ICD reads stack ";
        if (n >= 6) t.field(byteList(p));
        break;
    case 0xE7:
        t.s = "ICD reads maximum supported packet size ";
        if (!p.empty()) t.field("Packet Size: " + hex2(at(p, 0)));
        break;
    case 0xFF:
        t.s = "The ICD unit is in the wrong mode ";
        break;
    default:
        // The bytes of an unknown reply are not listed here; DecodeLogFrame adds them only when
        // the checksum fails.
        t.s = "Unknown Response ";
        break;
    }
}

// clang-format off
void decodeCommand(uint8_t code, const Bytes& f, Text& t) {
    const Bytes p = payloadOf(f);
    const size_t n = f.size();
    switch (code) {
    case 0x10: t.s = "Report firmware version "; break;
    case 0x11:
        t.s = "Change baud rate ";
        if (n == 5) t.field("Baud rate: " + std::to_string(BaudFromCode(at(p, 0))));
        break;
    case 0x12:
        t.s = "Test RS232 Link ";
        if (n == 68) t.field(byteList(p));
        break;
    case 0x14:
        t.s = "Set signal states ";
        // Six payload bytes, in the order of the names: the three Tris values first, then the
        // three Data values.
        if (n == 10) {
            const char* names[] = {"Port A Tris: ", "Port B Tris: ", "Port C Tris: ",
                                   "Port A Data: ", "Port B Data: ", "Port C Data: "};
            for (size_t i = 0; i < 6; ++i) t.field(names[i] + hex2(at(p, i)));
        }
        break;
    case 0x15: t.s = "Report signal states "; break;
    case 0x16: t.s = "Test Target "; break;
    case 0x17:
        t.s = "Write to the ICD data EEPROM ";
        if (!p.empty()) {
            t.field("Address: " + hex2(at(p, 0)));
            t.field(dataFrom(p, 1));
        }
        break;
    case 0x18:
        t.s = "Read from the ICD data EEPROM ";
        if (n == 6) {
            t.field("Address: " + hex2(at(p, 0)));
            t.field("Count: " + hex2(at(p, 1)));
        }
        break;
    case 0x19: t.s = "gets hardware revision from bootloader"; break;
    case 0x1A: t.s = "gets supported target family"; break;
    case 0x1B: t.s = "gets maximum supported packet size"; break;
    case 0x31: t.s = "Start firmware reload "; break;
    case 0x32:
        t.s = "Write to ICD ROM ";
        if (p.size() >= 2) {
            t.field(addr2(p));
            t.field(dataFrom(p, 2));
        }
        break;
    case 0x33: t.s = "Firmware reload is finished "; break;
    case 0x40:
        t.s = "Turn on progamming voltage ";
        // Only the value 1 means 3 volts; any other value is reported as 5 volts.
        if (!p.empty()) t.field(at(p, 0) == 1 ? "tvks-3v running at 3 volts" : "std tvk-s running at 5 volts");
        break;
    case 0x41:
        t.s = "Set target ROM access ";
        // The empty payload is tested first because at() would turn it into code 0.
        t.field(p.empty() ? "Unknown access" : accessName(at(p, 0)));
        break;
    case 0x42:
    case 0x64:
        t.s = code == 0x42 ? "Write to the target ROM " : "Debugger writes to target ROM";
        if (p.size() >= 3) {
            t.field(addr3(p));
            t.field(dataFrom(p, 3));
        }
        break;
    case 0x43: {
        t.s = "Erase the target ";
        // 0xFF stands in for a missing byte so that it ends as "Unknown erase type"; the 0 that
        // at() returns would be logged as "Program space".
        uint8_t k = p.empty() ? 0xFF : at(p, 0);
        t.field(k == 0 ? "Program space" : k == 1 ? "EEPROM data" : k == 2 ? "Bulk erase" : "Unknown erase type");
        break;
    }
    case 0x44:
    case 0x65:
        t.s = code == 0x44 ? "Read from the target ROM " : "Debugger reads from target ROM";
        // Four payload bytes are needed, a three-byte address and the count. The RAM and EEPROM
        // reads further down have a two-byte address, so they test for 7.
        if (n == 8) {
            t.field(addr3(p));
            t.field("Count: " + hex2(at(p, 3)));
        }
        break;
    case 0x45:
    case 0x61:
    case 0x63:
        t.s = code == 0x45 ? "Write to the target data EEPROM "
              : code == 0x61 ? "Debugger write RAM "
                             : "Debugger write target data EEPROM ";
        if (p.size() >= 2) {
            t.field(addr2(p));
            t.field(dataFrom(p, 2));
        }
        break;
    case 0x46:
    case 0x60:
    case 0x62:
        t.s = code == 0x46 ? "Read from the target data EEPROM "
              : code == 0x60 ? "Debugger read RAM "
                             : "Debugger read target data EEPROM ";
        if (n == 7) {
            t.field(addr2(p));
            t.field("Count: " + hex2(at(p, 2)));
        }
        break;
    case 0x47: t.s = "Turn off programming voltage "; break;
    case 0x50: t.s = "Hold the target in reset "; break;
    case 0x51: t.s = "Release the target from reset "; break;
    case 0x52: t.s = "Reset the target into the debugger "; break;
    case 0x53: t.s = "Halt the target "; break;
    case 0x54:
        t.s = "Continue ";
        if (n == 8) {
            t.field(addr3(p));
            t.field("Userstream: " + hex2(at(p, 3)));
        }
        break;
    case 0x55: t.s = "Single step the target"; break;
    case 0x56: t.s = "Check the debugger "; break;
    case 0x66: t.s = "Debugger reads target speed"; break;
    case 0x67:
        t.s = "Debugger reads target stack";
        // With n == 7 the payload has three bytes, so the index is 2 and cannot wrap below zero.
        // Only that last byte is shown.
        if (n == 7) t.field("Count:" + hex2(at(p, p.size() - 1)));
        break;
    default: t.s = "Unknown Response "; break;
    }
}
// clang-format on

}  // namespace

// The direction matters because the same code can mean different things: 0x10 is a known command
// but an unknown reply. An empty frame gives an empty text.
std::string DecodeLogFrame(const Bytes& f, bool received) {
    if (f.empty()) return {};
    const uint8_t first = static_cast<uint8_t>(f[0]);
    Text t;
    switch (first) {
    case 0x03:
    case 0x04: {
        // The code sits at index 2, so three bytes are the least that can be decoded.
        if (f.size() < 3) return "Packet length is too short ";
        const uint8_t code = static_cast<uint8_t>(f[2]);
        if (received)
            decodeReply(code, f, t);
        else
            decodeCommand(code, f, t);
        t.s += "\t";
        uint8_t x = 0;
        // The XOR leaves out the first byte and the last one, which holds the expected value. For
        // 03 01 10 11 it is 01 ^ 10 = 11, a match.
        for (size_t i = 1; i + 1 < f.size(); ++i) x ^= static_cast<uint8_t>(f[i]);
        // On a mismatch the decoded text stays, and the complete frame follows it, lead byte and
        // checksum included.
        if (x != static_cast<uint8_t>(f.back())) t.s += "*** BAD CS *** \n\t\t\t\t\t" + byteList(f);
        return t.s;
    }
    case 0x05:
        return "Packet not accepted ";
    case 0x06:
        return "Packet accepted ";
    case 0x07:
        return "Acknowledgment ";
    case 0x08: {
        if (!received) return "User Stream ";
        if (f.size() < 2) return "Packet length is too short ";
        // The second byte selects the kind of request; anything but 1, 2 or 3 is shown as "Display
        // data". The byte list after it covers the whole frame, including these two bytes.
        const uint8_t c = static_cast<uint8_t>(f[1]);
        return std::string("User Stream ") +
               (c == 1   ? "\tRequest data "
                : c == 2 ? "\tPush data "
                : c == 3 ? "\tPop data "
                         : "\tDisplay data ") +
               byteList(f);
    }
    default:
        return (received ? "\tUnknown data: " : "Unknown data: ") + byteList(f);
    }
}

// Closes the file without the closing lines; only Finish writes those.
TDebugLog::~TDebugLog() {
    if (file_) std::fclose(file_);
}

std::string TDebugLog::now() const {
    // A dateTimeText that is set replaces the system clock entirely, for the header and the
    // closing line alike.
    if (dateTimeText) return dateTimeText();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool TDebugLog::writeRaw(const std::string& text) {
    if (!file_) return false;
    // Cleared first so that an old errno is not reported as the cause; if the failing call sets
    // none, EIO is used.
    errno = 0;
    // The flush after each write passes the text to the system at once, so entries already written
    // survive a crash of the program.
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok) {
        failure_ = std::string("I/O error writing the communication log: ") + std::strerror(errno ? errno : EIO);
        // With file_ null all later entries are dropped, while failure_ keeps the reason until
        // Finish hands it out.
        std::fclose(file_);
        file_ = nullptr;
    }
    return ok;
}

bool TDebugLog::Start(const std::string& path, std::string& error) {
    std::string ignored;
    // A log still open is ended properly first, but its outcome is dropped, and failure_ is
    // cleared so that the new log does not inherit it.
    Finish(ignored);
    failure_.clear();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "Cannot create the communication log " + path + ": " + std::strerror(errno);
        return false;
    }
    startMs_ = clock_.nowMs();
    // If the header cannot be written, writeRaw has already closed the file, so only the error
    // text is left to move to the caller.
    if (!writeRaw("******ZULICD.DLL communication log file******\nLog created: " + now() + "\n\n\n")) {
        error = failure_;
        failure_.clear();
        return false;
    }
    return true;
}

bool TDebugLog::Finish(std::string& error) {
    if (!file_) {
        // No file and no stored failure means nothing was open, which counts as success. A stored
        // failure from an earlier entry is reported once and then cleared.
        if (failure_.empty()) return true;
        error = failure_;
        failure_.clear();
        return false;
    }
    bool ok = writeRaw("\n\nLog finished: " + now() + "\n***************End of log********************\n");
    if (ok) {
        ok = std::fclose(file_) == 0;
        // Cleared even when fclose fails, because the stream may not be used after that call in
        // either case.
        file_ = nullptr;
        if (!ok) failure_ = std::string("I/O error closing the communication log: ") + std::strerror(errno);
    }
    if (!ok) {
        error = failure_;
        failure_.clear();
    }
    return ok;
}

void TDebugLog::entry(const std::string& body) {
    uint64_t elapsed = clock_.nowMs() - startMs_;
    char stamp[32];
    // Minutes, seconds and milliseconds since Start: 83456 ms gives "01:23:456:". Minutes do not
    // roll over into hours, so two hours show as 120.
    std::snprintf(stamp, sizeof stamp, "%.2llu:%.2llu:%.3llu:\t", static_cast<unsigned long long>(elapsed / 60000),
                  static_cast<unsigned long long>(elapsed / 1000 % 60),
                  static_cast<unsigned long long>(elapsed % 1000));
    // The result is not passed on; a failure waits in failure_ for Finish.
    writeRaw(stamp + body + "\n");
}

void TDebugLog::LogText(const std::string& text) {
    if (file_ && !text.empty()) entry(text);
}

void TDebugLog::LogReceived(const Bytes& bytes) {
    if (file_ && !bytes.empty()) entry("Device: ICD\t" + DecodeLogFrame(bytes, true));
}

void TDebugLog::LogSent(const Bytes& bytes) {
    if (file_ && !bytes.empty()) entry("Device: PC\t" + DecodeLogFrame(bytes, false));
}

}  // namespace zul::drv
