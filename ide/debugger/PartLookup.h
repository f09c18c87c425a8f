// The part record the debugger session needs from devices.dat: the family and the RAM map.
//
// In: the path of devices.dat and a part name (or a COFF file). Out: the part a COFF file names; the family byte (1 14-bit core, 3 PIC18) and the
// 512 bytes of the RAM map; false when the part is not listed.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

// The part a COFF file was made for; throws with the reader's message.
std::string CoffTargetName(const std::string& devicesFile, const std::string& cofFile);

// The part's data EEPROM in bytes (0: none or not listed).
int DataEepromBytes(const std::string& devicesFile, const std::string& part);

bool LookUpDebugPart(const std::string& devicesFile, const std::string& part, int& family,
                     std::vector<uint8_t>& ramMap);

// The whole part record (the Peripherals window reads its sections and features from it).
bool LookUpPartRecord(const std::string& devicesFile, const std::string& part, DeviceFileRecord& record);

}  // namespace zul
