// Firmware archives made with libzip here, the firmware finder over a folder of firmware, and the
// checks of a firmware file against a unit.
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "Registry.h"
#include "TempFolder.h"
#include "VersionCompare.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zul;
using zul::testing::TempFolder;

namespace {

// Binary mode keeps line ends as they are, so contents compare byte for byte.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A firmware image describing itself.
std::string Firmware(const std::string& types, const std::string& targets, const std::string& major,
                     const std::string& minor) {
    // The ";$" line ends the header message, so the lines after it are read as keys. Values go in
    // as given, which lets a test write a version as "0x3".
    return ";Firmware image\n;$\n;FIRMWARE_MAJOR=" + major + "\n;FIRMWARE_MINOR=" + minor +
           "\n;FIRMWARE_TYPES=" + types + "\n;TARGET_TYPES=" + targets + "\n:0400000000000000FC\n:00000001FF\n";
}

// The ASSERT macros return from this helper only; the calling test runs on after a failure here.
void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : members) {
        // libzip takes over this buffer (last argument 1) and releases it with free, so it must
        // come from malloc. It has to outlive this loop because the data is read only at
        // zip_close. The extra byte keeps the size above zero for an empty member.
        char* copy = static_cast<char*>(malloc(data.size() + 1));
        memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written here; until then nothing can be read from the path.
    ASSERT_EQ(zip_close(z), 0);
}

// The finder over a folder of its own, with the archive access emptied after each test.
class FirmwareFolder : public ::testing::Test {
protected:
    void TearDown() override { GetFWArchiveAccess().DeleteTempFiles(); }
    // Declared before the finder, whose callback reads it, so that it is built first and destroyed
    // last.
    TempFolder dir;
    TFirmwareFinder finder{[this] { return dir.path(); }};
};

}  // namespace

// A reference is "archive|member" with an optional third part, the temporary file. Without that
// part TempPart falls back to the member, and a plain path is returned whole by both ArchivePart
// and TempPart.
TEST(FirmwareReference, PartsOfAReference) {
    EXPECT_TRUE(IsArchiveRef("/fw/units.fw|tvku.hex"));
    EXPECT_FALSE(IsArchiveRef("/fw/tvku.hex"));
    EXPECT_EQ(ArchivePart("/fw/units.fw|tvku.hex"), "/fw/units.fw");
    EXPECT_EQ(MemberPart("/fw/units.fw|tvku.hex"), "tvku.hex");
    EXPECT_EQ(TempPart("/fw/units.fw|tvku.hex"), "tvku.hex");
    EXPECT_EQ(MemberPart("/fw/units.fw|tvku.hex|/tmp/icdAb12"), "tvku.hex");
    EXPECT_EQ(TempPart("/fw/units.fw|tvku.hex|/tmp/icdAb12"), "/tmp/icdAb12");
    EXPECT_EQ(ArchivePart("/fw/plain.hex"), "/fw/plain.hex");
    EXPECT_EQ(TempPart("/fw/plain.hex"), "/fw/plain.hex");
}

// Follows extracted members through their life: listing, extraction, reuse under another spelling,
// release of one and removal of the rest, and last the failures.
TEST_F(FirmwareFolder, ListsExtractsReusesAndDeletes) {
    const std::string image = Firmware("60", "2", "3", "1");
    const std::string archive = dir / "Units.fw";
    // The names mix cases, a file that is no HEX file and a stored folder, so the filtered listing
    // must ignore the case of the extension and keep the folder in the name.
    MakeArchive(archive, {{"TVKU.hex", image}, {"readme.txt", "x"}, {"old/zulicd.HEX", "y"}});
    TFWArchiveAccess access;
    std::vector<std::string> all, hex;
    access.ListMembers(archive, all, false);
    access.ListMembers(archive, hex, true);
    EXPECT_EQ(all, (std::vector<std::string>{"TVKU.hex", "readme.txt", "old/zulicd.HEX"}));
    EXPECT_EQ(hex, (std::vector<std::string>{"TVKU.hex", "old/zulicd.HEX"}));

    const std::string temp = access.ExtractMember(archive, "tvku.hex");
    // rfind with start 0 can match only at the beginning, so this tests for the prefix "icd".
    EXPECT_EQ(std::filesystem::path(temp).filename().string().rfind("icd", 0), 0u) << temp;
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(ReadAll(temp), image);
    EXPECT_EQ(access.ResolveHexFile(archive + "|TVKU.HEX"), temp);  // extracted once
    ASSERT_EQ(access.Entries().size(), 1u);
    // Archive and member are stored in lower case, which is what lets "TVKU.HEX" find the entry
    // made for "tvku.hex". The temporary path keeps its case, since it must still open the file.
    EXPECT_EQ(access.Entries()[0], LowerAscii(archive) + "|tvku.hex|" + temp);
    EXPECT_EQ(access.ArchiveOfTempFile(temp), LowerAscii(archive));
    EXPECT_EQ(access.EntryOfTempFile(temp), access.Entries()[0]);
    // A path that is no known temporary file comes back unchanged.
    EXPECT_EQ(access.ArchiveOfTempFile("/other"), "/other");

    // A member stored under a folder goes to a fresh temporary file, not to its stored path.
    const std::string nested = access.ExtractMember(archive, "old/zulicd.HEX");
    EXPECT_NE(nested, temp);
    EXPECT_EQ(ReadAll(nested), "y");
    EXPECT_FALSE(std::filesystem::exists(dir / "old"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "old/zulicd.HEX"));

    access.ReleaseMember(archive, "nothing.hex");  // never extracted: nothing happens
    // Releasing by reference deletes this one file; the nested member's file stays until
    // DeleteTempFiles below.
    access.ReleaseFile(archive + "|tvku.hex");
    EXPECT_FALSE(std::filesystem::exists(temp));
    access.DeleteTempFiles();
    EXPECT_FALSE(std::filesystem::exists(nested));
    EXPECT_TRUE(access.Entries().empty());

    // A missing member and a missing archive both throw, and neither may leave an entry behind.
    EXPECT_THROW(access.ExtractMember(archive, "missing.hex"), std::runtime_error);
    EXPECT_THROW(access.ExtractMember(dir / "none.fw", "tvku.hex"), std::runtime_error);
    EXPECT_TRUE(access.Entries().empty());
}

// The member name serves to find the data in the archive, not to place it on disk. Both
// extractions must succeed with the right contents, and no file may appear at the outside paths
// tested.
TEST_F(FirmwareFolder, MembersNamedLikeOutsidePathsStayInTheirTempFile) {
    const std::string archive = dir / "evil.fw";
    MakeArchive(archive, {{"../../escape.hex", "data"}, {"/abs/escape.hex", "data2"}});
    TFWArchiveAccess access;
    const std::string a = access.ExtractMember(archive, "../../escape.hex");
    const std::string b = access.ExtractMember(archive, "/abs/escape.hex");
    EXPECT_EQ(ReadAll(a), "data");
    EXPECT_EQ(ReadAll(b), "data2");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path().parent_path() / "escape.hex"));
    EXPECT_FALSE(std::filesystem::exists("/abs/escape.hex"));
}

// The two sets of family bits differ: FamiliesText takes 1 for PIC16 and 2 for PIC18, while
// UnitSuffix takes 2 and 4 for the same families.
TEST(FirmwareTexts, FamiliesKindsAndSuffixes) {
    EXPECT_EQ(FamiliesText(1), "PIC16");
    EXPECT_EQ(FamiliesText(2), "PIC18");
    EXPECT_EQ(FamiliesText(3), "PIC16, PIC18");
    EXPECT_EQ(FamiliesText(0), "");
    // The listed numbers are combined as bits: 1 and 2 give 3.
    EXPECT_EQ(ParseTargetTypes("1, 2"), 3u);
    // Three types give two names in both of these cases, so a type does not always add a name of
    // its own.
    EXPECT_EQ(UnitKindsText("00,80,20"), "TVKS or TVKS-20");
    EXPECT_EQ(UnitKindsText("60,A0,C0"), "TVKU-40 or TVKS-40");
    // 0x70 is 112, in the band of " T/U40", yet that suffix appears only when no family flag is
    // set.
    EXPECT_EQ(UnitSuffix(0x70, 4), " for PIC18");
    EXPECT_EQ(UnitSuffix(0x70, 6), " for PIC16 PIC18");
    EXPECT_EQ(UnitSuffix(0x70, 0), " T/U40");
    EXPECT_EQ(UnitSuffix(0x10, 0), "");
    // 0x85 is 133, in the band 128 to 159 that shares its file with revisions below 32.
    EXPECT_EQ(GetFirmwareFileName(0x85), "zulicd.hex");
    EXPECT_EQ(GetFirmwareFileName(0x45), "zulicd20.hex");
    EXPECT_EQ(GetFirmwareFileName(0xA0), "zulicd40.hex");
    EXPECT_EQ(GetFirmwareFileName(0xC0), "");
    EXPECT_TRUE(IsLegacyFileForRevision(0x40, "/x/ZULICD20.hex"));
}

// Covers four sorts of file: one that describes itself inside an archive, a legacy one known by
// its name, Microchip's, and a plain user program.
TEST_F(FirmwareFolder, DescribesAndInformsAboutFiles) {
    // The major version has a "0x" prefix here; it must come out as 03 in the description and as 3
    // in Version.
    MakeArchive(dir / "units.fw", {{"tvku40.hex", Firmware("60", "2", "0x3", "1")}});
    dir.writeFile("zulicd20.hex", ";$\n;FIRMWARE_MAJOR=2\n;FIRMWARE_MINOR=0A\n:00000001FF\n");
    dir.writeFile("mpl876.hex", ":00000001FF\n");
    dir.writeFile("user.hex", ":00000001FF\n");
    EXPECT_EQ(finder.DescribeFile(dir / "units.fw|tvku40.hex"), "ZUL TVKU-40 for PIC18 targets v03.01");
    EXPECT_EQ(finder.DescribeFile(dir / "zulicd20.hex"), "ZUL TVKS-20 or TVKU Firmware v02.0A");
    EXPECT_EQ(finder.DescribeFile(dir / "mpl876.hex"), "Microchip MPLAB Firmware");
    EXPECT_EQ(finder.DescribeFile(dir / "user.hex"), "");

    const TFirmwareInfo described = finder.GetFirmwareInfo(dir / "units.fw|tvku40.hex");
    EXPECT_TRUE(described.IsMaker);
    EXPECT_FALSE(described.IsLegacy);
    EXPECT_EQ(described.Version, "3.1");
    EXPECT_EQ(described.TargetTypes, 2);
    const TFirmwareInfo legacy = finder.GetFirmwareInfo(dir / "zulicd20.hex");
    EXPECT_TRUE(legacy.IsMaker && legacy.IsLegacy);
    // The file has no FIRMWARE_TYPES key, so these types follow from its name. They match the
    // revisions 32 to 95 for which GetFirmwareFileName gives zulicd20.hex.
    EXPECT_EQ(legacy.FirmwareTypes, "20,40");
    EXPECT_EQ(legacy.Version, "2.0A");
    const TFirmwareInfo mpl = finder.GetFirmwareInfo(dir / "mpl876.hex");
    EXPECT_FALSE(mpl.IsMaker);
    EXPECT_TRUE(mpl.IsLegacy);
    EXPECT_EQ(mpl.Version, "MPL");
    const TFirmwareInfo other = finder.GetFirmwareInfo(dir / "user.hex");
    EXPECT_FALSE(other.IsMaker || other.IsLegacy);

    std::vector<std::string> files, maker;
    finder.ListFirmwareFiles(dir.path(), files);
    // Plain files come first in order of name, then the archive members, although "units.fw" sorts
    // before "user.hex".
    EXPECT_EQ(files, (std::vector<std::string>{dir / "mpl876.hex", dir / "user.hex", dir / "zulicd20.hex",
                                               dir / "units.fw|tvku40.hex"}));
    finder.ListMakerFirmware(maker);
    // Only files with IsMaker set remain, which leaves out both Microchip's file and the user
    // program.
    EXPECT_EQ(maker, (std::vector<std::string>{dir / "zulicd20.hex", dir / "units.fw|tvku40.hex"}));
    std::vector<std::string> none;
    finder.ListFirmwareFiles(dir / "absent/", none);
    EXPECT_TRUE(none.empty());
}

// Revision 0x45 belongs to type 40, so a, b, c, z and the archived d compete for it, while e is
// for type 60 only.
TEST_F(FirmwareFolder, NewestMatchingAndByType) {
    dir.writeFile("a.hex", Firmware("40", "1", "2", "0"));
    dir.writeFile("b.hex", Firmware("40,60", "3", "2", "0"));  // same version as a.hex, listed later
    dir.writeFile("c.hex", Firmware("40", "2", "1", "5"));
    dir.writeFile("z.hex", Firmware("40", "1", "0", "0"));  // version 0.0 is never chosen
    MakeArchive(dir / "more.fw", {{"d.hex", Firmware("40", "2", "1", "7")}, {"e.hex", Firmware("60", "2", "9", "0")}});

    std::string newest;
    ASSERT_TRUE(finder.FindNewest(0x45, 0xFFFF, newest));
    EXPECT_EQ(newest, dir / "a.hex");  // ties keep the earlier file
    // With mask 2 the answer is d.hex at 1.7, not b.hex at 2.0: b also targets family 1, and all
    // of a file's families must lie within the mask. c.hex loses with 1.5.
    ASSERT_TRUE(finder.FindNewest(0x45, 2, newest));
    EXPECT_EQ(newest, dir / "more.fw|d.hex");
    ASSERT_TRUE(finder.FindNewest(0x60, 0xFFFF, newest));
    EXPECT_EQ(newest, dir / "more.fw|e.hex");
    // When nothing matches, the output is cleared, so the earlier result does not survive.
    EXPECT_FALSE(finder.FindNewest(0x20, 0xFFFF, newest));
    EXPECT_EQ(newest, "");

    std::vector<std::string> matching;
    finder.ListMatching(0x45, 1, matching);
    // Listing keeps z.hex: version 0.0 is passed over only when the newest is chosen.
    EXPECT_EQ(matching, (std::vector<std::string>{dir / "a.hex", dir / "z.hex"}));

    // Slot 0 (PIC16): a.hex (2.0); b.hex (2.0, PIC16 and PIC18) passes slot 0 and takes slot 1; c, d lose.
    std::vector<std::string> byType;
    finder.ListByType(0x45, byType);
    EXPECT_EQ(byType, (std::vector<std::string>{dir / "a.hex", dir / "b.hex"}));

    // The newest file is 2.0. The minor part may be hexadecimal and leading blanks are ignored; an
    // equal version is not newer, and for type 20 there is no file to offer.
    EXPECT_TRUE(finder.IsNewerFirmware(0x45, 0xFFFF, "1.FF"));
    EXPECT_TRUE(finder.IsNewerFirmware(0x45, 0xFFFF, " 1.9"));
    EXPECT_FALSE(finder.IsNewerFirmware(0x45, 0xFFFF, "2.0"));
    EXPECT_FALSE(finder.IsNewerFirmware(0x20, 0xFFFF, "0.1"));

    // 0x61 counts as type 60, which b.hex lists. Mask 1 then fails because the file also targets
    // family 2, and 0x20 fails on the type.
    EXPECT_TRUE(finder.IsFileForUnit(dir / "b.hex", 0x61, 3));
    EXPECT_FALSE(finder.IsFileForUnit(dir / "b.hex", 0x61, 1));
    EXPECT_FALSE(finder.IsFileForUnit(dir / "b.hex", 0x20, 3));
    EXPECT_TRUE(finder.IsFileForUnit(dir / "more.fw|e.hex", 0x60, 2));
}

// Runs each outcome of CheckFirmwareFileForUnit: a match, the legacy refusals with and without a
// suggested name, both answers for Microchip's file, and files judged by their declared types.
TEST_F(FirmwareFolder, ChecksAFileAgainstTheUnit) {
    const std::string zulicd = dir.writeFile("zulicd.hex", ";$\n;FIRMWARE_MAJOR=1\n:00000001FF\n");
    const std::string mpl = dir.writeFile("MPL876.hex", ":00000001FF\n");
    const std::string described = dir.writeFile("new.hex", Firmware("40", "3", "2", "1"));
    const std::string user = dir.writeFile("user.hex", ":00000001FF\n");
    struct Case {
        uint8_t revision;
        std::string file;
        bool mc;
        std::string message;
        bool mayContinue;
    };
    // Examples: 0x85 reduces to 0x80, whose legacy name is zulicd.hex, so the message stays empty.
    // 0xC5 reduces to 0xC0, which has no legacy name to suggest. 0x65 reduces to 0x60, which
    // new.hex does not list.
    const Case cases[] = {
        {0x85, zulicd, false, "", false},
        {0x45, zulicd, false, "The hex file chosen is wrong for the ICD revision, use: zulicd20.hex", false},
        {0xC5, zulicd, false, "The hex file chosen is wrong for the ICD revision.", false},
        {0x10, mpl, false,
         "You are about to download MPLAB firmware. This firmware is for use with MPLAB and will not work with the "
         "ZUL Debugger. *****NOTE: The MPLAB firmware can only connect at 19200 or 57600 baud rates.***** Are you "
         "sure you want to continue?",
         true},
        {0x45, mpl, false, "MPLAB firmware is not supported on this ICD.", false},
        {0x10, mpl, true, "The connected ICD has Microchip firmware. Please update to ZUL firmware", false},
        {0x45, described, true, "", false},
        {0x65, described, false, "The hex file chosen is wrong for the ICD revision.", false},
        {0x45, user, false, "The hex file chosen is wrong for the ICD revision.", false},
    };
    for (const Case& c : cases) {
        // Both outputs start with values other than the expected ones, so a case passes only if
        // the function sets them itself.
        bool mayContinue = !c.mayContinue;
        std::string message = "old";
        CheckFirmwareFileForUnit(c.revision, c.file, mayContinue, message, c.mc);
        EXPECT_EQ(message, c.message) << int(c.revision) << " " << c.file;
        EXPECT_EQ(mayContinue, c.mayContinue) << int(c.revision) << " " << c.file;
    }
}

TEST(FirmwareTexts, MicrochipFirmwareThroughTheRegistryValue) {
    TempFolder dir;
    IniFile settings;
    EXPECT_EQ(FindOtherVendorFirmware(0, settings), "");
    // The last character, the closing slash, is cut off, so the lookup has to add it again for the
    // path compared below to match.
    WriteRegistryString(settings, "HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                        "ProgramFilesDir", dir.path().substr(0, dir.path().size() - 1));
    // The folder is now known but has no MPLAB entry yet, which must also give an empty answer.
    EXPECT_EQ(FindOtherVendorFirmware(0, settings), "");
    // Lower-case names on disk: the search ignores case, and the result must carry the spelling
    // found there.
    const std::string file = dir.writeFile("mplab/mpl876.hex", ":00000001FF\n");
    EXPECT_EQ(FindOtherVendorFirmware(0x10, settings), file);
    // 0x20 is 32, the first revision for which the file is not offered.
    EXPECT_EQ(FindOtherVendorFirmware(0x20, settings), "");
    EXPECT_TRUE(HasOtherVendorFirmware(settings));
}
