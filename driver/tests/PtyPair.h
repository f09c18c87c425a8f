// Test helper: a pseudo-terminal pair; the test plays the far end on the master, the driver opens the
// slave's path as a COM port.
#pragma once

#include "ByteTransport.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace zul::drv::testing {

struct PtyPair {
    int master = -1;
    std::string slavePath;

    PtyPair() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
        slavePath = ptsname(master);
    }
    ~PtyPair() {
        if (master >= 0) close(master);
    }
    void send(const std::string& bytes) const {
        if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pty write");
    }
    // Everything the slave side wrote, waiting up to 2 s for at least n bytes.
    std::string receive(size_t n) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < n && std::chrono::steady_clock::now() < end) {
            struct pollfd p {
                master, POLLIN, 0
            };
            if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                char b[4096];
                ssize_t k = read(master, b, sizeof b);
                if (k > 0) got.append(b, static_cast<size_t>(k));
            }
        }
        return got;
    }
};

// Polls t until it holds n bytes or 2 s have passed (the pty hands bytes over asynchronously).
inline size_t WaitForBytes(ByteTransport& t, size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    size_t have = t.BytesAvailable(n);
    while (have < n && std::chrono::steady_clock::now() < end) {
        poll(nullptr, 0, 1);
        have = t.BytesAvailable(n);
    }
    return have;
}

}  // namespace zul::drv::testing
