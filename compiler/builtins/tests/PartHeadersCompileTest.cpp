// Every PIC18 part header the build writes compiles, and its interrupt constants work in the
// built-ins: a program that includes it enables, disables and clears each of the part's interrupt
// sources and sets the external edges.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace zul::compiler::test {
namespace {

namespace fs = std::filesystem;

TEST(PartHeaders, EveryPic18HeaderCompilesWithItsInterruptConstants)
{
    static const std::regex interruptConstant(R"(^#define (INT_\w+) )");
    CompilerLibrary library("qoi");
    int headers = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZUL_STAGE_DIR) / "devices")) {
        const std::string text = readFile(entry.path().string());
        if (text.find("#device PIC18") == std::string::npos)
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

}  // namespace
}  // namespace zul::compiler::test
