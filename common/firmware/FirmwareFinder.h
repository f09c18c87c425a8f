// The installed firmware of the debugger units: finding, describing and choosing it.
//
// In: a folder of firmware files (plain HEX files and ".fw" archives; the compiler folder unless a test
// names another), the unit's revision byte (its kind is revision AND 0xE0) and a mask of target
// families (bit 0 PIC16, bit 1 PIC18). Out: the firmware references ("file" or "archive|member"),
// their descriptions and versions, the files that suit a unit, the newest of them and the best one
// per target family.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

struct TFirmwareInfo {
    bool IsMaker = false;
    std::string Version;
    std::string Description;
    uint16_t TargetTypes = 0;
    std::string FirmwareTypes;
    bool IsLegacy = false;
};

struct TFirmwareEntry {
    std::string Description;
    std::string FileName;
    int Major = 0;
    int Minor = 0;
    int Id = 0;
    bool Used = false;
};

std::string FamiliesText(unsigned mask);
unsigned ParseTargetTypes(const std::string& text);
std::string UnitKindsText(const std::string& firmwareTypes);

class TFirmwareFinder {
public:
    // `folder` answers the folder of the installed firmware (ending with "/"); default GetCompilerDir.
    explicit TFirmwareFinder(std::function<std::string()> folder = {});
    // The folder of the installed firmware, where ListMakerFirmware looks (ending with "/").
    std::string Folder() const { return folder_(); }

    void ListFirmwareFiles(const std::string& folder, std::vector<std::string>& list);
    void ListMakerFirmware(std::vector<std::string>& list);
    std::string DescribeFile(const std::string& reference);
    void DescribeFiles(const std::vector<std::string>& files, std::vector<std::string>& descriptions);
    TFirmwareInfo GetFirmwareInfo(const std::string& reference);
    void ListMatching(uint8_t revision, unsigned targetMask, std::vector<std::string>& list);
    bool FindNewest(uint8_t revision, unsigned targetMask, std::string& file);
    void ListByType(uint8_t revision, std::vector<std::string>& list);
    bool IsFileForUnit(const std::string& reference, uint8_t revision, unsigned targetMask);
    bool IsNewerFirmware(uint8_t revision, unsigned targetMask, const std::string& currentVersion);

private:
    std::function<std::string()> folder_;
};

TFirmwareFinder& GetFirmwareFinder();

}  // namespace zul
