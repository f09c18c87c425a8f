/*
 * Converts texts to and from length-prefixed buffers; no terminating zero is written.
 */
#include "ShortString.h"

#include <algorithm>
#include <cstring>

namespace zul::drv {

void WriteShortString(uint8_t* buffer, const std::string& text, int32_t maxLen) {
    if (!buffer) return;
    // The length must fit in one byte: 300 characters with maxLen 400 are cut to 255.
    const size_t room = maxLen <= 0 ? 0 : static_cast<size_t>(std::min<int32_t>(maxLen, 255));
    const size_t n = std::min(text.size(), room);
    buffer[0] = static_cast<uint8_t>(n);
    std::memcpy(buffer + 1, text.data(), n);
}

std::string ReadShortString(const uint8_t* buffer) {
    if (!buffer) return {};
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

}  // namespace zul::drv
