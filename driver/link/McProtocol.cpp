/*
 * Talks to the unit in single 16-bit words: each command's reply is read before the next word goes
 * out, so a memory write is a chain of Command and ExpectEcho calls. The three block writers, for
 * target program, target data and unit memory, each keep the address at which their open sequence
 * continues. A block that starts there is sent straight on; another address finishes the sequence
 * and starts a new one.
 */
#include "McProtocol.h"

#include "IcdExceptions.h"
#include "LinkLayer.h"

#include <cstdio>

namespace zul::drv {

namespace {
std::string hex4(uint16_t w) {
    char b[8];
    std::snprintf(b, sizeof b, "%.4x", w);
    return b;
}

// Low byte first, the reverse of a reply word on the wire. Bytes past the end count as 0, so a
// lone last byte 34 gives 0x0034.
uint16_t wordAt(const Bytes& data, size_t i) {
    const uint8_t lo = i < data.size() ? static_cast<uint8_t>(data[i]) : 0;
    const uint8_t hi = i + 1 < data.size() ? static_cast<uint8_t>(data[i + 1]) : 0;
    return static_cast<uint16_t>(lo | hi << 8);
}
}  // namespace

// --- words on the wire ---

void McProtocol::SendCommand(uint16_t word) {
    ByteTransport* t = link_.Transport();
    if (!t) throw EICDMCNoRsp("The ICD did not respond to a MC command " + hex4(word));
    t->SetRTS(true);
    t->WriteBytes("$" + hex4(word) + "\r");
}

// The time-out covers all n bytes together and is looked at only while no byte is waiting. Bytes
// already taken are dropped when it passes, so the caller never sees a partial result.
Bytes McProtocol::ReadChars(size_t n, uint32_t timeoutMs) {
    ByteTransport* t = link_.Transport();
    Bytes text;
    if (!t) return text;
    const uint64_t start = link_.clock().nowMs();
    while (text.size() < n) {
        t->SetRTS(false);
        if (t->BytesAvailable(1) >= 1) {
            text += t->ReadBytes(1);
            if (text.size() < n) t->SetRTS(true);
            continue;
        }
        link_.app().Idle();
        if (link_.clock().nowMs() - start >= timeoutMs) return {};
        link_.clock().sleepMs(1);
    }
    return text;
}

// Bytes 63 00 give 0x6300. The "$" that answers the word goes out only once both bytes are in.
uint16_t McProtocol::ReadWord(uint32_t timeoutMs) {
    const Bytes b = ReadChars(2, timeoutMs);
    if (b.size() < 2) throw EICDMCNoRsp("The ICD did not respond to a MC command");
    link_.Transport()->WriteBytes("$");
    return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]));
}

// ReadWord cannot know which command was left without an answer, so its exception is replaced by
// one that names the word.
uint16_t McProtocol::Command(uint16_t word, uint32_t timeoutMs) {
    SendCommand(word);
    try {
        return ReadWord(timeoutMs);
    } catch (const EICDMCNoRsp&) {
        throw EICDMCNoRsp("The ICD did not respond to a MC command " + hex4(word));
    }
}

uint16_t McProtocol::ExpectEcho(uint16_t word, uint32_t timeoutMs) {
    const uint16_t reply = Command(word, timeoutMs);
    if (reply != word) throw EICDMCBadCommand("The response " + hex4(reply) + " did not match " + hex4(word));
    return reply;
}

// --- command sequences ---

void McProtocol::InitIcd(uint32_t timeoutMs) {
    prefixed("Could not initialize ICD: ", [&] { ExpectEcho(0x6300, timeoutMs); });
}

// Changes only the PC's side, then makes up to five attempts to get "u" within 50 ms. On failure
// the old rate is restored, and the exception type tells a unit that sent something else from one
// that stayed silent.
void McProtocol::ChangeBaud(int32_t baud) {
    ByteTransport* t = link_.Transport();
    if (!t) throw EICDnoresponse("No response");
    const int32_t old = t->BaudRate();
    t->SetBaudRate(baud);
    t->SetRTS(true);
    bool anything = false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Keeps a late answer to the previous attempt from being taken for this one.
        t->PurgeInput();
        t->WriteBytes("U");
        const Bytes b = ReadChars(1, 50);
        if (!b.empty()) anything = true;
        if (b == "u") {
            t->SetRTS(true);
            return;
        }
    }
    t->SetBaudRate(old);
    if (anything) throw EICDCannotChangeBaudRate("Cannot change the baud rate of MC");
    throw EICDnoresponse("No response");
}

void McProtocol::StartTargetWrite(int32_t address) {
    prefixed("Cannot start target reload: ", [&] {
        ExpectEcho(0x7005);
        Command(0x7020);
        Command(0x7000, 2000);
        ExpectEcho(0x7005);
        // The mask keeps address bits out of the command bits: address 0x0123 is sent as 0x2123.
        Command(static_cast<uint16_t>(0x2000 | (address & 0x1FFF)));
        // Set last, so a sequence that fails on the way does not count as open at the new address.
        NextProgramAddress = address;
    });
}

void McProtocol::FinishTargetWrite() {
    prefixed("Cannot finish target reload: ", [&] { ExpectEcho(0x7001); });
}

void McProtocol::WriteTargetProgram(int32_t address, const Bytes& data) {
    if (data.empty()) return;
    if (address != NextProgramAddress) {
        FinishTargetWrite();
        StartTargetWrite(address);
    }
    prefixed("Cannot write to target program memory: ", [&] {
        // The condition amounts to i < data.size(), so an odd last byte is still sent, with 0 as
        // its high byte.
        for (size_t i = 0; i + 1 < data.size() + 1; i += 2) {
            // Program words have 14 bits. Bytes 34 12 give 0x1234, which goes out as 0x9234 and
            // must come back as 0x1234.
            const uint16_t w = static_cast<uint16_t>(wordAt(data, i) & 0x3FFF);
            const uint16_t reply = Command(static_cast<uint16_t>(0x8000 | w));
            if (reply != w) throw EICDMCBadCommand("The response " + hex4(reply) + " did not match " + hex4(w));
            // Counts only confirmed words, so after a failure it points at the word that was
            // refused.
            ++NextProgramAddress;
        }
    });
}

void McProtocol::StartDataWrite(int32_t address) {
    prefixed("Could not start writting to target data memory: ", [&] {
        NextDataAddress = address;
        Command(0x7000);
        ExpectEcho(0x7006);
        Command(static_cast<uint16_t>(0x2000 | (address & 0x1FFF)));
    });
}

void McProtocol::FinishDataWrite() {
    prefixed("Could not finish the write to target data memory: ", [&] { ExpectEcho(0x7001); });
}

void McProtocol::WriteTargetData(int32_t address, const Bytes& data) {
    if (address != NextDataAddress) {
        FinishDataWrite();
        StartDataWrite(address);
    }
    prefixed("Could not write target data: ", [&] {
        // Data comes in pairs of which only the first byte is written. A byte 5A is sent as
        // 0x805A, must be answered with 0x3F5A and moves the address on by one.
        for (size_t i = 0; i < data.size(); i += 2) {
            const uint8_t b = static_cast<uint8_t>(data[i]);
            const uint16_t reply = Command(static_cast<uint16_t>(0x8000 + b));
            if (reply != 0x3F00 + b)
                throw EICDMCBadCommand("The response " + hex4(reply) + " did not match " +
                                       hex4(static_cast<uint16_t>(0x3F00 + b)));
            ++NextDataAddress;
        }
    });
}

void McProtocol::StartIcdWrite(int32_t address) {
    prefixed("Could not start writting to ICD memory: ", [&] {
        Command(static_cast<uint16_t>(0x4000 | (address & 0x1FFF)));
        ExpectEcho(0x6356);
        ExpectEcho(0x6365);
        NextIcdAddress = address;
    });
}

void McProtocol::FinishIcdWrite() {
    prefixed("Could not finish writting to ICD memory: ", [&] { ExpectEcho(0x6308); });
}

void McProtocol::WriteIcdBlock(int32_t address, const Bytes& data) {
    if (address != NextIcdAddress) {
        // The pauses surround both closing and opening the sequence; a block that continues at
        // NextIcdAddress is sent without them.
        link_.WaitMs(100);
        FinishIcdWrite();
        link_.WaitMs(100);
        StartIcdWrite(address);
        link_.WaitMs(100);
    }
    prefixed("Could not write to ICD memory: ", [&] {
        for (size_t i = 0; i + 1 < data.size() + 1; i += 2) {
            // Unlike target words, these go out as full 16-bit values with no command bits added,
            // and the echo must match exactly.
            ExpectEcho(wordAt(data, i));
            ++NextIcdAddress;
        }
    });
}

uint16_t McProtocol::FirmwareVersion(uint32_t timeoutMs) { return Command(0x7F00, timeoutMs); }

// --- reset ---

void McProtocol::ResetIcd() {
    // A unit that echoes within 500 ms is left as it is, with no reset and no change of rate.
    try {
        ExpectEcho(0x6300, 500);
        return;
    } catch (const EICDException&) {}
    try {
        link_.ResetIcdLink();
        // Takes the rate the reset left on the port, which resetProcedure may have chosen. The
        // 19200 is never used for a transfer: without a transport ChangeBaud throws first.
        ChangeBaud(link_.Transport() ? link_.Transport()->BaudRate() : 19200);
        InitIcd(500);
        link_.WaitMs(500);
    } catch (const EICDException&) {
        // a unit that does not answer fails in the first command of the operation
    }
}

}  // namespace zul::drv
