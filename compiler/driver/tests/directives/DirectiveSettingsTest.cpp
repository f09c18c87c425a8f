// The directive dispatcher and the compile-control directives: #opt, #zero_ram, #list and #nolist,
// #error, #ignore_warnings, #type, #case, the interrupt directives and #priority, #cdebug, the token
// directives, and what becomes of a line the dispatcher does not know.
#include "ScanExpectations.h"

#include "Directives.h"
#include "InterruptSources.h"
#include "Scanner.h"
#include "Token.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

// A token directive comes out as code:value, and several may share a line because the rest of the
// line is scanned on. The value after 93 is the interrupt source (3 for timer1, 13 for rda) or a
// special one, 255 for global and 254 for default; the word fast after #int_rda is read as its
// option and leaves no token. The value after 90 is the #cdebug level: none gives 0, and 9 comes
// out as 8.
TEST(DirectiveSettings, DispatcherAndTokenDirectives) {
    ScanHarness harness;
    ExpectScans(harness,
                {
                    {"#\na", {}, "a"},
                    {"  #  \t \na", {}, "a"},
                    {"#wrong a b\nc", {"Invalid Pre-Processor directive"}, "c"},
                    {"#line 10 \"x.c\"\nc", {}, "c"},
                    {"#rom #org #bit #byte #locate #reserve #fill_rom #bank1 #inline #separate",
                     {},
                     "101:0 104:0 98:0 99:0 100:0 103:0 102:0 3:0 91:0 92:0"},
                    {"#int_global\n#int_default\n#cdebug9\n#cdebug2\n#CDEBUG", {}, "93:255 93:254 90:8 90:2 90:0"},
                    {"#pragma rom", {}, "101:0"},
                    {"#device PIC18F452\n#int_timer1\n#int_rda fast", {}, "93:3 93:13"},
                    {"#asm\n#endasm", {}, "95:0 96:0"},
                });
}

TEST(DirectiveSettings, OptZeroRamAndTypeSettings) {
    ScanHarness harness;
    // The macro is expanded before #opt reads its number, so LEVEL arrives as 9.
    harness.scan("#define LEVEL 9\n#opt LEVEL\n#zero_ram\n");
    EXPECT_EQ(harness.parse().directives().optimizationLevel(), 9);
    EXPECT_TRUE(harness.parse().directives().ZeroRamRequested());
    EXPECT_TRUE(harness.errors().empty());

    // Blanks and commas both separate the items, and blanks around a comma do no harm.
    harness.scan("#type short=8 int=16 , long=32\n#type &!=*INT\n");
    EXPECT_FALSE(harness.parse().directives().addressOfGivesBytePointer());
    // The length 5 must be given: the code starts with a zero byte, and a string built from the
    // bare literal would end there and be empty.
    EXPECT_EQ(harness.parse().directives().GetTypeSettingsCode(), std::string("\0\x10\x0D\x0E\x0F", 5));

    harness.scan("#case\n");
    // The scan starts afresh, so the last three bytes are no longer those of the #type line above.
    // The first byte is 1 with #case and 0 without it.
    EXPECT_EQ(harness.parse().directives().GetTypeSettingsCode(), std::string("\x01\x10\x0B\x09\x0A", 5));

    // The number 99999999999 does not fit in 32 bits and is refused like a word or a missing
    // level.
    ExpectScans(harness, {
                             {"#opt x", {"Invalid Pre-Processor directive"}, ""},
                             {"#opt 99999999999", {"Invalid Pre-Processor directive"}, ""},
                             {"#opt", {"Invalid Pre-Processor directive"}, ""},
                             {"#type int=7", {"Expression must evaluate to a constant"}, ""},
                             {"#type char=8", {"Unknown type"}, ""},
                             {"#type int", {"Expecting an ="}, ""},
                             // The items before an error take effect, the ones after it do not.
                             {"#type int=16, long, short=8\nint short", {"Expecting an ="}, "10:0 11:0"},
                         });
}

// After #case, GETENV and the names known before the source are written in lower case.
TEST(DirectiveSettings, CaseMakesGetenvLowerCase) {
    ScanHarness harness;
    // Only the lower-case spelling is answered here; GETENV in capitals passes through as an
    // ordinary name.
    EXPECT_EQ(TokenText(harness.scan("#case\ngetenv(\"TIMER0\") GETENV\n")), "1 GETENV");
    // Before #case both spellings find the command-line define A and give 1. After it A still
    // gives 1, while a is a name of its own.
    EXPECT_EQ(TokenText(harness.scan("A a\n#case\nA a\n", "A=1")), "1 1 1 a");
}

TEST(DirectiveSettings, ListAndNolistMarkTheLineRecords) {
    ScanHarness harness;
    // This scan only shows that both directives are accepted without an error.
    harness.scan("a\n#nolist\nb\n#list\nc\n");
    EXPECT_TRUE(harness.errors().empty());
    // The harness deletes the intermediate file; the markers and list flags are checked through the
    // library, where the file can be kept.
    CompilerLibrary library("qoi");
    TempFolder folder;
    CompileRequest request;
    request.source =
        folder.write("list.c", std::string("#device PIC18F452\n#nolist\n#define X 1\n#list\n") + kEmptyMain);
    request.outputFlags = 1 << 3;  // keep the intermediate file
    // The records are read from what this compile leaves behind, so a failed compile ends the test
    // here.
    ASSERT_EQ(library.compile(request).status, 147);
    const std::vector<std::string> lines = readLines(folder.file("list.$$$"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "#nolist A    2N:X0");
    EXPECT_EQ(lines[2], "#define X 1 A    3N:");
    // Only the start of this record is compared; whatever follows the X1 marker is left open.
    EXPECT_EQ(lines[3].rfind("#list A    4 :X1", 0), 0u) << lines[3];
}

// Macros in the message are expanded and a trailing comment is dropped, so WHO becomes world and
// "not this" disappears. Scanning goes on with the next line, and a bare #error still counts as an
// error, with an empty text.
TEST(DirectiveSettings, ErrorDirectiveIsItsOwnMessage) {
    ScanHarness harness;
    ExpectScans(harness, {
                             {"#define WHO world\n#error hello WHO // not this\nx", {"hello world"}, "x"},
                             {"#error", {""}, ""},
                         });
}

// Both ends of the range are tried from outside, 199 and 300. A valid number earlier in the list,
// such as 202, does not save the line, and the words NONE and ALL are taken in either case.
TEST(DirectiveSettings, IgnoreWarningsListsAndErrors) {
    ScanHarness harness;
    ExpectScans(harness,
                {
                    {"#ignore_warnings 202, 203", {}, ""},
                    {"#ignore_warnings 199", {"Constant out of the valid range  199 is not 200..299"}, ""},
                    {"#ignore_warnings 202, 300", {"Constant out of the valid range  300 is not 200..299"}, ""},
                    {"#ignore_warnings abc", {"Expression must evaluate to a constant"}, ""},
                    {"#ignore_warnings none", {}, ""},
                    {"#ignore_warnings ALL", {}, ""},
                });
}

// A part with TIMER1 (position 3), EXT (6) and RB (10) of the PIC18 list.
std::string interruptInstall(const TempFolder& folder) {
    TestPart part{"PIC18F452", 3, 452, 0x452F};
    // Bit n of the mask stands for the source at position n, the same number the #int_ token
    // carries as its value. Bits 3, 6 and 10 make 0x448; the 64-bit ones leave room for positions
    // above 31.
    part.interruptSources = (uint64_t{1} << 3) | (uint64_t{1} << 6) | (uint64_t{1} << 10);
    return writeInstallFolder(folder.file("install"), {part});
}

// In the second source each line fails for its own reason: the part has no EXT1 and no TIMER2,
// slow is not an option, and RB0 is not the name RB. In the third no part is selected, so even
// timer1 is unknown.
TEST(DirectiveSettings, InterruptDirectivesNameTheSourcesThePartHas) {
    TempFolder folder;
    ScanHarness harness(interruptInstall(folder));
    ExpectScans(harness, {
                             {"#device PIC18F452\n#int_timer1 FAST\n#int_rb\n#int_ext noclear", {}, "93:3 93:10 93:6"},
                             {"#device PIC18F452\n#int_ext1\n#int_timer2\n#int_timer1 slow\n#int_rb0",
                              {"Invalid Pre-Processor directive", "Invalid Pre-Processor directive",
                               "Invalid Pre-Processor directive", "Invalid Pre-Processor directive"},
                              ""},
                             {"#int_timer1", {"Invalid Pre-Processor directive"}, ""},
                         });
    // The last case above selected no part, so a full source is scanned again before the options
    // are read by source number.
    harness.scan("#device PIC18F452\n#int_timer1 FAST\n#int_rb NOCLEAR\n#int_ext\n");
    InterruptSources& interrupts = harness.session().interrupts();
    EXPECT_EQ(interrupts.InterruptOptions(3), interrupt_option::Fast);
    EXPECT_EQ(interrupts.InterruptOptions(10), interrupt_option::NoClear);
    // EXT was named without an option, which leaves 0.
    EXPECT_EQ(interrupts.InterruptOptions(6), 0);
}

// The named sources take the first places in the order written, rb (10) and then timer1 (3). The
// others follow by number with the moved ones left out: 1, 2, 4. Sources the part lacks keep their
// place in this order, as 1 and 2 show, though naming one in #priority is an error.
TEST(DirectiveSettings, PriorityMovesTheNamedSourcesToTheFront) {
    TempFolder folder;
    ScanHarness harness(interruptInstall(folder));
    harness.scan("#device PIC18F452\n#priority rb, timer1\n");
    EXPECT_TRUE(harness.errors().empty());
    const InterruptSources& interrupts = harness.session().interrupts();
    EXPECT_EQ(interrupts.InterruptAtPriority(1), 10);
    EXPECT_EQ(interrupts.InterruptAtPriority(2), 3);
    EXPECT_EQ(interrupts.InterruptAtPriority(3), 1);
    EXPECT_EQ(interrupts.InterruptAtPriority(4), 2);
    EXPECT_EQ(interrupts.InterruptAtPriority(5), 4);
    // A source named twice, one the part lacks and an empty list are refused; a comma left at the
    // end is accepted.
    ExpectScans(harness, {
                             {"#device PIC18F452\n#priority timer1,timer1", {"Invalid Pre-Processor directive"}, ""},
                             {"#device PIC18F452\n#priority timer2", {"Invalid Pre-Processor directive"}, ""},
                             {"#device PIC18F452\n#priority", {"Invalid Pre-Processor directive"}, ""},
                             {"#device PIC18F452\n#priority ext,", {}, ""},
                         });
}

}  // namespace
}  // namespace zul::compiler::test
