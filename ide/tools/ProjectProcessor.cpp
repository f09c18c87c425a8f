/*
 * Reads the processor entry of a project file as text and, as a separate step, turns such text
 * into a number.
 */
#include "ProjectProcessor.h"

#include "HexText.h"
#include "IniFile.h"

namespace zul {

std::optional<long> ParseProcessorNumber(const std::string& text) {
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        // At most four characters after the prefix are looked at, so "0x12345" gives 0x1234.
        const std::string digits = text.substr(2, 4);
        if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        return HexToInt(digits);
    }
    const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Equality with start catches both an empty text and a lone sign.
    if (text.size() == start || text.size() > 10 || text.find_first_not_of("0123456789", start) != std::string::npos)
        return std::nullopt;
    return std::stol(text);
}

std::string ReadProjectProcessorText(const std::string& projectFile) {
    IniFile project(projectFile);
    if (!project.load()) return "";
    return project.readString("PROJECT", "Processor");
}

}  // namespace zul
