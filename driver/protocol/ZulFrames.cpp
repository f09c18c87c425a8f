/*
 * Turns a code and a payload into the bytes of a frame and takes such bytes apart again. To build,
 * BuildPacket fills a ZULPacket and FrameOf sets a start byte before it and the checksum after it;
 * command and reply frames differ only in that start byte. To read, splitting and checking are
 * separate steps: ParsePacket does not look at Checksum, and FramePayload goes by the frame's
 * size, not by LEN.
 */
#include "ZulFrames.h"

#include <algorithm>

namespace zul::protocol {

void BuildPacket(ZULPacket& packet, uint8_t cmd, const Bytes& payload) {
    packet.Data.clear();
    // LEN is one byte, so a payload may have at most 254 bytes.
    packet.Data += static_cast<char>(payload.size() + 1);
    packet.Data += static_cast<char>(cmd);
    packet.Data += payload;
    packet.Checksum = PacketChecksum(packet);
}

uint8_t PacketChecksum(const ZULPacket& packet) {
    uint8_t x = 0;
    for (char c : packet.Data) x ^= static_cast<uint8_t>(c);
    return x;
}

void ParsePacket(const ZULPacket& packet, uint8_t& cmd, Bytes& payload) {
    const Bytes& d = packet.Data;
    cmd = d.size() >= 2 ? static_cast<uint8_t>(d[1]) : 0;
    payload.clear();
    if (d.size() < 3) return;
    const size_t len = static_cast<uint8_t>(d[0]);
    const size_t count = len > 0 ? len - 1 : 0;
    // With Data 04 90 01 25, LEN promises three payload bytes but two are there: the result is 01
    // 25.
    payload = d.substr(2, std::min(count, d.size() - 2));
}

Bytes FrameOf(uint8_t start, const ZULPacket& packet) {
    return Bytes(1, static_cast<char>(start)) + packet.Data + static_cast<char>(packet.Checksum);
}

Bytes CommandFrame(uint8_t cmd, const Bytes& payload) {
    ZULPacket packet;
    BuildPacket(packet, cmd, payload);
    return FrameOf(kCommandStart, packet);
}

Bytes ReplyFrame(uint8_t cmd, const Bytes& payload) {
    ZULPacket packet;
    BuildPacket(packet, cmd, payload);
    return FrameOf(kReplyStart, packet);
}

Bytes FramePayload(const Bytes& frame) { return frame.size() > 4 ? frame.substr(3, frame.size() - 4) : Bytes(); }

bool FrameChecksumGood(const Bytes& frame) {
    if (frame.empty()) return false;
    uint8_t x = 0;
    for (size_t i = 1; i + 1 < frame.size(); ++i) x ^= static_cast<uint8_t>(frame[i]);
    return x == static_cast<uint8_t>(frame.back());
}

int BaudToCode(int baud) {
    for (const BaudCode& b : kBaudCodes)
        if (b.baud == baud) return b.code;
    return 255;
}

int BaudFromCode(int code) {
    for (const BaudCode& b : kBaudCodes)
        if (b.code == code) return b.baud;
    return 0;
}

}  // namespace zul::protocol
