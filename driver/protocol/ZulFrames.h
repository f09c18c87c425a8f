// The bytes on the link between the PC and a unit running the ZUL firmware: the frame codec, the
// bytes that travel outside frames, and the baud-rate codes.
//
// In: a command or reply code and its payload. Out: the frame bytes; or, from a frame's bytes, its
// code and payload. Nothing here waits, logs or knows a transport: the link layer, the emulated
// unit and the programmer's troubleshooter all build and read frames through it.
//
// Wire: PC -> unit 04 LEN CMD payload XOR; unit -> PC 03 (or 04) LEN CMD payload XOR. LEN = payload
// length + 1 (it counts CMD and the payload, not itself); XOR over LEN, CMD and payload. The reference
// of the whole protocol is driver/emulator/README.md.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zul::protocol {

// A byte string: one char per byte.
using Bytes = std::string;

// --- bytes outside the frames ---
inline constexpr uint8_t kCommandStart = 0x04;  // start of a frame the PC sends
inline constexpr uint8_t kReplyStart = 0x03;    // start of a frame the unit sends (the PC takes 04 too)
inline constexpr uint8_t kInterrupt = 0x02;     // PC -> unit alone: interrupt a running target
inline constexpr uint8_t kNak = 0x05;           // the last frame was not accepted: send it again
inline constexpr uint8_t kAck = 0x06;           // the last frame was accepted
inline constexpr uint8_t kDone = 0x07;          // unit -> PC alone: the command finished without data
inline constexpr uint8_t kStream = 0x08;        // a user-stream frame of a running target follows
// The code after 08 in a frame from the unit; any other code is a byte the target program shows.
inline constexpr uint8_t kStreamInputRequest = 0x01;  // 08 01: the target program asks for a byte
inline constexpr uint8_t kStreamPush = 0x02;          // 08 02 08 b: push b on the stack mirror
inline constexpr uint8_t kStreamPop = 0x03;           // 08 03: pop the stack mirror

// One frame's content: Data holds LEN, CMD and the payload; Checksum their XOR.
struct ZULPacket {
    Bytes Data;
    uint8_t Checksum = 0;
};

void BuildPacket(ZULPacket& packet, uint8_t cmd, const Bytes& payload);
// XOR of every byte of Data; 0 for empty Data.
uint8_t PacketChecksum(const ZULPacket& packet);
// CMD := second byte of Data; payload := the bytes after CMD, LEN-1 of them, never past Data.
void ParsePacket(const ZULPacket& packet, uint8_t& cmd, Bytes& payload);
// The frame of a packet: start, Data, Checksum.
Bytes FrameOf(uint8_t start, const ZULPacket& packet);
// 04 LEN CMD payload XOR.
Bytes CommandFrame(uint8_t cmd, const Bytes& payload);
// 03 LEN CMD payload XOR.
Bytes ReplyFrame(uint8_t cmd, const Bytes& payload);
// The bytes between CMD and the XOR of a whole frame (start byte to XOR); empty for a frame of 4
// bytes or fewer.
Bytes FramePayload(const Bytes& frame);
// Whether the last byte of a whole frame is the XOR of the bytes between its start byte and it.
bool FrameChecksumGood(const Bytes& frame);

// --- rates ---
struct BaudCode {
    int baud;
    uint8_t code;
};
// The rates the unit's rate command (and the low-level troubleshooter) know, each with its code.
inline constexpr std::array<BaudCode, 6> kBaudCodes{
    {{9600, 0}, {19200, 1}, {38400, 2}, {57600, 3}, {115200, 6}, {250000, 7}}};
// The code of a rate; 255 for a rate the table lacks.
int BaudToCode(int baud);
// The rate of a code; 0 for a code the table lacks.
int BaudFromCode(int code);

}  // namespace zul::protocol
