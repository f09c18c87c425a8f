/*
 * Maps a unit's revision byte, taken in bands of 32, to a model suffix and a legacy firmware name,
 * and decides whether a chosen file suits the unit. The check asks the shared firmware finder to
 * describe the file: a legacy file is judged by its name, any other by the list of unit types it
 * declares. A separate lookup finds Microchip's own firmware through the stored program folder.
 */
#include "VersionCompare.h"

#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "InstallDirs.h"
#include "Registry.h"

#include <filesystem>
#include <sstream>

namespace zul {

// Family flags take precedence over the revision: 6 gives " for PIC16 PIC18" whatever the unit.
// Without them, revisions 0 to 31 and those from 192 up have no suffix.
std::string UnitSuffix(uint8_t revision, unsigned familyFlags) {
    if (familyFlags & 6) {
        std::string text = " for";
        if (familyFlags & 2) text += " PIC16";
        if (familyFlags & 4) text += " PIC18";
        return text;
    }
    if (revision >= 32 && revision <= 63) return " T/S20";
    if (revision >= 64 && revision <= 95) return " T/U20";
    if (revision >= 96 && revision <= 127) return " T/U40";
    if (revision >= 128 && revision <= 159) return " T/4A";
    if (revision >= 160 && revision <= 191) return " T/S40";
    return {};
}

std::string GetFirmwareFileName(uint8_t revision) {
    if (revision <= 31 || (revision >= 128 && revision <= 159)) return "zulicd.hex";
    // Relies on the line above having taken 0 to 31, so this covers 32 to 95.
    if (revision <= 95) return "zulicd20.hex";
    if (revision <= 127 || (revision >= 160 && revision <= 191)) return "zulicd40.hex";
    return {};
}

// Compares only the last path component, without regard to case; for an archive reference that is
// the member's name, not the archive's.
bool IsLegacyFileForRevision(uint8_t kind, const std::string& file) {
    const std::string name = IsArchiveRef(file) ? MemberPart(file) : file;
    return UpperAscii(std::filesystem::path(name).filename().string()) == UpperAscii(GetFirmwareFileName(kind));
}

// An empty message means the file suits the unit. mayContinue becomes true only where the message
// is a question the user may accept.
void CheckFirmwareFileForUnit(uint8_t revision, const std::string& file, bool& mayContinue, std::string& message,
                              bool unitRunsMc) {
    message.clear();
    mayContinue = false;
    const TFirmwareInfo info = GetFirmwareFinder().GetFirmwareInfo(file);
    if (unitRunsMc && !info.IsMaker) {
        message = "The connected ICD has Microchip firmware. Please update to ZUL firmware";
        return;
    }
    // Keeps the top three bits, the number of the band: 0x45 becomes 0x40.
    const uint8_t kind = revision & 0xE0;
    if (info.IsLegacy) {
        if (IsLegacyFileForRevision(kind, file)) return;
        const std::string expected = GetFirmwareFileName(kind);
        message = expected.empty() ? "The hex file chosen is wrong for the ICD revision."
                                   : "The hex file chosen is wrong for the ICD revision, use: " + expected;
        // Replaces the message just set when the legacy file is Microchip's, as a file name to use
        // instead would not answer that choice.
        const std::string name = IsArchiveRef(file) ? MemberPart(file) : file;
        if (LowerAscii(std::filesystem::path(name).filename().string()) == "mpl876.hex") {
            if (revision < 32) {
                message = "You are about to download MPLAB firmware. This firmware is for use with MPLAB and will "
                          "not work with the ZUL Debugger. *****NOTE: The MPLAB firmware can only connect at 19200 "
                          "or 57600 baud rates.***** Are you sure you want to continue?";
                mayContinue = true;
            } else {
                message = "MPLAB firmware is not supported on this ICD.";
            }
        }
        return;
    }
    std::stringstream kinds(info.FirmwareTypes);
    std::string k;
    // The types are hexadecimal, so "20,40" accepts kinds 32 and 64. A file that declares no types
    // falls through to the refusal.
    while (std::getline(kinds, k, ','))
        if (ParseHexNumber(k) == kind) return;
    message = "The hex file chosen is wrong for the ICD revision.";
}

std::string FindOtherVendorFirmware(uint8_t revision, const IniFile& settings) {
    if (revision >= 32) return {};
    std::string folder = ReadRegistryString(settings, "HKEY_LOCAL_MACHINE",
                                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    if (folder.empty()) return {};
    for (char& c : folder)
        if (c == '\\') c = '/';
    // back() needs a non-empty string, which the early return above ensures.
    if (folder.back() != '/') folder += '/';
    auto mplab = findEntryNoCase(folder, "MPLAB");
    if (!mplab) return {};
    const std::string dir = folder + *mplab + "/";
    auto file = findEntryNoCase(dir, "MPL876.HEX");
    if (!file) return {};
    std::error_code ec;
    // The error code form reports a failed lookup as false instead of throwing, and a folder of
    // that name does not count.
    return std::filesystem::is_regular_file(dir + *file, ec) ? dir + *file : std::string();
}

// Revision 0 passes the limit on revisions, so the answer depends only on whether the file exists.
bool HasOtherVendorFirmware(const IniFile& settings) { return !FindOtherVendorFirmware(0, settings).empty(); }

}  // namespace zul
