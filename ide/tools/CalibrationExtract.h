// Extraction of the factory calibration constants of windowed parts from a HEX file read from the
// part, as "#rom" lines that put them back when the program is compiled and burned.
//
// In: the HEX file and the part group (which words hold the constants). Out: the include file: one
// "#rom" line for the one-word groups; for the 14000 five lines of four words, each with its
// constant decoded in a comment. The words are the program words the HEX file holds (low byte
// first), whatever their opcode; a word the file does not hold is 0x0000.
#pragma once

#include <cstdint>
#include <string>

namespace zul {

enum class CalibrationGroup {
    Words512,   // 508, 518: word 0x1FF
    Words1024,  // 505, 509, 519, 671, 673: word 0x3FF
    Words2048,  // 672, 674: word 0x7FF
    Pic14000,   // 14000: words 0xFC0-0xFD3
};

// The include file's text for the HEX file's text.
std::string CalibrationIncludeText(const std::string& hexText, CalibrationGroup group);

// A 32-bit number in Microchip's floating-point layout (exponent byte, sign bit, 23 mantissa bits)
// as " 5.0000000E-01": sign or blank, eight significant digits (cut, not rounded), two-digit exponent.
std::string MicrochipFloatText(uint32_t value);

// One run; false with errorText "Can not open input file" or "Can not open output file".
bool ExtractCalibration(const std::string& input, const std::string& output, CalibrationGroup group,
                        std::string* errorText);

}  // namespace zul
