// The error file: line styles, what is written and counted by the error-format word, the first
// error, the closing counts and the fallback when "<base>.err" cannot be created.
#include "CompileRunner.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// Each test gets a new fixture, with its own temporary folder, install folder and library. A test
// compiles a short source as prog.c and then compares the reply and the lines of the error file
// beside it.
class ErrorFile : public ::testing::Test {
protected:
    // Sets source before compiling, and multiLine quotes that path, so expected lines must be
    // built after this call. The install folder is read at the time of the call, which lets a test
    // replace it first.
    CompileReply compile(const std::string& text, uint32_t errorFormat) {
        source = folder.write("prog.c", text);
        CompileRequest r;
        r.source = source;
        r.compilerDirectory = install;
        r.errorFormat = errorFormat;
        return library.compile(r);
    }
    std::vector<std::string> errorLines() { return readLines(folder.file("prog.err")); }
    // The lead brings its trailing space and where brings the bracketed columns, such as "(0,1)".
    std::string multiLine(const char* lead, int number, int line, const std::string& where,
                          const std::string& message) {
        return std::string(lead) + std::to_string(number) + " \"" + source + "\" Line " + std::to_string(line) + where +
               ": " + message;
    }

    // Must stay ahead of install, whose initializer asks this folder for a path; members are
    // initialized in the order of declaration.
    TempFolder folder;
    std::string install = writeInstallFolder(folder.file("install"), testParts());
    CompilerLibrary library{"qoi"};
    std::string source;
};

// The message of internal code 4, whose shown number is 7. That is why the tests expect 4 in the
// reply's status but 7 in the error file.
const char* const kInvalid = "Invalid Pre-Processor directive";

// With bit 15 set, reporting goes on after the first error, yet the status and line in the reply
// still belong to that first one.
TEST_F(ErrorFile, EveryErrorIsWrittenWithBit15) {
    const CompileReply reply = compile("#one\n#two\n#three\n", 0x8000);
    EXPECT_EQ(reply.status, 4);
    EXPECT_EQ(reply.line, 1);
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], multiLine("*** Error ", 7, 1, "(0,1)", kInvalid));
    EXPECT_EQ(lines[1], multiLine("*** Error ", 7, 2, "(0,1)", kInvalid));
    EXPECT_EQ(lines[2], multiLine("*** Error ", 7, 3, "(0,1)", kInvalid));
    // The end of the file acts as one more line end: 113 is reported where the input ended.
    EXPECT_EQ(lines[3].rfind("*** Error 128 \"" + source + "\" Line 5(", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "      4 Errors,  0 Warnings.");
}

// The word 2 has neither bit 14 nor bit 15 but still selects the multi-line style, so one error
// and the counts line are expected.
TEST_F(ErrorFile, OnlyTheFirstErrorIsWrittenAndCountedWithoutBit15) {
    const CompileReply reply = compile("#one\n#two\n#three\n", 2);
    EXPECT_EQ(reply.status, 4);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{multiLine("*** Error ", 7, 1, "(0,1)", kInvalid),
                                                      "      1 Errors,  0 Warnings."}));
}

// Both compiles write the same prog.err, so the single line expected after the second also shows
// that the file starts afresh.
TEST_F(ErrorFile, OneLineAndMplabStylesWriteNoCounts) {
    compile("#one\n#two\n", 0);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"*** \"" + source + "\" Line 1: Error #7: " + kInvalid}));
    compile("#one\n#two\n", 1);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"Error[7]   " + source + " 1 : " + kInvalid}));
}

// 0x4002 is bit 14 plus 2: warnings on, bit 15 off. The second ICD request comes after the error,
// so it adds neither a line nor a count.
TEST_F(ErrorFile, WarningsAreWrittenUntilTheFirstError) {
    const CompileReply reply = compile("#device PIC18F452 ICD=TRUE\n#bad\n#device ICD=1\n", 0x4002);
    EXPECT_EQ(reply.status, 4);
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(">>> Warning 223 \"" + source + "\" Line 1(", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("): Selected part does not have ICD debug capability"), std::string::npos);
    EXPECT_EQ(lines[1], multiLine("*** Error ", 7, 2, "(0,1)", kInvalid));
    EXPECT_EQ(lines[2], "      1 Errors,  1 Warnings.");
}

// A warning leaves the status at 147 and the first error's file empty, although it is written and
// counted.
TEST_F(ErrorFile, AWarningAloneLeavesASuccessfulCompile) {
    // The staged devices.dat: a real part without debugger support.
    install = stageDirectory();
    const CompileReply reply = compile(std::string("#device PIC18F8722 ICD=TRUE\n") + kEmptyMain, 0x4002);
    EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    EXPECT_EQ(reply.firstErrorFile, "");
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "      Memory usage:   ROM=0%      RAM=0% - 0%");
    EXPECT_EQ(lines[2], "      0 Errors,  1 Warnings.");
}

// Code 19 is fatal by its class, so #worse is not reported even with bit 15 set. The counts line
// still appears, because the style comes from the word as passed.
TEST_F(ErrorFile, StyleAndCountsFollowTheWordAsPassedAfterAFatalError) {
    const CompileReply reply = compile("#bad\n#device PIC99X\n#worse\n", 0x8000);
    EXPECT_EQ(reply.status, 4);
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], multiLine("*** Error ", 7, 1, "(0,1)", kInvalid));
    EXPECT_EQ(lines[1].rfind("*** Error 24 \"" + source + "\" Line 2(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "      2 Errors,  0 Warnings.");
}

// Both report bits are set, and a fatal error still ends reporting at once. The status 19 is the
// internal code; its shown number is 24.
TEST_F(ErrorFile, AFatalFirstErrorStopsEveryFurtherReport) {
    const CompileReply reply = compile("#device PIC99X\n#bad\n", 0xC000);
    EXPECT_EQ(reply.status, 19);
    EXPECT_EQ(reply.firstErrorText, "Unknown device type  \"PIC99X\"");
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "      1 Errors,  0 Warnings.");
}

// The limit constant is 99 and reporting stops once the count exceeds it, so the 100th error is
// still written. 100 errors and the counts line make 101 lines.
TEST_F(ErrorFile, TheErrorCapStopsAfterOneHundredErrors) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "#bad\n";
    const CompileReply reply = compile(text, 0x8000);
    EXPECT_EQ(reply.status, 4);
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[99], multiLine("*** Error ", 7, 100, "(0,1)", kInvalid));
    EXPECT_EQ(lines[100], "      100 Errors,  0 Warnings.");
}

TEST_F(ErrorFile, FirstErrorKeepsItsFileLineAndColumns) {
    folder.write("part.h", "// the part\n  #device PIC99X\n");
    const CompileReply reply = compile("#include \"part.h\"\n", 2);
    EXPECT_EQ(reply.status, 19);
    EXPECT_EQ(reply.firstErrorFile, folder.file("part.h"));
    EXPECT_EQ(reply.line, 2);
    EXPECT_EQ(reply.column, 9);
    EXPECT_EQ(reply.lastColumn, 16);
    EXPECT_EQ(errorLines()[0],
              "*** Error 24 \"" + folder.file("part.h") + "\" Line 2(9,16): Unknown device type  \"PIC99X\"");
}

// A folder named prog.err keeps a file of that name from being created. The two lines expected in
// the fallback file are the error and the counts.
TEST_F(ErrorFile, FallsBackToQoErrWhenTheErrorFileCannotBeCreated) {
    std::filesystem::create_directory(folder.file("prog.err"));
    const CompileReply reply = compile("#bad\n", 2);
    EXPECT_EQ(reply.status, 4);
    EXPECT_EQ(readLines(folder.file("qo$.err")).size(), 2u);
}

// The source line is valid, so the status 114 comes from the error file alone. The message names
// the preferred path, not the fallback, and no prog.$$$ may remain.
TEST_F(ErrorFile, FailsCleanlyWhenNoErrorFileCanBeCreated) {
    std::filesystem::create_directory(folder.file("prog.err"));
    std::filesystem::create_directory(folder.file("qo$.err"));
    const CompileReply reply = compile("#device PIC18F452\n", 2);
    EXPECT_EQ(reply.status, 114);
    EXPECT_EQ(reply.firstErrorText, "File can not be opened for write   " + folder.file("prog.err"));
    EXPECT_EQ(reply.firstErrorFile, source);
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.$$$")));
}

}  // namespace
}  // namespace zul::compiler::test
