// The part a project file names: [PROJECT] "Processor", the processor number as "0x" and four
// hexadecimal digits (as the compiler writes it) or as a decimal number.
#pragma once

#include <optional>
#include <string>

namespace zul {

// "0x1234" (up to four digits after "0x") or a decimal number; nothing for any other text.
std::optional<long> ParseProcessorNumber(const std::string& text);

// The text of [PROJECT] "Processor" of a project file; empty when the file or the key is missing.
std::string ReadProjectProcessorText(const std::string& projectFile);

}  // namespace zul
