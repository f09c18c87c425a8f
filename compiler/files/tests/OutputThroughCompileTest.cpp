// The output files through the staged PIC18 library's COMPILE: configuration and ID words in both
// HEX forms against gpasm's image of the same settings, the comment lines, the binary image, the
// project file made and updated, the listing's configuration section, the reports, and the debug
// files this build cannot write yet.
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "Gputils.h"
#include "HexFile.h"

#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zul::compiler {
namespace {

using test::CompileReply;
using test::CompileRequest;
using test::CompilerLibrary;
using test::decodeHex;
using test::readFile;
using test::readLines;
using test::TempFolder;

// Runs whole compiles through the compiler library and checks the files they leave in a temporary
// folder. Each test writes its source as prog.c, compiles it and reads the outputs back by their
// fixed names, comparing them with expected text, decoded bytes or an image assembled by gpasm.
// The fixture keeps one library and one folder for the length of a test, so a second compile meets
// the library state and the files of the first; several tests depend on that.
class OutputThroughCompile : public ::testing::Test {
protected:
    // The defaults leave a test to name only the settings it is about. Every call reuses the same
    // source name, so the outputs of a later compile take the place of the earlier ones.
    CompileReply compile(const std::string& source, uint32_t hexKind = 0, uint32_t listingFormat = 255,
                         uint32_t flags = 0)
    {
        CompileRequest request;
        request.source = folder.write("prog.c", source);
        request.hexKind = hexKind;
        request.listingFormat = listingFormat;
        request.outputFlags = flags;
        return library.compile(request);
    }
    std::string hex() const { return readFile(folder.file("prog.hex")); }

    CompilerLibrary library{"qoi"};
    TempFolder folder;
};

// The ID value 0x1234 is expected as one hexadecimal digit per ID word: 1, 2, 3 and 4. The
// reference assembly spells out the same four values.
const char* const kFusesAndId =
    "#device PIC18F452\n"
    "#fuses HS,NOWDT,NOLVP,NOBROWNOUT,PUT\n"
    "#id 0x1234\n"
    "void main() {}\n";

// gpasm's image of the same configuration settings and ID words.
zul::testing::HexImage gpasmImage(const TempFolder& folder)
{
    return zul::testing::readHex(zul::testing::assembleWithGpasm(
        "        LIST P=18F452\n"
        "        CONFIG OSC=HS, OSCS=OFF, PWRT=ON, BOR=OFF, WDT=OFF, LVP=OFF\n"
        "        __IDLOCS 0x200000, 1\n"
        "        __IDLOCS 0x200002, 2\n"
        "        __IDLOCS 0x200004, 3\n"
        "        __IDLOCS 0x200006, 4\n"
        "        END\n",
        "p18f452", folder.path(), "reference"));
}

TEST_F(OutputThroughCompile, ConfigurationAndIdWordsInBothFormsAreGpasmsBytes)
{
    const zul::testing::HexImage expected = gpasmImage(folder);
    for (uint32_t kind : {0u, 1u}) {
        const CompileReply reply = compile(kFusesAndId, kind);
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        const test::DecodedHex ours = decodeHex(hex(), kind == 0 ? HexForm::Inhx32 : HexForm::Inhx16);
        // Only the bytes gpasm produced are looked up, so extra bytes in the compiler's own image
        // do not fail this loop.
        for (const auto& [address, byte] : expected) {
            if (address >= 0x200000 && address < 0x200008)
                continue;  // gpasm writes one byte per ID location
            // Stops with the address if a byte is missing, before at() would throw without naming
            // it.
            ASSERT_TRUE(ours.bytes.count(address)) << std::hex << address;
            EXPECT_EQ(ours.bytes.at(address), byte) << "kind " << kind << " at " << std::hex << address;
        }
        // The ID range skipped above is checked here as words: for k = 2, address 0x200004 must
        // hold 3 and 0x200005 must hold 0.
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(ours.bytes.at(0x200000 + 2 * k), k + 1);
            EXPECT_EQ(ours.bytes.at(0x200001 + 2 * k), 0);
        }
    }
}

TEST_F(OutputThroughCompile, CommentLinesAndThePartNameFrameTheRecords)
{
    ASSERT_EQ(compile(std::string(kFusesAndId) + "#hexcomment Board rev 2\n").status, 147);
    const std::vector<std::string> lines = readLines(folder.file("prog.hex"));
    // Guards the index lines.size() - 2 below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "; Board rev 2");
    EXPECT_EQ(lines[lines.size() - 2], ":00000001FF");
    EXPECT_EQ(lines.back(), ";PIC18F452");
    // gpsim and gpdasm refuse a leading comment line: a copy without them is what they read.
    EXPECT_EQ(zul::testing::withoutCommentLines(hex()).front(), ':');
}

TEST_F(OutputThroughCompile, IdWordsOfOneCompileDoNotReachTheNext)
{
    ASSERT_EQ(compile("#device PIC18F452\n#id 1,2,3,4\nvoid main() {}\n").status, 147);
    // The second source gives only two ID values. If the first compile's 3 and 4 survived in the
    // library, they would show up at 0x200004 and 0x200006, where 0 is expected.
    ASSERT_EQ(compile("#device PIC18F452\n#id 5,6\nvoid main() {}\n").status, 147);
    const test::DecodedHex image = decodeHex(hex(), HexForm::Inhx32);
    const std::vector<uint8_t> expected = {5, 0, 6, 0, 0, 0, 0, 0};
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(image.bytes.at(0x200000 + k), expected[k]) << k;
}

TEST_F(OutputThroughCompile, BinaryImageLeavesConfigurationAndIdOut)
{
    ASSERT_EQ(compile(kFusesAndId, 0).status, 147);
    std::string program;
    for (const auto& [address, byte] : decodeHex(hex(), HexForm::Inhx32).bytes)
        if (address < 0x200000) {
            // Fills gaps between records with 0xFF. With bytes at 0, 1 and 4, the string grows
            // from 2 to 4 before the third is added. This needs ascending addresses, since
            // resizing to a lower one would cut bytes off.
            program.resize(address, '\xFF');
            program += static_cast<char>(byte);
        }
    // The binary form goes to prog.hex too, so the first file has to be decoded before this
    // compile replaces it.
    ASSERT_EQ(compile(kFusesAndId, 2).status, 147);
    // The program words, then the empty word after the last one.
    EXPECT_EQ(readFile(folder.file("prog.hex")), program + std::string(2, '\0'));
}

TEST_F(OutputThroughCompile, ProjectFileMadeFromTheTemplateThenUpdated)
{
    const CompileReply first = compile(kFusesAndId);
    ASSERT_EQ(first.status, 147);
    zul::IniFile project(folder.file("prog.pjt"));
    ASSERT_TRUE(project.load());
    char processor[8];
    // "0x" and four digits with the closing null take 7 of the 8 characters.
    std::snprintf(processor, sizeof processor, "0x%04X", first.deviceId);
    EXPECT_EQ(project.readString("PROJECT", "Processor"), processor);
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH");

    // Sets up three cases for the next compile: an option it must replace (+FM becomes +FH), an
    // option it must keep (+Y9), and below them a wrong processor and a section of the user's own.
    project.writeString("Target Data", "OptionString", "-p +FM +Y9");
    project.writeString("PROJECT", "Processor", "0x0000");
    project.writeString("Mine", "Kept", "yes");
    ASSERT_TRUE(project.save());
    ASSERT_EQ(compile(kFusesAndId).status, 147);
    // Loaded again because the object still holds the values saved before the compile.
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Processor"), processor);
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH +Y9");
    EXPECT_EQ(project.readString("Mine", "Kept"), "yes");
}

TEST_F(OutputThroughCompile, NoProjectFileWhenAskedNotTo)
{
    ASSERT_EQ(compile(kFusesAndId, 0, 255, 0x10).status, 147);
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.pjt")));
}

TEST_F(OutputThroughCompile, UnwritableProjectFileIsError114)
{
    // A directory under the project file's name prevents the file from being written, without
    // relying on access rights.
    std::filesystem::create_directory(folder.file("prog.pjt"));
    const CompileReply reply = compile(kFusesAndId);
    EXPECT_EQ(reply.status, 114);
    EXPECT_NE(reply.firstErrorText.find("prog.pjt"), std::string::npos) << reply.firstErrorText;
}

TEST_F(OutputThroughCompile, ListingShowsTheConfigurationWordsAndTheirKeywords)
{
    ASSERT_EQ(compile(kFusesAndId, 0, 0).status, 147);
    const std::vector<std::string> lines = readLines(folder.file("prog.lst"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ZUL QOI C Compiler, Version 3.190");
    const auto at = std::find(lines.begin(), lines.end(), "Configuration Fuses:");
    ASSERT_NE(at, lines.end());
    // The heading must not be the last line, as at[1] reads the one after it.
    ASSERT_NE(at + 1, lines.end());
    // Only the label is compared, so the test does not fix the value of the word.
    EXPECT_EQ(at[1].substr(0, 12), "   Word  1: ");
    EXPECT_NE(at[1].find(" HS"), std::string::npos) << at[1];
}

TEST_F(OutputThroughCompile, ReportsNextToTheSource)
{
    ASSERT_EQ(compile(kFusesAndId, 0, 255, 0x3).status, 147);
    // main calls nothing (the start-up routine expanded into it is no call): the call tree is empty.
    EXPECT_EQ(readFile(folder.file("prog.tre")), "");
    const std::vector<std::string> statistics = readLines(folder.file("prog.sta"));
    ASSERT_GE(statistics.size(), 2u);
    EXPECT_EQ(statistics[1], "ROM used: 18 (0%)");
}

// A debug file this build cannot write yet is an internal error naming its writer, never a file
// reported as written.
TEST_F(OutputThroughCompile, DebugFilesNotYetWrittenAreInternalErrors)
{
    const struct {
        uint32_t kind;
        const char* writer;
        const char* file;
    } cases[] = {{1, "COD", "prog.cod"}, {3, "COD", "prog.cod"}, {4, "COFF", "prog.cof"}, {2, "MAP", "prog.map"}};
    for (const auto& c : cases) {
        CompileRequest request;
        // The request is filled in here because the fixture's compile() has no parameter for the
        // debug kind.
        request.source = folder.write("prog.c", kFusesAndId);
        request.debugKind = c.kind;
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, 36) << c.kind;
        EXPECT_NE(reply.firstErrorText.find(c.writer), std::string::npos) << reply.firstErrorText;
        EXPECT_FALSE(std::filesystem::exists(folder.file(c.file))) << c.file;
    }
}

}  // namespace
}  // namespace zul::compiler
