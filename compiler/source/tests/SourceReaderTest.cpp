// The source reader through the library: the include search with its trace lines, the project
// file's include list, include limits, line ends, trigraphs, the intermediate file and GET_LINES.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zul::compiler::test {
namespace {

// Each test writes a small source tree into a temporary folder, compiles src/prog.c through the
// library and checks the reply. Headers of the same name but different content let the status
// alone tell which copy was opened. Where the reply says too little, a test reads what the compile
// leaves beside the source, prog.err or prog.$$$, so compile() has to come first. It also stores
// the source's path, which the expected messages and file names are built from.
class SourceReader : public ::testing::Test {
protected:
    // Compiles src/prog.c with inc/ and other/ as the include search path.
    CompileReply compile(const std::string& text, uint32_t outputFlags = 0) {
        source = folder.write("src/prog.c", text);
        CompileRequest r;
        r.source = source;
        r.compilerDirectory = install;
        // The blank entry and the stray spaces must drop out: MissingIncludeTracesEveryFolderTried
        // expects a trace of inc and other alone, then the source's folder.
        r.includeDirectories = folder.file("inc") + "; ;  " + folder.file("other");
        r.errorFormat = 2;
        r.outputFlags = outputFlags;
        return library.compile(r);
    }
    std::vector<std::string> errorLines() { return readLines(folder.file("src/prog.err")); }

    // Members are initialised in this order, and install calls folder.file(), so folder has to
    // stay above it.
    TempFolder folder;
    std::string install = writeInstallFolder(folder.file("install"), testParts());
    CompilerLibrary library{"qoi"};
    std::string source;
};

// Each text brings its own device line, so a source can be a single #include. Reading kGood ends
// in status 147, reading kBad in 4.
const char* const kGood = "#device PIC18F452\nvoid main() {}\n";
const char* const kBad = "#device PIC18F452\n#wrong\n";

TEST_F(SourceReader, IncludeSearchOrderByDelimiter) {
    folder.write("src/x.h", kGood);
    folder.write("inc/x.h", kBad);
    struct Case {
        const char* line;
        uint16_t status;
        std::string file;
    };
    // Quotes take the copy beside the source, angles the one in inc. X.H still finds src/x.h, so
    // the case of a name does not matter.
    const Case cases[] = {
        {"#include \"x.h\"\n", 147, ""},
        {"#include <x.h>\n", 4, folder.file("inc/x.h")},
        {"#include \"X.H\"\n", 147, ""},
    };
    for (const Case& c : cases) {
        const CompileReply reply = compile(c.line);
        EXPECT_EQ(reply.status, c.status) << c.line;
        EXPECT_EQ(reply.firstErrorFile, c.file) << c.line;
    }
}

TEST_F(SourceReader, AnglesLookInTheSourceFolderLast) {
    folder.write("src/only.h", kGood);
    EXPECT_EQ(compile("#include <only.h>\n").status, 147);
}

TEST_F(SourceReader, NameWithAFolderIsNotSearchedAlongThePath) {
    folder.write("inc/sub/y.h", kGood);
    folder.write("src/sub/z.h", kGood);
    // The backslash separates folders like a slash, so this opens src/sub/z.h.
    EXPECT_EQ(compile("#include \"sub\\z.h\"\n").status, 147);
    // y.h exists only under inc/sub, and the trace must show that src/sub was the one folder
    // tried.
    const CompileReply reply = compile("#include \"sub/y.h\"\n");
    EXPECT_EQ(reply.status, 13);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{
                                "*** Error 18 \"" + source + "\" Line 1(9,18): File can not be opened",
                                "    Not in local \"" + folder.file("src/sub/y.h") + "\"",
                                "      1 Errors,  0 Warnings.",
                            }));
}

TEST_F(SourceReader, MissingIncludeTracesEveryFolderTried) {
    const CompileReply reply = compile("#device PIC18F452\n#include <missing.h>\n");
    EXPECT_EQ(reply.status, 13);
    EXPECT_EQ(reply.line, 2);
    EXPECT_EQ(reply.firstErrorText, " File can not be opened");
    // Columns count from 0 and the second is one past the end: the opening angle stands at 9, the
    // closing one at 19, which gives (9,20).
    EXPECT_EQ(errorLines(), (std::vector<std::string>{
                                "*** Error 18 \"" + source + "\" Line 2(9,20): File can not be opened",
                                "    Not in \"" + folder.file("inc/missing.h") + "\"",
                                "    Not in \"" + folder.file("other/missing.h") + "\"",
                                "    Not in local \"" + folder.file("src/missing.h") + "\"",
                                "      1 Errors,  0 Warnings.",
                            }));
}

TEST_F(SourceReader, UnreadableIncludeIsError13NotAnEmptyFile) {
    ASSERT_TRUE(std::filesystem::exists("/proc/self/mem"));
    // On Linux this file opens, but a read at its start fails with EIO, number 5, which the trace
    // line must report.
    const CompileReply reply = compile("#device PIC18F452\n#include \"/proc/self/mem\"\n");
    EXPECT_EQ(reply.status, 13);
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "    In \"/proc/self/mem\"  Error 5");
}

TEST_F(SourceReader, EmptyIncludeIsSkippedAndLinesStayCounted) {
    folder.write("src/empty.h", "");
    const CompileReply reply = compile("#include \"empty.h\"\n#device PIC18F452\n#wrong\n");
    EXPECT_EQ(reply.status, 4);
    EXPECT_EQ(reply.line, 3);
    EXPECT_EQ(reply.firstErrorFile, source);
}

TEST_F(SourceReader, ProjectFileIncludeListComesFirst) {
    folder.write("pjtinc/x.h", kGood);
    folder.write("inc/x.h", kBad);
    // The relative entry resolves from src, where the project file lies. Had inc been searched
    // first, its kBad copy would give status 4.
    folder.write("src/prog.pjt", "[PROJECT]\r\nProcessor=0x452A\r\n[Directories]\r\ninclude=..\\pjtinc\r\n");
    EXPECT_EQ(compile("#include <x.h>\n").status, 147);
}

TEST_F(SourceReader, TwentyOpenFilesAreTheLimit) {
    // The source and n1.h to n19.h make 20 open files, so the include of n20.h fails and the error
    // lies in n19.h.
    for (int i = 1; i < 25; ++i)
        folder.write("src/n" + std::to_string(i) + ".h", "#include \"n" + std::to_string(i + 1) + ".h\"\n");
    const CompileReply reply = compile("#include \"n1.h\"\n");
    EXPECT_EQ(reply.status, 12);
    EXPECT_EQ(reply.firstErrorFile, folder.file("src/n19.h"));
}

TEST_F(SourceReader, MoreThan200FilesAreTheCompilerLimit) {
    std::string text = "#device PIC18F452\n";
    for (int i = 1; i <= 201; ++i) {
        folder.write("src/f" + std::to_string(i) + ".h", "// " + std::to_string(i) + "\n");
        text += "#include \"f" + std::to_string(i) + ".h\"\n";
    }
    const CompileReply reply = compile(text);
    EXPECT_EQ(reply.status, 99);
    EXPECT_EQ(reply.line, 202);
    EXPECT_EQ(reply.firstErrorText, "Internal compiler limit reached");
}

TEST_F(SourceReader, AFileIncludedTwiceKeepsItsNumber) {
    folder.write("src/a.h", "// a\n");
    folder.write("src/b.h", "// b\n");
    // The last #include spells the path of a.h differently; numbering by spelling would produce an
    // :I3.
    compile("#device PIC18F452\n#include \"a.h\"\n#include \"b.h\"\n#include \"../src/a.h\"\n", 1 << 3);
    const std::string intermediate = readFile(folder.file("src/prog.$$$"));
    EXPECT_NE(intermediate.find(":I1"), std::string::npos);
    EXPECT_NE(intermediate.find(":I2"), std::string::npos);
    EXPECT_EQ(intermediate.find(":I3"), std::string::npos);
}

TEST_F(SourceReader, EveryFormOfLineEndCountsOneLineAndColumnsAlike) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        const CompileReply reply = compile("#device PIC18F452" + e + e + " #wrong" + e);
        EXPECT_EQ(reply.status, 4);
        EXPECT_EQ(reply.line, 3);
        EXPECT_EQ(reply.column, 1);
        EXPECT_EQ(reply.lastColumn, 2);
    }
}

TEST_F(SourceReader, IntermediateFileHoldsEachLineWithItsRecord) {
    folder.write("src/h.h", "// h\n");
    compile("#device PIC18F452\r\n#include \"h.h\"\n// end\n", 1 << 3);
    const std::vector<std::string> lines = readLines(folder.file("src/prog.$$$"));
    // The fixed indexes below need these lines to exist, so a shorter file stops the test here.
    ASSERT_GE(lines.size(), 4u);
    // The CR of a CR LF is kept as a blank; an #include line's record has no separator; the
    // included file's first line carries the marker of its number and, at its end, "E". The first
    // line also names the variable the compile declares before reading ("_RETURN_", id 17).
    EXPECT_EQ(lines[0], " #device PIC18F452  A    1 :V17");
    EXPECT_EQ(lines[1], "#include \"h.h\"A    2 :");
    EXPECT_EQ(lines[2], " // h B    1 :I1E");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "// end A    3 :E"), lines.end());
    EXPECT_EQ(lines.back().back(), '\x1a');
}

TEST_F(SourceReader, TrigraphsReadAsTheirCharacter) {
    folder.write("src/a/b.h", kGood);
    folder.write("src/c?\?x.h", kGood);
    EXPECT_EQ(compile(std::string("?\?=device PIC18F452\n") + kEmptyMain).status, 147);
    EXPECT_EQ(compile("#include \"a?\?/b.h\"\n").status, 147);
    EXPECT_EQ(compile("#include \"c?\?x.h\"\n").status, 147);
}

TEST_F(SourceReader, LinesReadCountEveryFile) {
    std::string header, main = "#device PIC18F452\n#include \"h.h\"";
    for (int i = 0; i < 48; ++i) header += "// header line\n";
    header += kEmptyMain;
    // The source has 2 + 98 = 100 lines, leaving 50 of the 150 to the header. Neither text ends in
    // a line end, so an unterminated last line must count too.
    for (int i = 0; i < 98; ++i) main += "\n// main line";
    folder.write("src/h.h", header + "// last header line");
    EXPECT_EQ(compile(main).status, 147);
    EXPECT_EQ(library.lines(), 150);
}

}  // namespace
}  // namespace zul::compiler::test
