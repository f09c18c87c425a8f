/*
 * Works out which folder holds the data sheets, which parts to offer and which PDF path belongs to
 * a choice. The processor number read from a project file goes into the part list, where it
 * decides the preselection, and a part's database record supplies the name that OtherPdfPath turns
 * into a path. No state is kept between calls, so settings, database and folder are passed in.
 */
#include "DataSheets.h"

#include "DeviceDatabase.h"
#include "DeviceList.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "ProjectProcessor.h"

#include <algorithm>
#include <filesystem>

namespace zul {

namespace {
const char kSection[] = "datasheets";
const char kKey[] = "directory";
}  // namespace

// The default is joined without adding a separator, so installDir must already end in one.
std::string DataSheetFolder(const IniFile& settings, const std::string& installDir) {
    return settings.readString(kSection, kKey, installDir + "Data Sheets/");
}

void WriteDataSheetFolder(IniFile& settings, const std::string& folder) {
    settings.writeString(kSection, kKey, folder);
}

std::string WithFolderEnd(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

uint16_t DataSheetProcessor(const std::string& projectFile) {
    std::error_code ec;
    // The error_code overload reports a missing path as false instead of throwing, which leads to
    // the default.
    if (projectFile.empty() || !std::filesystem::is_regular_file(projectFile, ec)) return kDefaultDataSheetProcessor;
    const auto number = ParseProcessorNumber(ReadProjectProcessorText(projectFile));
    return number ? static_cast<uint16_t>(*number) : kDefaultDataSheetProcessor;
}

DataSheetParts DataSheetPartList(DeviceDatabase& database, bool withSx, uint16_t processor) {
    FamilySet families = familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18);
    if (withSx) families |= familyBit(FamilySX);
    DataSheetParts parts;
    parts.selected = FillDeviceList(database, parts.names, families, processor);
    return parts;
}

std::string PartDataSheetPath(DeviceDatabase& database, const std::string& folder, const std::string& part) {
    DEVICE_RECORD record;
    if (!database.FindDeviceRecord(part, record)) return "";
    return OtherPdfPath(folder, record.pdfFile());
}

std::string OtherPdfPath(const std::string& folder, const std::string& name) {
    const std::string end = WithFolderEnd(folder);
    const auto found = findEntryNoCase(end, name + ".pdf");
    // Without a matching entry the path is still built from the given name, so a returned path
    // does not prove that the file exists.
    return end + (found ? *found : name + ".pdf");
}

std::vector<std::string> OtherPdfNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened yields the end iterator, hence an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps name.size() - 4 below from wrapping around.
        if (!entry.is_regular_file(ec) || name.size() < 4 || (name[0] >= '0' && name[0] <= '9')) continue;
        std::string extension = name.substr(name.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".pdf") names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zul
