// The lists of the "View Data Sheet" dialog and the files they open.
//
// In: qev.ini ([datasheets] "directory"; default the install folder + "Data Sheets/"), the device
// database, the project file, the data-sheet folder. Out: the folder, the parts to offer (12-bit,
// 14-bit, PIC18, and SX when asked) with the project's part preselected, the path of a part's data
// sheet (its record's data-sheet name + ".pdf"), and the other PDF files of the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

class DeviceDatabase;
class IniFile;

inline constexpr uint16_t kDefaultDataSheetProcessor = 21829;  // 0x5545, when no project names a part

std::string DataSheetFolder(const IniFile& settings, const std::string& installDir);
void WriteDataSheetFolder(IniFile& settings, const std::string& folder);
// The folder with "/" at its end.
std::string WithFolderEnd(std::string folder);

// The processor number the project file names; the default when it names none.
uint16_t DataSheetProcessor(const std::string& projectFile);

struct DataSheetParts {
    std::vector<std::string> names;
    size_t selected = 0;
};
// Throws DeviceDatabaseError for a damaged database; a missing one gives no parts.
DataSheetParts DataSheetPartList(DeviceDatabase& database, bool withSx, uint16_t processor);

// The data sheet of a part: OtherPdfPath of its record's data-sheet name; empty when the database
// has no such part.
std::string PartDataSheetPath(DeviceDatabase& database, const std::string& folder, const std::string& part);
// folder + name + ".pdf", the file found by exact name first, then in any case ("X.PDF").
std::string OtherPdfPath(const std::string& folder, const std::string& name);

// The names, without ".pdf", of the folder's PDF files whose name does not begin with a digit, by name.
std::vector<std::string> OtherPdfNames(const std::string& folder);

}  // namespace zul
