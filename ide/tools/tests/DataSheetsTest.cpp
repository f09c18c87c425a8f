// The lists of the data-sheet viewer: the folder setting, the parts with the project's part
// selected, a part's data sheet, and the other PDF files of the folder.
#include "DataSheets.h"

#include "DeviceDatabase.h"
#include "IniFile.h"
#include "TempFolder.h"
#include "TinyDeviceFile.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

using testing::TempFolder;

// A tiny devices.dat whose records also name their data sheets (short string at 831).
std::string deviceFile(const std::vector<std::pair<testing::TinyDeviceRecord, std::string>>& parts) {
    // The tiny file is built first and the sheet names are patched into it afterwards, as the
    // record type has no field for them.
    std::vector<testing::TinyDeviceRecord> records;
    for (const auto& [record, sheet] : parts) records.push_back(record);
    std::string file = testing::tinyDeviceFile(records);
    for (size_t i = 0; i < parts.size(); ++i) {
        // Two blocks of 1024 bytes come before the records, so the second record's name is at 3 *
        // 1024 + 831 = 3903.
        const size_t at = (2 + i) * 1024 + 831;
        file[at] = char(parts[i].second.size());
        // The replaced stretch is as long as the new text, so the records behind it do not move.
        file.replace(at + 1, parts[i].second.size(), parts[i].second);
    }
    return file;
}

TEST(DataSheets, FolderSetting) {
    IniFile settings;
    // With nothing stored, the folder is "Data Sheets/" under the given one; a stored folder comes
    // back exactly as written, without an added slash.
    EXPECT_EQ(DataSheetFolder(settings, "/opt/zul/"), "/opt/zul/Data Sheets/");
    WriteDataSheetFolder(settings, "/pdf");
    EXPECT_EQ(DataSheetFolder(settings, "/opt/zul/"), "/pdf");
    EXPECT_EQ(WithFolderEnd("/pdf"), "/pdf/");
    EXPECT_EQ(WithFolderEnd("/pdf/"), "/pdf/");
}

TEST(DataSheets, PartsWithTheProjectsPartSelected) {
    TempFolder folder;
    const std::string path = folder.writeFile("devices.dat", deviceFile({{{"PIC16F877", 1, 0x7F70}, "30292c"},
                                                                         {{"PIC18F452", 3, 0x5545}, "39564c"},
                                                                         {{"SX28", 4, 0x0100}, "sx28"},
                                                                         {{"dsPIC30F2010", 6, 0x2010}, "70118"}}));
    DeviceDatabase database(path);
    // No project and a project that cannot be read both fall back to the default part.
    EXPECT_EQ(DataSheetProcessor(""), kDefaultDataSheetProcessor);
    EXPECT_EQ(DataSheetProcessor(folder / "none.pjt"), kDefaultDataSheetProcessor);
    EXPECT_EQ(DataSheetProcessor(folder.writeFile("p.pjt", "[PROJECT]\nProcessor=0x7F70\n")), 0x7F70);
    EXPECT_EQ(DataSheetProcessor(folder.writeFile("q.pjt", "[PROJECT]\nProcessor=256\n")), 256);

    // The flag adds the SX part to the list, while the dsPIC appears in neither. The selection is
    // an index into the list returned: 0x5545 is the PIC18F452, at index 1.
    DataSheetParts parts = DataSheetPartList(database, false, 0x5545);
    EXPECT_EQ(parts.names, (std::vector<std::string>{"PIC16F877", "PIC18F452"}));
    EXPECT_EQ(parts.selected, 1u);
    parts = DataSheetPartList(database, true, 0x0100);
    EXPECT_EQ(parts.names, (std::vector<std::string>{"PIC16F877", "PIC18F452", "SX28"}));
    EXPECT_EQ(parts.selected, 2u);

    EXPECT_EQ(PartDataSheetPath(database, "/pdf", "PIC16F877"), "/pdf/30292c.pdf");
    // A part the database does not know gives an empty path, not a made-up file name.
    EXPECT_EQ(PartDataSheetPath(database, "/pdf", "PIC99"), "");
}

TEST(DataSheets, OtherPdfFiles) {
    TempFolder folder;
    // Of these, the list leaves out the text file, the name without an extension, the folder
    // ending in .pdf, and 30292c.pdf, which is named like a part's own sheet.
    for (const char* name : {"30292c.pdf", "pic-app.pdf", "Notes.PDF", "readme.txt", "pdf"}) folder.writeFile(name, "");
    folder.makeFolder("sub.pdf");
    EXPECT_EQ(OtherPdfNames(folder.path()), (std::vector<std::string>{"Notes", "pic-app"}));
    // Names are listed without their extension, so the path has to find the file's real spelling,
    // here .PDF; a missing file gets .pdf.
    EXPECT_EQ(OtherPdfPath(folder.path(), "Notes"), folder / "Notes.PDF");
    EXPECT_EQ(OtherPdfPath(folder.path(), "missing"), folder / "missing.pdf");
    EXPECT_TRUE(OtherPdfNames(folder / "none").empty());
}

}  // namespace
}  // namespace zul
