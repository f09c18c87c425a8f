// The word cores' whole-procedure rewrites as the listing shows them, through the staged qoe (14-bit)
// and qoa (12-bit) libraries: a local's last value copied into another byte, kept in that byte from
// level 7 on, a sum worked out again into slots that still hold it, and a compare's 0 or 1 stored in
// its short form where the byte is not volatile. What the rewritten code does is checked in gpsim by
// the opt_word_* programs of the corpus.
#include "CompileRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace zul::compiler::test {
namespace {

// Compiles the program for the part at the level; answers the instructions listed under the marker.
std::string listedUnder(const std::string& part, const std::string& program, uint32_t level,
                        const std::string& marker) {
    TempFolder folder;
    CompileRequest request;
    request.source = folder.write("prog.c", "#device " + part + "\n" + program + "\n");
    request.includeDirectories = (std::filesystem::path(stageDirectory()) / "devices").string();
    request.optimization = level;
    request.listingFormat = 0;
    const bool twelveBit = part.starts_with("PIC16F5") || part.starts_with("PIC12F5");
    const CompileReply reply = CompilerLibrary(twelveBit ? "qoa" : "qoe").compile(request);
    if (reply.status != 147) return "compile failed: " + reply.firstErrorText;
    return listedWordsUnder(folder.file("prog.lst"), marker);
}

struct ListedCase {
    const char* part;
    uint32_t level;
    const char* program;
    const char* marker;
    const char* listed;  // "@" stands for any operand
};

constexpr const char* kCopiedLocal = "unsigned int8 first, r;\n"
                                     "void main() {\n"
                                     "   unsigned int8 x;\n"
                                     "   x = first + 3;\n"
                                     "   r = x; // the copy\n"
                                     "   while (1) ;\n"
                                     "}";

// On the 12-bit core past the RAM every bank shares (below 0x10), which the rewrite leaves alone.
constexpr const char* kCopiedLocalBanked = "unsigned int8 pad[8], first, r;\n"
                                           "void main() {\n"
                                           "   unsigned int8 x;\n"
                                           "   pad[0] = 1;\n"
                                           "   x = first + 3;\n"
                                           "   r = x; // the copy\n"
                                           "   while (1) ;\n"
                                           "}";

// The global read while the local is worked out: the local keeps a byte of its own.
constexpr const char* kTargetRead = "unsigned int8 first, r, seen;\n"
                                    "void main() {\n"
                                    "   unsigned int8 x;\n"
                                    "   x = first + 3;\n"
                                    "   seen = r;\n"
                                    "   r = x; // the copy\n"
                                    "   while (1) ;\n"
                                    "}";

constexpr const char* kRepeatedSum = "unsigned int16 a, b;\n"
                                     "unsigned int8 r;\n"
                                     "void main() {\n"
                                     "   if (a + b > 900) {\n"
                                     "      if (a + b > 998) r = 3; // the second sum\n"
                                     "   }\n"
                                     "   while (1) ;\n"
                                     "}";

// On the 12-bit core with the sum's bytes past the RAM every bank shares (the slots may lie in it).
constexpr const char* kRepeatedSumBanked = "unsigned int8 pad[8];\n"
                                           "unsigned int16 a, b;\n"
                                           "unsigned int8 r;\n"
                                           "void main() {\n"
                                           "   pad[0] = 1;\n"
                                           "   if (a + b > 900) {\n"
                                           "      if (a + b > 998) r = 3; // the second sum\n"
                                           "   }\n"
                                           "   while (1) ;\n"
                                           "}";

// A compare's 0 or 1 stored: a plain byte is cleared and counted up, a volatile one takes the value
// in one store (an interrupt between a CLRF and the INCF would read a 0 never stored).
constexpr const char* kFlagStores = "unsigned int8 a, b, plain;\n"
                                    "volatile unsigned int8 ready;\n"
                                    "void main() {\n"
                                    "   ready = a > b; // the volatile store\n"
                                    "   plain = a > b; // the plain store\n"
                                    "   while (1) ;\n"
                                    "}";

TEST(WordProcedurePasses, CopiesAndSumsGoFromLevelSeven) {
    const ListedCase cases[] = {
        {"PIC16F877A", 6, kCopiedLocal, "// the copy", "MOVF @,W; MOVWF @"},
        {"PIC16F877A", 7, kCopiedLocal, "// the copy", ""},
        {"PIC16F877A", 9, kCopiedLocal, "// the copy", ""},
        {"PIC16F505", 6, kCopiedLocalBanked, "// the copy", "MOVF @,W; MOVWF @"},
        {"PIC16F505", 9, kCopiedLocalBanked, "// the copy", ""},
        {"PIC16F877A", 9, kTargetRead, "// the copy", "MOVF @,W; MOVWF @"},
        {"PIC16F877A", 6, kRepeatedSum, "// the second sum",
         "MOVF @,W; ADDWF @,W; MOVWF @; MOVF @,W; BTFSC 03.0; INCF @,W; ADDWF @,W; MOVWF @; MOVLW E7; "
         "SUBWF @,W; MOVLW 03; BTFSS 03.0; MOVLW 04; SUBWF @,W; BTFSS 03.0; GOTO @; MOVLW 03; MOVWF @"},
        {"PIC16F877A", 9, kRepeatedSum, "// the second sum",
         "MOVLW E7; SUBWF @,W; MOVLW 03; BTFSS 03.0; MOVLW 04; SUBWF @,W; BTFSS 03.0; GOTO @; MOVLW 03; MOVWF @"},
        {"PIC16F505", 9, kRepeatedSumBanked, "// the second sum",
         "MOVLW E7; SUBWF @,W; MOVLW 03; BTFSS 03.0; MOVLW 04; SUBWF @,W; BTFSS 03.0; GOTO @; MOVLW 03; MOVWF @"},
        {"PIC16F877A", 9, kFlagStores, "// the plain store", "MOVF @,W; SUBWF @,W; CLRF @; BTFSS 03.0; INCF @,F"},
        {"PIC16F877A", 9, kFlagStores, "// the volatile store",
         "MOVLW 1F; ANDWF 03,F; CLRF 04; MOVLW 06; BSF 03.5; MOVWF 1F; MOVLW 07; MOVWF 1C; BCF 03.5; "
         "MOVF @,W; SUBWF @,W; MOVLW 00; BTFSS 03.0; MOVLW 01; MOVWF @"},
    };
    for (const ListedCase& c : cases) {
        const std::string listed = listedUnder(c.part, c.program, c.level, c.marker);
        std::string pattern = std::regex_replace(std::string(c.listed), std::regex(R"([.;,()])"), "\\$&");
        pattern = std::regex_replace(pattern, std::regex("@"), "[0-9A-F]+");
        EXPECT_TRUE(std::regex_match(listed, std::regex(pattern)))
            << c.part << " +Y" << c.level << ": " << c.marker << "\n  got:  " << listed << "\n  want: " << c.listed;
    }
}

}  // namespace
}  // namespace zul::compiler::test
