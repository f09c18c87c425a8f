// The names the device-database editor shows for the stored values of list fields.
//
// In: nothing. Out: for each list field of a part or debugger record, its names in the order of
// the stored values (name k stands for the value k): programming algorithms, debugger styles, A/D
// converters, comparators, data-EEPROM access, internal oscillators, emulator modules, the errata
// bits, the read-algorithm "how" values; and the UART pin codes as pin names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zul {

using ValueNames = std::span<const char* const>;

// 0 "Unknown" .. 16 "RAM": one list for part records and memory devices.
ValueNames ProgrammingAlgorithmNames();
ValueNames DebuggerStyleNames();  // icd_type 0 "N/A" .. 24 "7x7"
ValueNames AdKindNames();
ValueNames ComparatorNames();
ValueNames EepromAlgorithmNames();
ValueNames OscillatorControlNames();
ValueNames EmulatorNames();
ValueNames ErrataNames();            // bits 0..31
ValueNames ReadAlgorithmHowNames();  // 0 "None" .. 6 "Use Alias ==>"
inline constexpr uint8_t kHowUseAlias = 6;

// UART pin codes: 0 = none; 1 + 8 * port + bit for the ports A..H and J (no port I), codes 1..72.
inline constexpr int kUartPinCodes = 73;
// "na" for 0, "A0".."J7" for 1..72; the number itself for a code past the list.
std::string UartPinName(uint8_t code);
ValueNames UartPinNames();  // the names of the codes 0..72

// The name of value v of a list, or the number as text when the list has no such value.
std::string ValueName(ValueNames names, unsigned value);

}  // namespace zul
