/*
 * Turns the text of a HEX file into "#rom" lines for the calibration words of one part group. The
 * group selects a range of program words, readWords collects them from the data records, and
 * CalibrationIncludeText formats them. For the 14000 it also decodes the constants through
 * MicrochipFloatText. ExtractCalibration wraps this between reading the input file and writing the
 * output file.
 */
#include "CalibrationExtract.h"

#include "HexRecords.h"
#include "HexText.h"
#include "ToolFiles.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zul {

namespace {

// Both values count program words, not bytes.
struct GroupRange {
    uint32_t first, count;
};

GroupRange rangeOf(CalibrationGroup group) {
    switch (group) {
    case CalibrationGroup::Words512:
        return {0x1FF, 1};
    case CalibrationGroup::Words1024:
        return {0x3FF, 1};
    case CalibrationGroup::Words2048:
        return {0x7FF, 1};
    case CalibrationGroup::Pic14000:
        // Reads 0xFC0 to 0xFFF, though the text uses just the first 20 of these 64 words.
        return {0xFC0, 64};
    }
    return {0, 0};
}

// The group's words; a slot keeps the first nonzero word a record gives it.
std::vector<uint16_t> readWords(const std::string& hexText, GroupRange range) {
    std::vector<uint16_t> words(range.count, 0);
    for (const HexDataRecord& record : ReadHexDataRecords(hexText)) {
        // Record addresses count bytes and a program word takes two, so byte address 0x3FE is word
        // 0x1FF.
        uint32_t address = record.address / 2;
        // The address moves on in the loop head, so words skipped by `continue` are counted too. A
        // single byte left at the end of a record is ignored.
        for (size_t i = 0; i + 1 < record.bytes.size(); i += 2, ++address) {
            if (address < range.first || address >= range.first + range.count) continue;
            uint16_t& slot = words[address - range.first];
            if (slot == 0) slot = static_cast<uint16_t>(record.bytes[i] | record.bytes[i + 1] << 8);
        }
    }
    return words;
}

}  // namespace

std::string MicrochipFloatText(uint32_t value) {
    // The exponent byte moves down one bit and the sign goes to the top: an IEEE single.
    const uint32_t c = value >> 16;
    // The mask 0x7F80 keeps the moved exponent and drops the sign and mantissa bits that shifted
    // along. For 0x7E000000, c is 0x7E00 and upper becomes 0x3F00, the upper half of 0.5.
    const uint32_t upper = ((c >> 1) & 0x7F80) + (c & 0x7F) + ((c & 0x80) << 8);
    const float single = std::bit_cast<float>(upper << 16 | (value & 0xFFFF));
    // Taken from the sign bit, not from a comparison with 0, so a negative zero keeps its "-".
    const std::string sign = std::signbit(single) ? "-" : " ";
    if (std::isnan(single)) return sign + "NAN";
    if (std::isinf(single)) return sign + "INF";
    // Every digit of the exact value, then the first eight kept.
    char exact[160];
    // No single needs more than 112 significant digits, so 120 decimals print it exactly and
    // nothing is rounded before the cut.
    std::snprintf(exact, sizeof exact, "%.120e", std::fabs(double(single)));
    // Offset 2 skips the first digit and the point.
    const std::string digits = std::string(exact, 1) + std::string(exact + 2, 7);
    const std::string exponentText = std::string(exact).substr(std::string(exact).find('e') + 1);
    const int exponent = std::stoi(exponentText);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + digits.substr(0, 1) + "." + digits.substr(1) + tail;
}

std::string CalibrationIncludeText(const std::string& hexText, CalibrationGroup group) {
    const GroupRange range = rangeOf(group);
    const std::vector<uint16_t> words = readWords(hexText, range);
    if (group != CalibrationGroup::Pic14000) {
        char address[8];
        std::snprintf(address, sizeof address, "%x", range.first);
        return "#rom 0x" + std::string(address) + "={0x" + WordToHex(words[0]) + "}\n";
    }
    static const char* const kNames[] = {"Kref", "Kbg", "Ktherm", "Ktc"};
    std::string text;
    // Line k starts at word 0xFC0 + 4k, so the last one covers 0xFD0 to 0xFD3. The first four
    // lines hold floating-point constants, the fifth plain numbers.
    for (uint32_t k = 0; k < 5; ++k) {
        const uint16_t* w = &words[4 * k];
        text += "#rom 0x" + WordToHex(static_cast<uint16_t>(range.first + 4 * k)) + "={0x" + WordToHex(w[0]) + ",0x" +
                WordToHex(w[1]) + ",0x" + WordToHex(w[2]) + ",0x" + WordToHex(w[3]) + "}";
        if (k < 4) {
            // Each word carries one byte of the number in its low half, the most significant
            // first; the upper halves appear only in the "#rom" part.
            const uint32_t number = uint32_t(w[0] & 0xFF) << 24 | uint32_t(w[1] & 0xFF) << 16 |
                                    uint32_t(w[2] & 0xFF) << 8 | uint32_t(w[3] & 0xFF);
            text += std::string(" // ") + kNames[k] + "=" + MicrochipFloatText(number) + "\n";
        } else {
            text += " // Fosc=" + std::to_string(w[0]) + ", Twdt=" + std::to_string(w[2]) + "\n";
        }
    }
    return text;
}

bool ExtractCalibration(const std::string& input, const std::string& output, CalibrationGroup group,
                        std::string* errorText) {
    // The input is read before the output is touched, so a bad input name leaves an existing
    // output file as it was.
    const auto hexText = ReadToolInput(input, nullptr);
    if (!hexText) {
        if (errorText) *errorText = "Can not open input file";
        return false;
    }
    if (!WriteToolOutput(output, CalibrationIncludeText(*hexText, group), nullptr)) {
        if (errorText) *errorText = "Can not open output file";
        return false;
    }
    return true;
}

}  // namespace zul
