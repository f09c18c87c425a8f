/*
 * Turns the key comments of firmware HEX files into descriptions, versions and a choice of file
 * for a unit. The listing calls build on one another: ListFirmwareFiles scans the folder,
 * ListMakerFirmware keeps what DescribeFile names as ZUL firmware, ListMatching narrows that by
 * unit kind and target families, and FindNewest and ListByType then choose by version. A file
 * without a FIRMWARE_TYPES key is recognised by its file name instead. The finder itself stores
 * just the function that answers the folder, so files are read again on later calls.
 */
#include "FirmwareFinder.h"

#include "FWArchiveAccess.h"
#include "HexCommentInfo.h"
#include "InstallDirs.h"
#include "VersionCompare.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace zul {

namespace {

// Empty and blank parts are dropped: "00, ,80" gives "00" and "80", and an empty text gives no
// parts.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream s(text);
    std::string part;
    while (std::getline(s, part, ','))
        if (!TrimBlanks(part).empty()) parts.push_back(TrimBlanks(part));
    return parts;
}

// A negative value, which is how ParseHexNumber reports a missing or unreadable number, prints as
// "00"; 10 prints as "0A".
std::string TwoHex(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%02llX", value < 0 ? 0 : value);
    return text;
}

// A key's text after an optional prefix ending in "x".
std::string AfterPrefix(const std::string& text) {
    const size_t x = text.find('x');
    return x == std::string::npos ? text : text.substr(x + 1);
}

// The name that identifies a legacy image: the member's name for an archive reference, else the file's.
std::string LegacyName(const std::string& reference) {
    const std::string name = IsArchiveRef(reference) ? MemberPart(reference) : reference;
    return LowerAscii(std::filesystem::path(name).filename().string());
}

// Kinds are compared as numbers, so "20" and "0x20" both match 0x20. An unreadable part parses to
// -1, which equals no kind.
bool HasKind(const std::string& firmwareTypes, unsigned kind) {
    for (const std::string& k : SplitCommas(firmwareTypes))
        if (ParseHexNumber(k) == static_cast<long long>(kind)) return true;
    return false;
}

// Version text "major.minor" read as two hexadecimal numbers.
std::pair<long long, long long> SplitVersion(const std::string& version) {
    // "1.10" gives {1, 16} and so ranks above "1.9". An unreadable half becomes -1 and ranks below
    // every real number.
    const size_t dot = version.find('.');
    if (dot == std::string::npos) return {ParseHexNumber(version), 0};
    return {ParseHexNumber(version.substr(0, dot)), ParseHexNumber(version.substr(dot + 1))};
}

// Exceptions from resolving the reference pass through to the callers, which catch them. A false
// result does not prove that no keys were read: LoadFromFile also fails on a bad burn-time line,
// after it has filled Keys.
bool LoadComments(const std::string& reference, THexCommentInfo& info) {
    return info.LoadFromFile(GetFWArchiveAccess().ResolveHexFile(reference));
}

}  // namespace

std::string FamiliesText(unsigned mask) {
    const bool p16 = mask & 1, p18 = mask & 2;
    if (p16 && p18) return "PIC16, PIC18";
    if (p16) return "PIC16";
    if (p18) return "PIC18";
    return {};
}

// The listed hexadecimal masks are combined with OR: "01,02" gives 3.
unsigned ParseTargetTypes(const std::string& text) {
    unsigned mask = 0;
    for (const std::string& part : SplitCommas(text)) {
        const long long v = ParseHexNumber(part);
        // Without this test the -1 of an unreadable part would, as unsigned, set every bit of the
        // mask.
        if (v > 0) mask |= static_cast<unsigned>(v);
    }
    return mask;
}

// Kinds outside the switch are left out of the text; "00,80,20" gives "TVKS or TVKS-20".
std::string UnitKindsText(const std::string& firmwareTypes) {
    std::vector<std::string> names;
    bool tvks = false;
    for (const std::string& k : SplitCommas(firmwareTypes)) {
        std::string name;
        switch (ParseHexNumber(k)) {
        case 0x00:
        case 0x80:
            // 0x00 and 0x80 share one name, which may appear once. The continue moves the loop on
            // to the next kind.
            if (tvks) continue;
            tvks = true;
            name = "TVKS";
            break;
        case 0x20:
            name = "TVKS-20";
            break;
        case 0x40:
            name = "TVKU";
            break;
        case 0x60:
            name = "TVKU-40";
            break;
        case 0xA0:
            name = "TVKS-40";
            break;
        default:
            continue;
        }
        names.push_back(name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? " or " : "") + names[i];
    return text;
}

// An empty function is replaced here, so folder_ can be called without a check. The folder is
// asked for at each use, not fixed at construction.
TFirmwareFinder::TFirmwareFinder(std::function<std::string()> folder) : folder_(std::move(folder)) {
    if (!folder_) folder_ = [] { return GetCompilerDir(); };
}

// Appends to the list without clearing it. The folder must end with "/" because names are joined
// by plain concatenation. Subfolders are not searched, and a missing folder adds nothing.
void TFirmwareFinder::ListFirmwareFiles(const std::string& folder, std::vector<std::string>& list) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::string> hexFiles, archives;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        const std::string ext = LowerAscii(entry.path().extension().string());
        if (ext == ".hex")
            hexFiles.push_back(name);
        else if (ext == ".fw")
            archives.push_back(name);
    }
    // A directory is read in no defined order. Sorting makes the result repeatable, which matters
    // because FindNewest keeps the first of equal versions; plain HEX files therefore win over
    // archive members.
    std::sort(hexFiles.begin(), hexFiles.end());
    std::sort(archives.begin(), archives.end());
    for (const std::string& name : hexFiles) list.push_back(folder + name);
    for (const std::string& archive : archives) {
        std::vector<std::string> members;
        try {
            GetFWArchiveAccess().ListMembers(folder + archive, members, true);
        } catch (const std::exception&) {
            continue;  // an unreadable archive offers no firmware
        }
        for (const std::string& m : members) list.push_back(folder + archive + "|" + m);
    }
}

// The MPLAB image and files with an empty description fail the prefix test, so they never reach
// ListMatching.
void TFirmwareFinder::ListMakerFirmware(std::vector<std::string>& list) {
    std::vector<std::string> all;
    ListFirmwareFiles(folder_(), all);
    for (const std::string& file : all)
        if (DescribeFile(file).rfind("ZUL", 0) == 0) list.push_back(file);
}

// The FIRMWARE_TYPES key takes precedence over the file name. A file with neither the key nor a
// legacy name comes back with both flags false and empty texts.
TFirmwareInfo TFirmwareFinder::GetFirmwareInfo(const std::string& reference) {
    TFirmwareInfo info;
    THexCommentInfo comments;
    // A reference that cannot be resolved counts as a file without keys, so its name alone can
    // still identify a legacy image.
    try {
        LoadComments(reference, comments);
    } catch (const std::exception&) {}
    // The digits stay as written, without the prefix: "0x02" and "0x0A" make the version "02.0A".
    const std::string major = AfterPrefix(comments.KeyValue("FIRMWARE_MAJOR").value_or(""));
    const std::string minor = AfterPrefix(comments.KeyValue("FIRMWARE_MINOR").value_or(""));
    if (auto types = comments.KeyValue("FIRMWARE_TYPES")) {
        info.IsMaker = true;
        info.Version = major + "." + minor;
        info.FirmwareTypes = *types;
        info.TargetTypes = static_cast<uint16_t>(ParseTargetTypes(comments.KeyValue("TARGET_TYPES").value_or("")));
        info.Description = DescribeFile(reference);
        return info;
    }
    const std::string name = LegacyName(reference);
    struct Legacy {
        const char* file;
        bool maker;
        const char* kinds;
        uint16_t targets;
        const char* text;
    };
    static const Legacy table[] = {
        {"zulicd.hex", true, "00,80", 3, "ZUL TVKS Firmware v"},
        {"zulicd20.hex", true, "20,40", 3, "ZUL TVKS-20 or TVKU Firmware v"},
        {"zulicd40.hex", true, "60,A0", 3, "ZUL TVKU-40 Firmware v"},
        {"mpl876.hex", false, "00", 1, "Microchip MPLAB Firmware"},
    };
    for (const Legacy& l : table) {
        if (name != l.file) continue;
        info.IsLegacy = true;
        info.IsMaker = l.maker;
        info.FirmwareTypes = l.kinds;
        info.TargetTypes = l.targets;
        info.Version = l.maker ? major + "." + minor : "MPL";
        info.Description = DescribeFile(reference);
    }
    return info;
}

// Types "20", targets "03", major "0x01" and minor "0x0A" give "ZUL TVKS-20 for PIC16, PIC18
// targets v01.0A". ListMakerFirmware depends on the leading "ZUL", so changing that word here
// would empty its list.
std::string TFirmwareFinder::DescribeFile(const std::string& reference) {
    THexCommentInfo comments;
    try {
        LoadComments(reference, comments);
    } catch (const std::exception&) {}
    const long long major = ParseHexNumber(comments.KeyValue("FIRMWARE_MAJOR").value_or(""));
    const long long minor = ParseHexNumber(comments.KeyValue("FIRMWARE_MINOR").value_or(""));
    const std::string version = TwoHex(major) + "." + TwoHex(minor);
    if (auto types = comments.KeyValue("FIRMWARE_TYPES"))
        return "ZUL " + UnitKindsText(*types) + " for " +
               FamiliesText(ParseTargetTypes(comments.KeyValue("TARGET_TYPES").value_or(""))) + " targets v" + version;
    const std::string name = LegacyName(reference);
    if (name == "zulicd.hex") return "ZUL TVKS Firmware v" + version;
    if (name == "zulicd20.hex") return "ZUL TVKS-20 or TVKU Firmware v" + version;
    if (name == "zulicd40.hex") return "ZUL TVKU-40 Firmware v" + version;
    if (name == "mpl876.hex") return "Microchip MPLAB Firmware";
    return {};
}

// A file that is not recognised still gets an empty entry, so descriptions[i] belongs to files[i].
void TFirmwareFinder::DescribeFiles(const std::vector<std::string>& files, std::vector<std::string>& descriptions) {
    descriptions.clear();
    for (const std::string& f : files) descriptions.push_back(DescribeFile(f));
}

void TFirmwareFinder::ListMatching(uint8_t revision, unsigned targetMask, std::vector<std::string>& list) {
    // The top three bits are the kind: revision 0x47 gives 0x40.
    const unsigned kind = revision & 0xE0;
    std::vector<std::string> files;
    ListMakerFirmware(files);
    for (const std::string& file : files) {
        const TFirmwareInfo info = GetFirmwareInfo(file);
        // All families of the file must lie within the mask. TargetTypes 3 with mask 1 leaves 1,
        // which differs from 3, so the file is refused; with mask 3 it passes.
        if (info.IsMaker && (info.TargetTypes & targetMask) == info.TargetTypes && HasKind(info.FirmwareTypes, kind))
            list.push_back(file);
    }
}

bool TFirmwareFinder::FindNewest(uint8_t revision, unsigned targetMask, std::string& file) {
    file.clear();
    // Starting at 0.0 with a strict comparison means that a file of version 0.0, or one whose
    // major number is unreadable, is never chosen, and that the earlier of two equal versions
    // stays.
    long long bestMajor = 0, bestMinor = 0;
    std::vector<std::string> files;
    ListMatching(revision, targetMask, files);
    for (const std::string& f : files) {
        const auto [major, minor] = SplitVersion(GetFirmwareInfo(f).Version);
        if (major > bestMajor || (major == bestMajor && minor > bestMinor)) {
            bestMajor = major;
            bestMinor = minor;
            file = f;
        }
    }
    return !file.empty();
}

void TFirmwareFinder::ListByType(uint8_t revision, std::vector<std::string>& list) {
    TFirmwareEntry slots[16];
    std::vector<std::string> files;
    // The mask covers every bit of the 16-bit TargetTypes, so here the unit kind alone decides.
    ListMatching(revision, 0xFFFF, files);
    for (const std::string& f : files) {
        const TFirmwareInfo info = GetFirmwareInfo(f);
        const auto [major, minor] = SplitVersion(info.Version);
        for (int bit = 0; bit < 16; ++bit) {
            if (!(info.TargetTypes & (1u << bit))) continue;
            TFirmwareEntry& slot = slots[bit];
            // A used slot changes hands just for a higher version; on a tie the earlier file keeps
            // it.
            if (!slot.Used || slot.Major < major || (slot.Major == major && slot.Minor < minor)) {
                slot = {info.Description, f, static_cast<int>(major), static_cast<int>(minor), bit, true};
                break;
            }
        }
    }
    // The list may already hold entries from the caller, and one file may fill several slots, so
    // each name is looked up before it is added.
    for (const TFirmwareEntry& slot : slots)
        if (slot.Used && std::find(list.begin(), list.end(), slot.FileName) == list.end())
            list.push_back(slot.FileName);
}

bool TFirmwareFinder::IsFileForUnit(const std::string& reference, uint8_t revision, unsigned targetMask) {
    THexCommentInfo comments;
    std::string file;
    try {
        file = GetFWArchiveAccess().ResolveHexFile(reference);
        comments.LoadFromFile(file);
    } catch (const std::exception&) {
        // A reference that cannot be resolved suits no unit; the caller gets false, not an
        // exception.
        return false;
    }
    auto types = comments.KeyValue("FIRMWARE_TYPES");
    if (!types) return IsLegacyFileForRevision(revision & 0xE0, file);
    const unsigned t = ParseTargetTypes(comments.KeyValue("TARGET_TYPES").value_or(""));
    return HasKind(*types, revision & 0xE0) && (targetMask & t) == t;
}

// Both versions are compared as hexadecimal numbers: current "01.09" against an installed 01.0A is
// 9 < 10, so true. A blank current version reads as -1, which makes whatever FindNewest returns
// newer.
bool TFirmwareFinder::IsNewerFirmware(uint8_t revision, unsigned targetMask, const std::string& currentVersion) {
    std::string newest;
    if (!FindNewest(revision, targetMask, newest)) return false;
    THexCommentInfo comments;
    try {
        LoadComments(newest, comments);
    } catch (const std::exception&) {
        return false;
    }
    const long long major = ParseHexNumber(comments.KeyValue("FIRMWARE_MAJOR").value_or(""));
    const long long minor = ParseHexNumber(comments.KeyValue("FIRMWARE_MINOR").value_or(""));
    const auto [curMajor, curMinor] = SplitVersion(TrimBlanks(currentVersion));
    return curMajor < major || (curMajor == major && curMinor < minor);
}

// The shared finder is built on the first call, with the default folder function.
TFirmwareFinder& GetFirmwareFinder() {
    static TFirmwareFinder finder;
    return finder;
}

}  // namespace zul
