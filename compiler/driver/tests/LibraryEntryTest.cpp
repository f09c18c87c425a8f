// The three staged libraries through their exported entries: the symbol table, #device through
// each library, the results in the out-arguments, the progress calls, and compiles that do not see
// each other.
#include "CompileRunner.h"

#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <set>

namespace zul::compiler::test {
namespace {

// Runs nm on the library and keeps the last field of each output line, the symbol name. If the
// command cannot be started the set is empty, which fails the caller's comparison.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
    std::set<std::string> symbols;
    // pclose is the deleter, so the pipe is closed on each way out; a null pipe is not passed to
    // it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("nm -D --defined-only " + path).c_str(), "r"), pclose);
    if (!pipe) return symbols;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe.get())) {
        std::string text = line.data();
        const size_t space = text.find_last_of(' ');
        // The length leaves out the line end. In "0000 T COMPILE" the last blank is at 6 and the
        // last character at 13, so 13 - 6 = 7 characters are taken.
        symbols.insert(text.substr(space + 1, text.find_last_not_of("\r\n") - space));
    }
    return symbols;
}

// part is one the library compiles and processorId the device id it must then report.
// otherFamilyPart is one it must refuse, and tryProduct the product its message must recommend
// instead.
struct LibraryCase {
    const char* library;
    const char* part;
    uint16_t processorId;
    const char* otherFamilyPart;
    const char* tryProduct;
};

const LibraryCase kLibraries[] = {
    {"qoi", "PIC18F452", 0x452A, "PIC16F877A", "QOE"},
    {"qoe", "PIC16F877A", 0x877A, "PIC18F452", "QOI"},
    {"qoa", "PIC12F509", 0x2509, "PIC18F452", "QOI"},
};

class LibraryEntry : public ::testing::Test {
protected:
    // The default error format 2 selects the multi-line style, which the tests that compare whole
    // error-file lines rely on.
    CompileRequest request(const std::string& source, uint32_t errorFormat = 2) {
        CompileRequest r;
        r.source = source;
        r.compilerDirectory = install;
        r.errorFormat = errorFormat;
        return r;
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    std::string install = writeInstallFolder(folder.file("install"), testParts());
};

TEST_F(LibraryEntry, EachLibraryExportsExactlyTheThreeEntries) {
    for (const LibraryCase& c : kLibraries) {
        CompilerLibrary library(c.library);
        // The sets must be equal, so one additional exported symbol fails the test just as a
        // missing one does.
        EXPECT_EQ(definedDynamicSymbols(library.path()),
                  (std::set<std::string>{"COMPILE", "GET_LINES", "GET_VERSION32"}))
            << c.library;
        EXPECT_EQ(library.version(), "3.190");
    }
}

// Every library links the smallest program.
TEST_F(LibraryEntry, SmallestProgramThroughEachLibraryInEveryErrorFormat) {
    for (const LibraryCase& c : kLibraries) {
        // The 16F877A's two scratch bytes are 2% of its RAM, the 12F509's 8% of its 25 bytes under 5-bit
        // pointers; the PIC18F452's are below 1%. On the 12F509 the calibration store, the FSR clear and
        // main's vector with SLEEP and its loop take 10 of the 1024 words: below 1% too.
        const std::string name = c.library;
        const std::string ram = name == "qoe" ? "2% - 2%" : name == "qoa" ? "8% - 8%" : "0% - 0%";
        const std::string rom = "0%";
        const std::string noErrors = "No errors.\r\n\nMemory usage:  \r\n          ROM=" + rom + "\r\n      RAM=" + ram;
        const std::string usage = "      Memory usage:   ROM=" + rom + "      RAM=" + ram;
        struct FormatCase {
            uint32_t format;
            std::vector<std::string> errorFile;
        };
        // The error file of a clean compile depends on the line style: format 0 leaves one empty
        // line, format 1 the bare "No Errors" text, and the multi-line words the memory usage. The
        // out-arguments checked below are the same for all four.
        const FormatCase formats[] = {
            {0, {""}},
            {1, {"No Errors"}},
            {2, {usage}},
            {0xC000, {usage}},
        };
        CompilerLibrary library(c.library);
        const std::string source =
            folder.write(std::string(c.library) + ".c", std::string("#device ") + c.part + "\n" + kEmptyMain);
        for (const FormatCase& f : formats) {
            const CompileReply reply = library.compile(request(source, f.format));
            EXPECT_EQ(reply.deviceId, c.processorId);
            EXPECT_EQ(reply.status, 147) << c.library << " " << f.format;
            EXPECT_EQ(reply.firstErrorText, noErrors);
            EXPECT_EQ(reply.firstErrorFile, "");
            EXPECT_EQ(reply.deviceId, c.processorId);
            EXPECT_EQ(readLines(folder.file(std::string(c.library) + ".err")), f.errorFile)
                << c.library << " " << f.format;
            // No file with the .$$$ extension may be left beside the source after a clean compile.
            EXPECT_FALSE(std::filesystem::exists(folder.file(std::string(c.library) + ".$$$")));
        }
    }
}

// The staged install tree: its devices.dat and the command-line compiler.
TEST(StagedInstall, DeviceAloneCompilesThroughEachLibraryAndZulc) {
    // Reads the same devices.dat as the staged install, so the expected device id below comes from
    // the database and not from the fixed table above.
    DeviceDatabase database(stageDirectory() + "utils/devices.dat");
    TempFolder folder;
    for (const LibraryCase& c : kLibraries) {
        DEVICE_RECORD record;
        ASSERT_TRUE(database.FindDeviceRecord(c.part, record)) << c.part;
        const std::string source =
            folder.write(std::string(c.library) + ".c", std::string("#device ") + c.part + "\n" + kEmptyMain);
        // compilerDirectory keeps its default here, whereas the LibraryEntry tests point it to a
        // folder they write themselves.
        CompileRequest request;
        request.source = source;
        const CompileReply reply = CompilerLibrary(c.library).compile(request);
        EXPECT_EQ(reply.status, 147) << c.library << ": " << reply.firstErrorText;
        EXPECT_EQ(reply.deviceId, record.get(device_field::mplabn));

        // The request is reused with just the source changed, so the refusal comes from the part
        // alone.
        request.source = folder.write("wrong.c", std::string("#device ") + c.otherFamilyPart + "\n");
        EXPECT_EQ(CompilerLibrary(c.library).compile(request).firstErrorText,
                  std::string("Unknown device type    -- Try ") + c.tryProduct);
    }
    // Compiles the qoi.c that the loop wrote, so this must come after it. The console output is
    // thrown away; the exit status and the error file tell the result.
    const std::string zulc = stageDirectory() + "zulc/zulc +FH +EA " + folder.file("qoi.c") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(zulc.c_str()), 0);
    EXPECT_EQ(readLines(folder.file("qoi.err")),
              std::vector<std::string>{"      Memory usage:   ROM=0%      RAM=0% - 0%"});
}

TEST_F(LibraryEntry, PartOfAnotherFamilyNamesTheRightCompiler) {
    for (const LibraryCase& c : kLibraries) {
        CompilerLibrary library(c.library);
        const std::string source = folder.write("other.c", std::string("#device ") + c.otherFamilyPart + "\n");
        const CompileReply reply = library.compile(request(source));
        // 19 is the unknown-device code, one of the fatal ones.
        EXPECT_EQ(reply.status, 19);
        EXPECT_EQ(reply.firstErrorText, std::string("Unknown device type    -- Try ") + c.tryProduct);
        const std::vector<std::string> lines = readLines(folder.file("other.err"));
        // Stops the test here if the file is missing or empty, because lines[0] is read next.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(std::string("-- Try ") + c.tryProduct), std::string::npos) << lines[0];
    }
}

TEST_F(LibraryEntry, MissingSourceIsError13WithItsFileLine) {
    CompilerLibrary library("qoi");
    const std::string missing = folder.file("missing.c");
    const CompileReply reply = library.compile(request(missing));
    // The status is the table code 13, while the error file prints the same error as 18.
    EXPECT_EQ(reply.status, 13);
    EXPECT_EQ(reply.firstErrorText, " File can not be opened");
    EXPECT_EQ(reply.firstErrorFile, missing);
    EXPECT_EQ(reply.line, 1);
    EXPECT_EQ(reply.column, 1);
    EXPECT_EQ(reply.lastColumn, 1);
    // The error file is written beside the path that was asked for, even though no source exists
    // there.
    EXPECT_EQ(readLines(folder.file("missing.err")),
              (std::vector<std::string>{"*** Error 18 \"" + missing + "\" Line 1(1,1): File can not be opened",
                                        "     File: " + missing, "      1 Errors,  0 Warnings."}));
}

TEST_F(LibraryEntry, EmptySourcePathIsError13AndWritesNothing) {
    CompilerLibrary library("qoi");
    // Counts the entries of the working directory, where a name built from an empty source path
    // would end up. The same count afterwards shows that no file was added.
    const auto before = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    const CompileReply reply = library.compile(request(""));
    EXPECT_EQ(reply.status, 13);
    EXPECT_EQ(reply.firstErrorFile, "???");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), before);
}

TEST_F(LibraryEntry, SourceWithoutDeviceIsError113) {
    CompilerLibrary library("qoi");
    const CompileReply reply = library.compile(request(folder.write("empty.c", "\n\n")));
    EXPECT_EQ(reply.status, 113);
    EXPECT_EQ(reply.firstErrorText, "A #DEVICE required before this line");
}

// The header makes the source appear twice among the 75 calls: once when it is opened and again
// after the return from inc.h.
TEST_F(LibraryEntry, ProgressCodesOfACleanCompileInOrder) {
    CompilerLibrary library("qoi");
    std::string body;
    for (int i = 0; i < 130; ++i) body += "// line\n";
    folder.write("inc.h", "// header\n");
    const std::string source = folder.write("prog.c", "#device PIC18F452\n#include \"inc.h\"\n" + body + kEmptyMain);
    CompileRequest r = request(source);
    r.hexKind = 0;
    r.listingFormat = 0;
    // With debug kind 5 no debug file is written, so the listing's 93 is followed directly by the
    // project file's 96.
    r.debugKind = 5;
    const CompileReply reply = library.compile(r);
    ASSERT_EQ(reply.status, 147);
    EXPECT_EQ(reply.progressCodes(),
              (std::vector<uint32_t>{10, 11, 0, 75, 75, 75, 213, 213, 70, 80, 90, 93, 96, 100, 101, 102, 20, 21}));
    EXPECT_EQ(reply.progress[0].text, "Compiling: prog.c");
    EXPECT_EQ(reply.progress[1].text, "in " + folder.path().string() + "/");
    EXPECT_EQ(reply.progress[3].text, "Compiling:  " + source);
    EXPECT_EQ(reply.progress[4].text, "Compiling:  " + folder.file("inc.h"));
    EXPECT_EQ(reply.progress[5].text, "Compiling:  " + source);
    EXPECT_FALSE(reply.progress[6].hasText);
    // The hex and project files are announced with their full path, the symbol and listing files
    // with the bare name.
    EXPECT_EQ(reply.progress[9].text, "     Writing " + folder.file("prog.hex"));
    EXPECT_EQ(reply.progress[10].text, "     Writing prog.sym");
    EXPECT_EQ(reply.progress[11].text, "     Writing prog.lst");
    EXPECT_EQ(reply.progress[12].text, "     Writing " + folder.file("prog.pjt"));
    EXPECT_EQ(reply.progress[13].show, 2u);
    // Only the beginning is compared because the time at the end varies between runs. The 2 files
    // are prog.c and inc.h.
    EXPECT_EQ(reply.progress[16].text.rfind("Files: 2,  Statements: 0,  Time: ", 0), 0u) << reply.progress[16].text;
    EXPECT_EQ(reply.progress[17].text.rfind("0 Errors,  0 Warnings,  Time: ", 0), 0u) << reply.progress[17].text;

    // A protocol word of 0 leaves out the 75, 213, 20 and 21 calls; the other 11 of the 18 stay in
    // the same order.
    r.protocolWord = 0;
    EXPECT_EQ(library.compile(r).progressCodes(),
              (std::vector<uint32_t>{10, 11, 0, 70, 80, 90, 93, 96, 100, 101, 102}));
}

TEST_F(LibraryEntry, SourceWithoutExtensionIsCompiledAsExtensionC) {
    CompilerLibrary library("qoi");
    folder.write("noext.c", std::string("#device PIC18F452\n") + kEmptyMain);
    const CompileReply reply = library.compile(request(folder.file("noext")));
    EXPECT_EQ(reply.status, 147);
    // The added extension is an upper-case .C while the file on disk is noext.c, and the compile
    // still has to find it.
    EXPECT_EQ(reply.progress[0].text, "Compiling: noext.C");
}

// The last dot of the path lies in the folder name v.b. Taken as the start of an extension it
// would cut the path there, so the error file's place is checked as well as the status.
TEST_F(LibraryEntry, ADotInAFolderNameIsNoExtension) {
    CompilerLibrary library("qoi");
    folder.write("v.b/p.c", std::string("#device PIC18F452\n") + kEmptyMain);
    const CompileReply reply = library.compile(request(folder.file("v.b/p")));
    EXPECT_EQ(reply.status, 147);
    EXPECT_EQ(reply.progress[0].text, "Compiling: p.C");
    EXPECT_TRUE(std::filesystem::exists(folder.file("v.b/p.err")));
}

// The first source selects a device and then fails; the second names none. Had the device survived
// the first compile, the second could not end with error 113. Running the first again must repeat
// its results exactly.
TEST_F(LibraryEntry, TwoCompilesInOneProcessDoNotSeeEachOther) {
    CompilerLibrary library("qoi");
    folder.write("a.h", "#device PIC18F452\n#nonsense\n");
    const std::string first = folder.write("first.c", "#include \"a.h\"\n\n\n");
    const std::string second = folder.write("second.c", "// no device\n");
    const CompileReply one = library.compile(request(first));
    // Line count and error file are saved now because lines() speaks of the latest compile and the
    // third run writes first.err anew.
    const uint16_t firstLines = library.lines();
    const std::string firstErrorFile = readFile(folder.file("first.err"));
    const CompileReply two = library.compile(request(second));
    EXPECT_EQ(one.status, 4);
    // The error is charged to the header that contains the bad line, not to the source that
    // includes it.
    EXPECT_EQ(one.firstErrorFile, folder.file("a.h"));
    EXPECT_EQ(two.status, 113);
    EXPECT_EQ(two.firstErrorFile, second);
    EXPECT_EQ(library.lines(), 2);
    EXPECT_EQ(readLines(folder.file("second.err")).size(), 2u);
    const CompileReply again = library.compile(request(first));
    EXPECT_EQ(again.status, one.status);
    EXPECT_EQ(again.line, one.line);
    EXPECT_EQ(library.lines(), firstLines);
    EXPECT_EQ(readFile(folder.file("first.err")), firstErrorFile);
}

TEST_F(LibraryEntry, OutBuffersGetAtMost255CharactersAndANul) {
    CompilerLibrary library("qoi");
    const std::string deep = folder.file(std::string(120, 'd') + "/" + std::string(120, 'e'));
    std::filesystem::create_directories(deep);
    // The two folder names, the file name and the slashes between them exceed 300 characters by
    // themselves, however short the temporary folder's path is.
    const std::string missing = deep + "/" + std::string(60, 'm') + ".c";
    ASSERT_GT(missing.size(), 300u);
    // COMPILE writes into caller buffers of 256 bytes; the bytes behind them must stay untouched.
    char text[400];
    char file[400];
    // The filler makes each byte that the library writes visible.
    std::fill(std::begin(text), std::end(text), '#');
    std::fill(std::begin(file), std::end(file), '#');
    uint16_t line = 0, column = 0, protocol = 0, device = 0, status = 0;
    library.entry()(missing.c_str(), install.c_str(), "", "", "", 5, 255, 255, 2, 5, 0, "HEX", "LST", text, file, &line,
                    &column, &protocol, &device, nullptr, &status);
    EXPECT_EQ(status, 13);
    // 255 characters and the NUL at index 255 fill the 256 bytes exactly; index 256 is the first
    // byte that must keep its filler.
    EXPECT_EQ(std::string(file), missing.substr(0, 255));
    EXPECT_EQ(file[255], '\0');
    EXPECT_EQ(file[256], '#');
    // The message is short, so this is the byte just after its NUL: the rest of the buffer is not
    // padded.
    EXPECT_EQ(text[std::string(text).size() + 1], '#');
}

// Apart from the status, every out-pointer is null, as are the callback and the optional texts,
// extensions included. The status is therefore the one result that can be checked.
TEST_F(LibraryEntry, NullBuffersAndCallbackAreTolerated) {
    CompilerLibrary library("qoi");
    const std::string source = folder.write("n.c", std::string("#device PIC18F452\n") + kEmptyMain);
    uint16_t status = 0;
    library.entry()(source.c_str(), install.c_str(), nullptr, nullptr, nullptr, 5, 255, 255, 2, 5, 0, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
    EXPECT_EQ(status, 147);
}

}  // namespace
}  // namespace zul::compiler::test
