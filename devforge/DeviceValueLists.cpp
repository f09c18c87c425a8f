// The editor's names of the stored values, in value order.
#include "DeviceValueLists.h"

#include <array>

namespace zul {

namespace {

// Holds the texts shown for stored device values, where an entry's index in its array is the value
// it names, and hands them out as spans over storage that lasts as long as the program. ValueName
// turns a value into its text, or into digits when the list is too short. The UART pin names are
// computed from the pin code rather than listed. Because position carries the meaning, an entry
// added or removed in the middle would rename the values after it.
constexpr const char* kAlgorithms[] = {
    "Unknown", "16F",   "16FxxxA", "18Fxx2/8", "18Fxx20", "18F0xx",  "16F7x",   "12Fxxx", "16F62x",
    "16f81x",  "16f8x", "16f8xa",  "16f62xA",  "MCP250",  "18Fx585", "18Fx680", "RAM",
};

constexpr const char* kStyles[] = {
    "N/A",     "870-872", "873-874", "876-877",      "18Fx720",      "18Fx620", "18F25x/45x", "18F24x/44x", "18Fx01",
    "675/629", "16F818",  "16F819",  "18F1220",      "18F1320",      "18Fx520", "16F87/88",   "16F648A",    "18Fx525",
    "18Fx585", "18Fx680", "16F68x",  "18F24xx/44xx", "18F25xx/45xx", "71x",     "7x7",
};

constexpr const char* kAdKinds[] = {
    "None",         "Normal 9F/1E", "8 Pin",   "715 Style",    "10 Bit",      "PIC14000",
    "12 Bit/ANSEL", "11 Bit",       "12 Bit",  "10 Bit/ANSEL", "Normal 88/9", "8 Pin Flash",
    "Has ADCON2",   "676 type",     "18F1x20", "F87/F88",      "16C712/6",    "7x7",
};

constexpr const char* kComparators[] = {
    "None", "Normal", "630/676", "627/628", "16F/18F", "781/782", "One Unit", "Port D", "Port F", "F87/F88",
};

constexpr const char* kEepromAlgorithms[] = {"None", "84 Sytle", "Normal", "62x Style", "4 word"};

constexpr const char* kOscillatorControls[] = {"none", "SCS", "IRCF", "SCS/PLL", "SCS/IRCF", "SCS/IDLEN", "Just TUNE"};

constexpr const char* kEmulators[] = {
    "Unknown", "12XA0", "14XA0", "16XA0", "16XB1", "16XC0", "16XD0", "16XE1", "16XF0", "16XG0",
    "16XH1",   "16XJ0", "16XK0", "16XL0", "16XN0", "16XN1", "16XP0", "16XQ0", "16XR0", "16XR1",
    "16XS0",   "16XS1", "16XS2", "16XT0", "16XV0", "16XW0", "16YB0", "16YC0", "18XA0", "18XB0",
    "18XC0",   "18XC1", "18XD0", "18XD1", "18XE0", "18XE1", "16XK1", "18XG0", "12XB0",
};

// clang-format off
constexpr const char* kErrata[] = {
    "BRGH can not be 1", "Don't RMW on TRISC", "Don't use I2C",     "Set CKP when disable SSP",
    "IBF error",         "Don't use RETURN",   "Ext T1 set TRISC0", "Skip 800-807",
    "Don't use LFSR",    "Don't do BSR 15",    "NOP after GIE=0",   "FFFF after TBLRD",
    "FFFF after transfer", "e13", "e14", "e15", "e16", "e17", "e18", "e19", "e20", "e21", "e22",
    "e23", "e24", "e25", "e26", "e27", "e28", "e29", "e30", "e31",
};
// clang-format on

constexpr const char* kHows[] = {"None",     "Read ICD", "Use adr-80h",  "Use adr-100h",
                                 "Blackout", "Use PCL",  "Use Alias ==>"};

// The port letters of the pin codes: A..H, then J.
constexpr char kPinPorts[] = "ABCDEFGHJ";

}  // namespace

ValueNames ProgrammingAlgorithmNames() { return kAlgorithms; }
ValueNames DebuggerStyleNames() { return kStyles; }
ValueNames AdKindNames() { return kAdKinds; }
ValueNames ComparatorNames() { return kComparators; }
ValueNames EepromAlgorithmNames() { return kEepromAlgorithms; }
ValueNames OscillatorControlNames() { return kOscillatorControls; }
ValueNames EmulatorNames() { return kEmulators; }
ValueNames ErrataNames() { return kErrata; }
ValueNames ReadAlgorithmHowNames() { return kHows; }

// Code 10 gives pin 9, so port index 1 and bit 1: "B1". Code 72 gives pin 71, so index 8 and bit
// 7: "J7", as the letters skip I. Code 73 is past the list and comes back as "73".
std::string UartPinName(uint8_t code) {
    if (code == 0) return "na";
    if (code >= kUartPinCodes) return std::to_string(code);
    const int pin = code - 1;
    return {kPinPorts[pin / 8], static_cast<char>('0' + pin % 8)};
}

ValueNames UartPinNames() {
    static const auto names = [] {
        // The pointers below refer to the characters of these strings, so the strings have to be
        // static too: with a local array they would dangle as soon as the lambda returned.
        static std::array<std::string, kUartPinCodes> texts;
        std::array<const char*, kUartPinCodes> pointers{};
        for (int code = 0; code < kUartPinCodes; ++code) {
            texts[size_t(code)] = UartPinName(static_cast<uint8_t>(code));
            pointers[size_t(code)] = texts[size_t(code)].c_str();
        }
        return pointers;
    }();
    // The span points at the array built on the first call, so a caller may keep it.
    return names;
}

// A value equal to the list's size is already past it: 5 in a list of five names gives "5".
std::string ValueName(ValueNames names, unsigned value) {
    return value < names.size() ? std::string(names[value]) : std::to_string(value);
}

}  // namespace zul
