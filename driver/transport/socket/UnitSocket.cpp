/*
 * Frames messages on a stream socket as one head byte, a four-byte length and the payload.
 * SendMessage() and ReceiveMessage() build on the whole-buffer loops, since a single send or
 * receive may move only part of the bytes.
 */
#include "UnitSocket.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace zul::emu::unitsocket {

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, std::string& bytes, size_t n) {
    bytes.clear();
    while (bytes.size() < n) {
        char buffer[4096];
        // Asking for no more than is missing leaves the next message's bytes in the socket.
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

std::string Le32(uint32_t v) {
    // 4096 (0x1000) becomes the bytes 00 10 00 00.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

uint32_t FromLe32(const std::string& b, size_t at) {
    if (b.size() < at + 4) return 0;
    // The uint8_t casts stop a signed char of 0x80 or more from filling the upper bits with ones.
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

bool SendMessage(int fd, uint8_t head, const std::string& payload) {
    return SendAll(fd, std::string(1, static_cast<char>(head)) + Le32(static_cast<uint32_t>(payload.size())) + payload);
}

bool ReceiveMessage(int fd, uint8_t& head, std::string& payload) {
    std::string header;
    if (!ReceiveAll(fd, header, 5)) return false;
    head = static_cast<uint8_t>(header[0]);
    const uint32_t n = FromLe32(header, 1);
    if (n > (1u << 20)) return false;  // no message of the protocol is that long
    return ReceiveAll(fd, payload, n);
}

}  // namespace zul::emu::unitsocket
