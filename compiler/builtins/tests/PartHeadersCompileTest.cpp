// Every PIC18 and 14-bit part header the build writes compiles, and its interrupt constants work in
// the built-ins: a program that includes it enables, disables and clears each of the part's
// interrupt sources and sets the external edges.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

// The headers of one compiler's parts (those with interrupt constants: PIC18 or 14-bit).
void compileHeadersWithInterruptConstants(const std::string& compiler, bool pic18)
{
    static const std::regex interruptConstant(R"(^#define (INT_\w+) )");
    CompilerLibrary library(compiler);
    int headers = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZUL_STAGE_DIR) / "devices")) {
        const std::string text = readFile(entry.path().string());
        // GLOBAL names INTCON: 0xFF2 on PIC18 parts, 0x0B on the 14-bit ones.
        if (text.find(pic18 ? "#define GLOBAL  0xF2C0" : "#define GLOBAL  0x0BC0") == std::string::npos)
            continue;
        ++headers;
        std::string body = "   ext_int_edge(0, L_TO_H);\n   ext_int_edge(0, H_TO_L);\n";
        for (const std::string& line : readLines(entry.path().string())) {
            std::smatch m;
            if (std::regex_search(line, m, interruptConstant))
                body += "   enable_interrupts(" + m[1].str() + ");\n   disable_interrupts(" + m[1].str() +
                        ");\n   clear_interrupt(" + m[1].str() + ");\n";
        }
        TempFolder folder;
        CompileRequest request;
        request.source = folder.write("prog.c", "#include <" + entry.path().filename().string() +
                                                    ">\nvoid main()\n{\n   enable_interrupts(GLOBAL);\n" + body +
                                                    "   disable_interrupts(GLOBAL);\n}\n");
        request.includeDirectories = (fs::path(ZUL_STAGE_DIR) / "devices").string();
        const CompileReply reply = library.compile(request);
        EXPECT_EQ(reply.status, 147) << entry.path().filename() << ": " << reply.firstErrorText;
    }
    EXPECT_GT(headers, 100);
}

TEST(PartHeaders, EveryPic18HeaderCompilesWithItsInterruptConstants) { compileHeadersWithInterruptConstants("qoi", true); }

TEST(PartHeaders, Every14BitHeaderCompilesWithItsInterruptConstants) { compileHeadersWithInterruptConstants("qoe", false); }

}  // namespace
}  // namespace zul::compiler::test
