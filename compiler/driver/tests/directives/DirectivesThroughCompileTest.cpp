// Directives through COMPILE with the staged devices.dat: #device and __DEVICE__ in each library,
// GETENV's per-build answers, #error as the first error, command-line defines, #ignore_warnings on
// the debugger warning, #export(COFF) and the #cdebug log.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace zul::compiler::test {
namespace {

class DirectivesThroughCompile : public ::testing::Test {
protected:
    CompileReply compile(const std::string& library, const std::string& text, uint32_t errorFormat = 2,
                         uint32_t outputFlags = 0, const std::string& defines = {}) {
        CompileRequest request;
        request.source = folder.write("prog.c", text);
        request.errorFormat = errorFormat;
        request.outputFlags = outputFlags;
        request.defines = defines;
        return CompilerLibrary(library).compile(request);
    }
    std::vector<std::string> errorFile() { return readLines(folder.file("prog.err")); }

    TempFolder folder;
};

// Each build selects a part of its own family from the real devices.dat, sets __DEVICE__ and answers
// GETENV with its own per-build values; an #error in a false section never fires.
TEST_F(DirectivesThroughCompile, DeviceAndGetenvInEachBuild) {
    struct Case {
        const char* library;
        const char* part;
        const char* check;
    };
    const Case cases[] = {
        {"qoi", "PIC18F452",
         "__DEVICE__ != 452 || GETENV(\"BITS_PER_INSTRUCTION\") != 16 || GETENV(\"PROGRAM_MEMORY\") != 32768"},
        {"qoe", "PIC16F877A",
         "__DEVICE__ != 877 || GETENV(\"BITS_PER_INSTRUCTION\") != 14 || GETENV(\"PROGRAM_MEMORY\") != 8192"},
        {"qoa", "PIC12F509",
         "__DEVICE__ != 509 || GETENV(\"BITS_PER_INSTRUCTION\") != 12 || GETENV(\"BYTES_PER_ADDRESS\") != 2"},
        // Flash blocks in bytes: the 10F320's and 16F720's rows of 16 and 32 words (written through
        // latches, erased apart), the 12F617's 4-word blocks; none on the 16F722, which only reads.
        {"qoe", "PIC10F320", "GETENV(\"FLASH_WRITE_SIZE\") != 32 || GETENV(\"FLASH_ERASE_SIZE\") != 32"},
        {"qoe", "PIC16F720", "GETENV(\"FLASH_WRITE_SIZE\") != 64 || GETENV(\"FLASH_ERASE_SIZE\") != 64"},
        {"qoe", "PIC12F617", "GETENV(\"FLASH_WRITE_SIZE\") != 8 || GETENV(\"FLASH_ERASE_SIZE\") != 8"},
        {"qoe", "PIC16F722", "GETENV(\"FLASH_WRITE_SIZE\") != 0 || GETENV(\"FLASH_ERASE_SIZE\") != 0"},
    };
    for (const Case& c : cases) {
        const CompileReply reply =
            compile(c.library, std::string("#device ") + c.part + "\n#if " + c.check +
                                   "\n#error the part or its facts are wrong\n#endif\n" + kEmptyMain);
        EXPECT_EQ(reply.status, 147) << c.library << ": " << reply.firstErrorText;
    }
}

// The pointer sizes each build knows: the 12-bit build has 5-bit and 8-bit pointers and no 16-bit ones.
TEST_F(DirectivesThroughCompile, PointerSizesOfEachBuild) {
    struct Case {
        const char* library;
        const char* device;
        bool accepted;
    };
    const Case cases[] = {
        {"qoa", "PIC12F509 *=5", true},  {"qoa", "PIC12F509 *=8", true},   {"qoa", "PIC12F509 *=16", false},
        {"qoe", "PIC16F877A *=8", true}, {"qoe", "PIC16F877A *=16", true}, {"qoe", "PIC16F877A *=5", false},
        {"qoi", "PIC18F452 *=8", true},  {"qoi", "PIC18F452 *=5", false},
    };
    for (const Case& c : cases) {
        const CompileReply reply = compile(c.library, std::string("#device ") + c.device + "\n" + kEmptyMain);
        EXPECT_EQ(reply.status, c.accepted ? 147 : 91) << c.library << " " << c.device << ": " << reply.firstErrorText;
        if (!c.accepted) {
            EXPECT_EQ(reply.line, 1) << c.library << " " << c.device;
        }
    }
}

TEST_F(DirectivesThroughCompile, UnknownPartNamesThePart) {
    const CompileReply reply = compile("qoi", "#device PIC18F999\n");
    EXPECT_EQ(reply.status, 19);
    EXPECT_EQ(reply.firstErrorText, "Unknown device type  \"PIC18F999\"");
    EXPECT_EQ(reply.line, 1);
}

TEST_F(DirectivesThroughCompile, ErrorDirectiveIsTheFirstError) {
    const CompileReply reply = compile("qoi", "#device PIC18F452\n#define WHAT world\n#error hello WHAT\n");
    EXPECT_EQ(reply.status, 105);
    EXPECT_EQ(reply.firstErrorText, "hello world");
    EXPECT_EQ(reply.line, 3);
    ASSERT_FALSE(errorFile().empty());
    EXPECT_EQ(errorFile()[0].rfind("*** Error 119 \"" + folder.file("prog.c") + "\" Line 3(", 0), 0u) << errorFile()[0];
}

TEST_F(DirectivesThroughCompile, CommandLineDefines) {
    const std::string source =
        "#device PIC18F452\n#if A != 1\n#error A is wrong\n#endif\n#ifndef B\n#error B is missing\n#endif\n" +
        std::string(kEmptyMain);
    EXPECT_EQ(compile("qoi", source, 2, 0, "A=1\tB=\"x\"").status, 147);
    EXPECT_EQ(compile("qoi", source, 2, 0, "A=2\tB=x").firstErrorText, "2 is wrong");
    EXPECT_EQ(compile("qoi", source, 2, 0, "A=1").firstErrorText, "B is missing");
}

// The debugger option that COMPILE adds for a part without debugger support gives warning 223,
// unless #ignore_warnings names it or says ALL.
TEST_F(DirectivesThroughCompile, IgnoreWarningsOnTheDebuggerWarning) {
    const uint32_t forDebugger = 1 << 6;
    const uint32_t showWarnings = 0x4002;
    struct Case {
        const char* ignore;
        bool warned;
    };
    const Case cases[] = {{"", true},
                          {"#ignore_warnings 223\n", false},
                          {"#ignore_warnings ALL\n", false},
                          {"#ignore_warnings 202, 203\n", true},
                          {"#ignore_warnings ALL\n#ignore_warnings NONE\n", true}};
    for (const Case& c : cases) {
        const CompileReply reply =
            compile("qoi", std::string(c.ignore) + "#device PIC18F4550\n" + kEmptyMain, showWarnings, forDebugger);
        EXPECT_EQ(reply.status, 147) << c.ignore;
        const std::vector<std::string> lines = errorFile();
        const bool warned = !lines.empty() && lines[0].find(">>> Warning 223 ") == 0 &&
                            lines[0].find("Selected part does not have ICD debug capability") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.ignore << (lines.empty() ? "" : lines[0]);
    }
}

TEST_F(DirectivesThroughCompile, ExportCoffIsALinkModeWithoutOutput) {
    const CompileReply reply = compile("qoi", "#device PIC18F452\n#export(COFF)\n");
    EXPECT_EQ(reply.status, 122);
    EXPECT_EQ(reply.firstErrorText, "This linker function is not available in this compiler version");
    EXPECT_FALSE(std::filesystem::exists(folder.file("prog.pjt")));
}

// #cdebug0 creates the compiler-debug log beside the source; #cdebug1 writes every token after it.
TEST_F(DirectivesThroughCompile, CdebugLogsTheTokensBesideTheSource) {
    const CompileReply reply = compile("qoi", "#device PIC18F452\n#cdebug0\n#cdebug1\nx = 0x100; \"ab\" while\n");
    // The tokens are logged whatever the parse makes of them; the program has no main.
    EXPECT_EQ(reply.status, 59) << reply.firstErrorText;
    std::vector<std::string> lines = readLines(folder.file("c.log"));
    // x's user-name number follows the names the part's built-ins took.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Id   [0-9]+"))) << lines[0];
    lines[0] = "Id   n";
    EXPECT_EQ(lines, (std::vector<std::string>{"Id   n", "=   0", "Number:   256", ";   0",
                                               "String:   0    String: L2    97  98", "WHILE   0"}));
}

}  // namespace
}  // namespace zul::compiler::test
