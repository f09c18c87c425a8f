// The output files through the staged PIC18 library's COMPILE: configuration and ID words in both
// HEX forms against gpasm's image of the same settings, the comment lines, the binary image, the
// project file made and updated, the listing's configuration section, the reports, and the debug
// files of each kind.
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "Gputils.h"
#include "HexFile.h"

#include "IniFile.h"

#include "OutputFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace zul::compiler {
namespace {

using test::CompileReply;
using test::CompileRequest;
using test::CompilerLibrary;
using test::decodeHex;
using test::readFile;
using test::readLines;
using test::TempFolder;

class OutputThroughCompile : public ::testing::Test {
protected:
    CompileReply compile(const std::string& source, uint32_t hexKind = 0, uint32_t listingFormat = 255,
                         uint32_t flags = 0) {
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

const char* const kFusesAndId = "#device PIC18F452\n"
                                "#fuses HS,NOWDT,NOLVP,NOBROWNOUT,PUT\n"
                                "#id 0x1234\n"
                                "void main() {}\n";

// gpasm's image of the same configuration settings and ID words.
zul::testing::HexImage gpasmImage(const TempFolder& folder) {
    return zul::testing::readHex(
        zul::testing::assembleWithGpasm("        LIST P=18F452\n"
                                        "        CONFIG OSC=HS, OSCS=OFF, PWRT=ON, BOR=OFF, WDT=OFF, LVP=OFF\n"
                                        "        __IDLOCS 0x200000, 1\n"
                                        "        __IDLOCS 0x200002, 2\n"
                                        "        __IDLOCS 0x200004, 3\n"
                                        "        __IDLOCS 0x200006, 4\n"
                                        "        END\n",
                                        "p18f452", folder.path(), "reference"));
}

TEST_F(OutputThroughCompile, ConfigurationAndIdWordsInBothFormsAreGpasmsBytes) {
    const zul::testing::HexImage expected = gpasmImage(folder);
    for (uint32_t kind : {0u, 1u}) {
        const CompileReply reply = compile(kFusesAndId, kind);
        ASSERT_EQ(reply.status, 147) << reply.firstErrorText;
        const test::DecodedHex ours = decodeHex(hex(), kind == 0 ? HexForm::Inhx32 : HexForm::Inhx16);
        for (const auto& [address, byte] : expected) {
            if (address >= 0x200000 && address < 0x200008) continue;  // gpasm writes one byte per ID location
            ASSERT_TRUE(ours.bytes.count(address)) << std::hex << address;
            EXPECT_EQ(ours.bytes.at(address), byte) << "kind " << kind << " at " << std::hex << address;
        }
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(ours.bytes.at(0x200000 + 2 * k), k + 1);
            EXPECT_EQ(ours.bytes.at(0x200001 + 2 * k), 0);
        }
    }
}

// A 14-bit configuration word is gpasm's word for the same settings: the bits no keyword sets stay
// erased (unimplemented bits, and the 12F675's factory band-gap bits, which a programmer keeps only
// where the file leaves them set).
TEST(OutputThroughCompileWordCore, ConfigurationWordsAreGpasmsWords) {
    struct Case {
        const char* part;
        const char* fuses;
        const char* gpasmConfig;
    };
    const Case cases[] = {
        {"PIC16F877A", "HS,NOWDT,NOPUT,BROWNOUT,NOLVP,NOCPD,NOWRT,NODEBUG,NOPROTECT",
         "_HS_OSC & _WDT_OFF & _PWRTE_OFF & _BODEN_ON & _LVP_OFF & _CPD_OFF & _WRT_OFF & _DEBUG_OFF & _CP_OFF"},
        {"PIC12F675", "INTRC_IO,NOWDT,NOPROTECT,NOMCLR,PUT",
         "_INTRC_OSC_NOCLKOUT & _WDT_OFF & _CP_OFF & _MCLRE_OFF & _PWRTE_ON"},
        {"PIC16F628A", "XT,WDT,NOLVP,PROTECT", "_XT_OSC & _WDT_ON & _LVP_OFF & _CP_ON"},
    };
    CompilerLibrary library{"qoe"};
    for (const Case& c : cases) {
        TempFolder folder;
        std::string processor = std::string(c.part).substr(3);
        for (char& ch : processor) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const zul::testing::HexImage expected = zul::testing::readHex(
            zul::testing::assembleWithGpasm("        LIST P=" + processor + "\n        #include <p" + processor +
                                                ".inc>\n        __CONFIG " + c.gpasmConfig + "\n        END\n",
                                            "p" + processor, folder.path(), "reference"));
        CompileRequest request;
        request.source =
            folder.write("prog.c", std::string("#device ") + c.part + "\n#fuses " + c.fuses + "\nvoid main() {}\n");
        request.hexKind = 0;
        const CompileReply reply = library.compile(request);
        ASSERT_EQ(reply.status, 147) << c.part << ": " << reply.firstErrorText;
        const test::DecodedHex ours = decodeHex(readFile(folder.file("prog.hex")), HexForm::Inhx32);
        for (const uint32_t address : {0x400Eu, 0x400Fu}) {
            ASSERT_TRUE(expected.count(address) && ours.bytes.count(address)) << c.part;
            EXPECT_EQ(ours.bytes.at(address), expected.at(address)) << c.part << " at " << std::hex << address;
        }
    }
}

TEST_F(OutputThroughCompile, CommentLinesAndThePartNameFrameTheRecords) {
    ASSERT_EQ(compile(std::string(kFusesAndId) + "#hexcomment Board rev 2\n").status, 147);
    const std::vector<std::string> lines = readLines(folder.file("prog.hex"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "; Board rev 2");
    EXPECT_EQ(lines[lines.size() - 2], ":00000001FF");
    EXPECT_EQ(lines.back(), ";PIC18F452");
    // gpsim and gpdasm refuse a leading comment line: a copy without them is what they read.
    EXPECT_EQ(zul::testing::withoutCommentLines(hex()).front(), ':');
}

TEST_F(OutputThroughCompile, IdWordsOfOneCompileDoNotReachTheNext) {
    ASSERT_EQ(compile("#device PIC18F452\n#id 1,2,3,4\nvoid main() {}\n").status, 147);
    ASSERT_EQ(compile("#device PIC18F452\n#id 5,6\nvoid main() {}\n").status, 147);
    const test::DecodedHex image = decodeHex(hex(), HexForm::Inhx32);
    const std::vector<uint8_t> expected = {5, 0, 6, 0, 0, 0, 0, 0};
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(image.bytes.at(0x200000 + k), expected[k]) << k;
}

TEST_F(OutputThroughCompile, BinaryImageLeavesConfigurationAndIdOut) {
    ASSERT_EQ(compile(kFusesAndId, 0).status, 147);
    std::string program;
    for (const auto& [address, byte] : decodeHex(hex(), HexForm::Inhx32).bytes)
        if (address < 0x200000) {
            program.resize(address, '\xFF');
            program += static_cast<char>(byte);
        }
    ASSERT_EQ(compile(kFusesAndId, 2).status, 147);
    // The program words, then the empty word after the last one.
    EXPECT_EQ(readFile(folder.file("prog.hex")), program + std::string(2, '\0'));
}

TEST_F(OutputThroughCompile, ProjectFileMadeFromTheTemplateThenUpdated) {
    const CompileReply first = compile(kFusesAndId);
    ASSERT_EQ(first.status, 147);
    zul::IniFile project(folder.file("prog.pjt"));
    ASSERT_TRUE(project.load());
    char processor[8];
    std::snprintf(processor, sizeof processor, "0x%04X", first.deviceId);
    EXPECT_EQ(project.readString("PROJECT", "Processor"), processor);
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH");

    project.writeString("Target Data", "OptionString", "-p +FM +Y9");
    project.writeString("PROJECT", "Processor", "0x0000");
    project.writeString("Mine", "Kept", "yes");
    ASSERT_TRUE(project.save());
    ASSERT_EQ(compile(kFusesAndId).status, 147);
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Processor"), processor);
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FH +Y9");
    EXPECT_EQ(project.readString("Mine", "Kept"), "yes");
}

TEST_F(OutputThroughCompile, NoProjectFileWhenAskedNotTo) {
    ASSERT_EQ(compile(kFusesAndId, 0, 255, 0x10).status, 147);
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.pjt")));
}

TEST_F(OutputThroughCompile, UnwritableProjectFileIsError114) {
    std::filesystem::create_directory(folder.file("prog.pjt"));
    const CompileReply reply = compile(kFusesAndId);
    EXPECT_EQ(reply.status, 114);
    EXPECT_NE(reply.firstErrorText.find("prog.pjt"), std::string::npos) << reply.firstErrorText;
}

// No output is written over the source, an include, or another output of the same compile: the
// file is refused as error 114 with the reason, and the file that was there keeps its bytes.
TEST_F(OutputThroughCompile, NoOutputReplacesTheSourceAnIncludeOrAnotherOutput) {
    struct Case {
        const char* what;
        const char* sourceName;
        const char* hexExtension;
        const char* listingExtension;
        const char* refused;  // the file named in the error
        const char* note;
    };
    const Case cases[] = {
        {"HEX extension of the source", "prog.c", "C", "LST", "prog.c", "(a file this compile reads)"},
        {"source named like the HEX", "prog.hex", "HEX", "LST", "prog.hex", "(a file this compile reads)"},
        {"source named like the symbol map", "prog.sym", "HEX", "LST", "prog.sym", "(a file this compile reads)"},
        {"source named like the intermediate file", "prog.$$$", "HEX", "LST", "prog.$$$",
         "(a file this compile reads)"},
        {"listing over an include", "prog.c", "HEX", "H", "prog.h", "(a file this compile reads)"},
        {"HEX over the error file", "prog.c", "ERR", "LST", "prog.err", "(another output of this compile)"},
        {"listing over the HEX", "prog.c", "HEX", "HEX", "prog.hex", "(another output of this compile)"},
        {"listing over the symbol map", "prog.c", "HEX", "SYM", "prog.sym", "(another output of this compile)"},
        {"HEX over the project file", "prog.c", "PJT", "LST", "prog.pjt", "(another output of this compile)"},
    };
    const std::string source = "#device PIC18F452\n#include \"prog.h\"\nvoid main() { x = 1; }\n";
    for (const Case& c : cases) {
        TempFolder files;
        files.write("prog.h", "int8 x;\n");
        CompileRequest request;
        request.source = files.write(c.sourceName, source);
        request.hexKind = 0;
        request.listingFormat = 0;
        request.hexExtension = c.hexExtension;
        request.listingExtension = c.listingExtension;
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, 114) << c.what;
        EXPECT_NE(reply.firstErrorText.find(files.file(c.refused) + " " + c.note), std::string::npos)
            << c.what << ": " << reply.firstErrorText;
        EXPECT_EQ(readFile(request.source), source) << c.what;
        EXPECT_EQ(readFile(files.file("prog.h")), "int8 x;\n") << c.what;
    }
}

// An output is written whole or not at all: a write that fails on the way (here the file-size
// limit) leaves the file of the compile before as it was.
TEST_F(OutputThroughCompile, AWriteThatFailsLeavesThePreviousFile) {
    ASSERT_EQ(compile(kFusesAndId, 0).status, 147);
    const std::string before = hex();
    std::string bigger = "#device PIC18F452\nint8 a[64];\nvoid main() {\n";
    for (int i = 0; i < 400; ++i) bigger += "   a[" + std::to_string(i % 64) + "] += " + std::to_string(i) + ";\n";
    bigger += "}\n";
    ASSERT_GT(bigger.size(), 4096u);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;  // more than the intermediate file and the listing-less outputs need
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CompileReply reply = compile(bigger, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(reply.status, 114) << reply.firstErrorText;
    EXPECT_NE(reply.firstErrorText.find("prog.hex"), std::string::npos) << reply.firstErrorText;
    EXPECT_EQ(hex(), before);
}

TEST_F(OutputThroughCompile, ListingShowsTheConfigurationWordsAndTheirKeywords) {
    ASSERT_EQ(compile(kFusesAndId, 0, 0).status, 147);
    const std::vector<std::string> lines = readLines(folder.file("prog.lst"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ZUL QOI C Compiler, Version 3.190");
    const auto at = std::find(lines.begin(), lines.end(), "Configuration Fuses:");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1].substr(0, 12), "   Word  1: ");
    EXPECT_NE(at[1].find(" HS"), std::string::npos) << at[1];
}

TEST_F(OutputThroughCompile, ReportsNextToTheSource) {
    ASSERT_EQ(compile(kFusesAndId, 0, 255, 0x3).status, 147);
    // main calls nothing (the start-up routine expanded into it is no call): the call tree is empty.
    EXPECT_EQ(readFile(folder.file("prog.tre")), "");
    const std::vector<std::string> statistics = readLines(folder.file("prog.sta"));
    ASSERT_GE(statistics.size(), 2u);
    EXPECT_EQ(statistics[1], "ROM used: 22 (0%)");
}

// A program too large for its part: the link stops with "Out of ROM", yet the call tree is written as
// far as the link got (main not placed); the statistics are not.
TEST(OutputThroughCompileOutOfRom, TheCallTreeIsWrittenAsFarAsTheLinkGot) {
    std::string source = "#device PIC10F200\n"
                         "unsigned char a, b;\n"
                         "void f1(void) { a = a * b + 3; b = b / (a | 1); }\n"
                         "void main(void) {\n"
                         "  f1();\n";
    for (int k = 0; k < 12; ++k) source += "  a = a * 3 + b * 5 + a / 7 + b / 9 + a % 11 + b % 13; f1();\n";
    source += "}\n";
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.outputFlags = 0x3;
    const CompileReply reply = CompilerLibrary("qoa").compile(request);
    ASSERT_EQ(reply.firstErrorText.rfind("Out of ROM", 0), 0u) << reply.firstErrorText;
    const std::vector<std::string> tree = readLines(folder.file("prog.tre"));
    ASSERT_GE(tree.size(), 3u);
    EXPECT_EQ(tree[0], "\xC0\xC4prog");
    EXPECT_EQ(tree[1].substr(0, 13), "   \xC0\xC4main  ?/") << tree[1];
    EXPECT_NE(std::find_if(tree.begin(), tree.end(),
                           [](const std::string& line) {
                               return line.find("\xC4"
                                                "f1  ") != std::string::npos;
                           }),
              tree.end());
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.sta")));
}

// --- the .cod file's records, read from its bytes -------------------------------------------------

struct CodRecords {
    std::string bytes;

    uint8_t byte(size_t block, size_t offset) const { return static_cast<uint8_t>(bytes.at(block * 512 + offset)); }
    uint16_t word(size_t block, size_t offset) const { return byte(block, offset) | byte(block, offset + 1) << 8; }
    // The directory blocks in chain order.
    std::vector<uint16_t> directories() const {
        std::vector<uint16_t> chain = {0};
        while (word(chain.back(), 441) != 0) chain.push_back(word(chain.back(), 441));
        return chain;
    }
    // Each symbol of a directory: its name and the six bytes after it.
    std::map<std::string, std::string> symbols(uint16_t directory) const {
        std::map<std::string, std::string> found;
        for (uint16_t block = word(directory, 462); block != 0 && block <= word(directory, 464); ++block)
            for (size_t at = 0; at < 512 && byte(block, at) != 0; at += byte(block, at) + 7u)
                found[bytes.substr(block * 512 + at + 1, byte(block, at))] =
                    bytes.substr(block * 512 + at + 1 + byte(block, at), 6);
        return found;
    }
    // The extended records: tag and data.
    std::vector<std::pair<uint16_t, std::string>> extended() const {
        std::vector<std::pair<uint16_t, std::string>> records;
        for (uint16_t block = word(0, 466); block != 0 && block <= word(0, 468); ++block)
            for (size_t at = 0; at + 6 <= 512 && byte(block, at) == 0x80; at += 6 + byte(block, at + 5))
                records.emplace_back(byte(block, at + 2) << 8 | byte(block, at + 3),
                                     bytes.substr(block * 512 + at + 6, byte(block, at + 5)));
        return records;
    }
};

// A signed two-byte variable and a function at fixed places, the kinds 1 and 3 of the file.
TEST_F(OutputThroughCompile, CodSymbolRecordsAndExtendedRecords) {
    const std::string source = "#device PIC18F452\n"
                               "#define LIMIT 7\n"
                               "signed int16 sw;\n"
                               "#locate sw = 0x20\n"
                               "#org 0x200, 0x2FF\n"
                               "void f() { sw = LIMIT; }\n"
                               "void main() { f(); }\n";
    CompileRequest request;
    request.source = folder.write("prog.c", source);
    request.debugKind = 1;
    ASSERT_EQ(library.compile(request).status, 147);
    const CodRecords plain{readFile(folder.file("prog.cod"))};
    EXPECT_EQ(plain.symbols(0).at("sw"), std::string("\x03\0\0\0\0\x20", 6));
    EXPECT_EQ(plain.symbols(0).at("f"), std::string("\x2E\0\0\0\x02\0", 6));
    EXPECT_EQ(plain.word(0, 466), 0);
    EXPECT_EQ(plain.word(0, 468), 0);

    request.debugKind = 3;
    ASSERT_EQ(library.compile(request).status, 147);
    const CodRecords extended{readFile(folder.file("prog.cod"))};
    const std::vector<std::pair<uint16_t, std::string>> records = extended.extended();
    ASSERT_GE(records.size(), 5u);
    EXPECT_EQ(records[0].first, 1);
    EXPECT_EQ(records[0].second.substr(0, 11), "ZUL Inc. 2 ");
    EXPECT_EQ(records[0].second.size(), 24u);
    EXPECT_EQ(records[0].second.substr(16), std::string(8, '\0'));  // no debugger stream
    EXPECT_EQ(records[1], std::make_pair(uint16_t(0x100), folder.file("prog.c")));
    EXPECT_EQ(records[2].first, 0x200);
    // Then the #define entries, the identifier entries and the procedures' address ranges, in order.
    std::vector<uint16_t> tags;
    for (size_t k = 3; k < records.size(); ++k)
        if (tags.empty() || tags.back() != records[k].first) tags.push_back(records[k].first);
    EXPECT_EQ(tags, (std::vector<uint16_t>{0x400, 0x300, 0x501}));
    EXPECT_NE(std::find(records.begin(), records.end(), std::make_pair(uint16_t(0x400), std::string("LIMIT 7"))),
              records.end());
    for (const auto& [tag, data] : records) {
        if (tag == 0x300) {
            EXPECT_TRUE(data.size() % 19 == 0 && data.size() <= 12 * 19) << data.size();
        } else if (tag == 0x501) {
            EXPECT_TRUE(data.size() % 12 == 0 && data.size() <= 20 * 12) << data.size();
        }
    }
}

// A function at word 0x8000 (byte 0x10000): the first range's symbol table names it "?f" with the
// low 16 bits of its address, the second range's table plainly.
TEST_F(OutputThroughCompile, CodSymbolOfAnotherRangeHasAQuestionMark) {
    CompileRequest request;
    request.source = folder.write("prog.c", "#device PIC18F8722\n"
                                            "#org 0x10000, 0x100FF\n"
                                            "void f() {}\n"
                                            "void main() { f(); }\n");
    request.debugKind = 1;
    ASSERT_EQ(library.compile(request).status, 147);
    const CodRecords cod{readFile(folder.file("prog.cod"))};
    const std::vector<uint16_t> directories = cod.directories();
    ASSERT_EQ(directories.size(), 2u);
    EXPECT_EQ(cod.word(directories[1], 439), 1);
    EXPECT_EQ(cod.symbols(directories[0]).at("?f"), std::string("\x2E\0\0\0\0\0", 6));
    EXPECT_EQ(cod.symbols(directories[1]).at("f"), std::string("\x2E\0\0\0\0\0", 6));
    EXPECT_EQ(cod.symbols(directories[0]).count("main"), 1u);
    EXPECT_EQ(cod.symbols(directories[1]).count("?main"), 1u);
}

// Each debug-file kind writes its file and lists it in the symbol file; kind 5 writes none. A debug
// file that cannot be written (here a folder of its name) is error 114 naming it.
TEST_F(OutputThroughCompile, DebugFilesOfEachKind) {
    const struct {
        uint32_t kind;
        const char* file;
        const char* label;
    } cases[] = {{1, "prog.cod", "Debug/COD"},
                 {3, "prog.cod", "Debug/eCOD"},
                 {2, "prog.map", "Debug/MAP"},
                 {4, "prog.cof", "Debug/COFF"}};
    for (const auto& c : cases) {
        CompileRequest request;
        request.source = folder.write("prog.c", kFusesAndId);
        request.debugKind = c.kind;
        ASSERT_EQ(library.compile(request).status, 147) << c.kind;
        EXPECT_TRUE(std::filesystem::exists(folder.file(c.file))) << c.kind;
        const std::vector<std::string> sym = readLines(folder.file("prog.sym"));
        const std::string listed = "    " + OutputFileListLine(c.label, folder.file(c.file));
        EXPECT_NE(std::find(sym.begin(), sym.end(), listed), sym.end()) << listed;
        std::filesystem::remove(folder.file(c.file));

        std::filesystem::create_directory(folder.file(c.file));
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, 114) << c.kind;
        EXPECT_NE(reply.firstErrorText.find(c.file), std::string::npos) << reply.firstErrorText;
        std::filesystem::remove(folder.file(c.file));
    }
    CompileRequest request;
    request.source = folder.write("prog.c", kFusesAndId);
    request.debugKind = 5;
    ASSERT_EQ(library.compile(request).status, 147);
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.cod")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.map")));
}

}  // namespace
}  // namespace zul::compiler
