// Unit models from the revision byte, the legacy firmware names and the check of a chosen firmware
// file against the connected unit.
//
// In: the unit's revision byte, a firmware reference, qev.ini (its [Registry] value "ProgramFilesDir"
// locates Microchip's firmware file). Out: texts and answers; nothing is changed.
#pragma once

#include <cstdint>
#include <string>

namespace zul {

class IniFile;

std::string UnitSuffix(uint8_t revision, unsigned familyFlags);
std::string GetFirmwareFileName(uint8_t revision);
bool IsLegacyFileForRevision(uint8_t kind, const std::string& file);
void CheckFirmwareFileForUnit(uint8_t revision, const std::string& file, bool& mayContinue, std::string& message,
                              bool unitRunsMc);
// Microchip's firmware file "<ProgramFilesDir>/MPLAB/MPL876.HEX" (found without regard to case) for
// revisions below 32 when it exists; empty otherwise.
std::string FindOtherVendorFirmware(uint8_t revision, const IniFile& settings);
bool HasOtherVendorFirmware(const IniFile& settings);
inline bool IsSerialRevision(uint8_t revision) { return revision < 32; }
inline bool IsKnownRevision(uint8_t revision) { return revision < 192; }

}  // namespace zul
