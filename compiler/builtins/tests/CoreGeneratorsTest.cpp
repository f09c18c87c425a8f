// The rows of the shared built-in table whose generator each core's built-in set gives reach the
// PIC18 generators on a PIC18 part, read back from gpdasm: RESET_CPU is the RESET instruction (gpsim
// stops at a RESET, so it is not run), and the copies walk FSR0, FSR1 and the table pointer. A row the
// set did not give would compile to internal error 36 instead.
#include "CompileRunner.h"
#include "Gputils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

// gpdasm's text of each instruction of main's body on the 18F452, in address order.
std::vector<std::string> compilePic18Body(const std::string& body) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device PIC18F452\nchar s[8], t[8];\nvoid main()\n{\n" + body +
                                                "\n   while (1) ;\n}\n");
    request.includeDirectories = (std::filesystem::path(ZUL_STAGE_DIR) / "devices").string();
    request.hexKind = 0;
    const CompileReply reply = CompilerLibrary("qoi").compile(request);
    EXPECT_EQ(reply.status, 147) << reply.firstErrorText;
    std::vector<std::string> words;
    for (const zul::testing::DisassembledWord& word :
         zul::testing::disassembleWithGpdasm(folder.file("prog.hex"), "p18f452"))
        if (!word.text.empty()) words.push_back(word.text);
    return words;
}

bool holdsInstruction(const std::vector<std::string>& words, const std::string& text) {
    for (const std::string& word : words)
        if (word.rfind(text, 0) == 0) return true;
    return false;
}

TEST(CoreGenerators, Pic18RowsReachThePic18Generators) {
    struct Case {
        const char* body;
        std::vector<const char*> instructions;  // each the start of gpdasm's text of one instruction
    };
    const Case cases[] = {
        {"   reset_cpu();", {"reset"}},
        // INTCON kept; the table's routine reads the start element, the table pointer steps back onto it
        {"   strcpy(s, \"ABCDEFGHIJ\");", {"movff 0xff2", "tblrd*-", "tblrd*+"}},
        {"   memcpy(s, t, 7);", {"movff 0xfe6, 0xfee"}},  // POSTINC1 to POSTINC0
        {"   memset(s, 0x55, 7);", {"movlw 0x55", "movwf 0xee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::vector<std::string> words = compilePic18Body(c.body);
        for (const char* instruction : c.instructions) EXPECT_TRUE(holdsInstruction(words, instruction)) << instruction;
    }
}

}  // namespace
}  // namespace zul::compiler::test
