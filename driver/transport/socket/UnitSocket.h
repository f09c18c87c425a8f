// The socket between the USB back end of the driver (ZULICD_USB_EMULATOR=PATH) and the emulated unit
// program (utils/zulunit --usb PATH): the calls of a D2XX-like device library, one request and one
// answer at a time over a Unix stream socket.
//
// Request: op (1 byte), length (4 bytes, least significant first), payload. Answer: status (1 byte,
// the D2XX status numbers: 0 ok, 2 device not found, 3 device not opened, 4 I/O error), length,
// payload. One connection is one open device; closing it closes the device. A connection that ends
// on the unit's side is an unplugged unit; the next open plugs it in again (it restarts). The answer to
// an await comes late: when the unit's bytes are there (what a blocking device read would wait for).
#pragma once

#include <cstdint>
#include <string>

namespace zul::emu::unitsocket {

enum Op : uint8_t {
    kList = 'L',    // -> lines "description<TAB>serial\n", one per unit
    kOpen = 'O',    // index (4 bytes)
    kWrite = 'W',   // bytes
    kRead = 'R',    // at most n (4 bytes) -> the bytes that arrived
    kQueue = 'Q',   // -> the number of bytes waiting (4 bytes)
    kStatus = 'S',  // -> ok while the unit is plugged in
    kPurge = 'P',   // 1 receive side, 2 transmit side (1 byte)
    kBaud = 'B',    // rate (4 bytes)
    kDtr = 'D',     // 0 or 1
    kRts = 'T',     // 0 or 1
    kModem = 'M',   // -> modem status byte: bit 4 CTS, bit 5 DSR
    kAwait = 'A',   // at most n ms, count (4 bytes each): answered once count bytes wait, or after n ms -> their number
};

// Whole writes and reads on a stream socket; false when the peer is gone.
bool SendAll(int fd, const std::string& bytes);
bool ReceiveAll(int fd, std::string& bytes, size_t n);

// One message: op or status, then the length and the payload.
bool SendMessage(int fd, uint8_t head, const std::string& payload);
bool ReceiveMessage(int fd, uint8_t& head, std::string& payload);

std::string Le32(uint32_t v);
uint32_t FromLe32(const std::string& bytes, size_t at = 0);

}  // namespace zul::emu::unitsocket
