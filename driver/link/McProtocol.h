// The protocol of a unit that runs Microchip ICD-1 firmware (MC firmware): words on the wire and the
// command sequences of target and unit writes. In: the session's transport. Out: reply words; every
// failure is an EICDException whose message carries the operation's prefix.
//
// On the wire a command word w is "$", four lower-case hexadecimal digits and CR; a reply word is two
// bytes, high first, and the PC answers every reply word with one "$". "U" and its answer "u"
// synchronise the rate. The words travel on the link layer's transport and waits (it resets the unit
// too); no ZUL frame is involved.
#pragma once

#include "ByteTransport.h"

#include <cstdint>
#include <string>

namespace zul::drv {

class ZulLink;

class McProtocol {
public:
    explicit McProtocol(ZulLink& link) : link_(link) {}

    // --- words on the wire (mcll) ---
    void SendCommand(uint16_t word);
    // n bytes, each read with RTS lowered and RTS raised after it (left low after the last); empty when
    // the time-out passes first.
    Bytes ReadChars(size_t n, uint32_t timeoutMs);
    uint16_t ReadWord(uint32_t timeoutMs);
    // Sends word and reads the reply, which must be word.
    uint16_t ExpectEcho(uint16_t word, uint32_t timeoutMs = 1000);
    // Sends word and reads its reply word, whatever it is.
    uint16_t Command(uint16_t word, uint32_t timeoutMs = 1000);

    // --- command sequences (mccommands) ---
    void InitIcd(uint32_t timeoutMs);
    void ChangeBaud(int32_t baud);
    void StartTargetWrite(int32_t address);
    void FinishTargetWrite();
    void WriteTargetProgram(int32_t address, const Bytes& data);
    void StartDataWrite(int32_t address);
    void FinishDataWrite();
    void WriteTargetData(int32_t address, const Bytes& data);
    void StartIcdWrite(int32_t address);
    void FinishIcdWrite();
    void WriteIcdBlock(int32_t address, const Bytes& data);
    // The firmware version word (command 0x7F00).
    uint16_t FirmwareVersion(uint32_t timeoutMs = 500);

    // --- reset (mccode) ---
    // 0x6300 with its echo; when that fails, a reset of the unit, the rate handshake and 0x6300 again.
    // Never fails.
    void ResetIcd();

    int32_t NextProgramAddress = 0, NextDataAddress = 0, NextIcdAddress = 0;

private:
    ZulLink& link_;
};

}  // namespace zul::drv
