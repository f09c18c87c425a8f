// The texts of the DBG_* boundary: one length byte, then up to 255 characters.
#pragma once

#include <cstdint>
#include <string>

namespace zul::drv {

// Writes text into a length-prefixed buffer, cut to min(maxLen, 255) characters; nothing when buffer
// is null. maxLen <= 0 writes an empty text.
void WriteShortString(uint8_t* buffer, const std::string& text, int32_t maxLen);
std::string ReadShortString(const uint8_t* buffer);

}  // namespace zul::drv
