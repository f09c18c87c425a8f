// The linking directives: #export and #build fill the build-control record; #import checks its
// options and its file.
#include "ScanExpectations.h"

#include "BuildControl.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

TEST(LinkingDirectives, ExportChoosesTheModeFileAndSymbols) {
    ScanHarness harness;
    // The quotes keep the comma and the blank inside the file name; the comma after them is what
    // ends the item.
    harness.scan("#export(FILE=\"lib, 1.hex\", HEX)\n");
    EXPECT_TRUE(harness.errors().empty());
    EXPECT_EQ(harness.parse().program().buildControl().exportMode, 0);
    EXPECT_EQ(harness.parse().program().buildControl().file, "lib, 1.hex");

    harness.scan("#export(COFF)\n");
    EXPECT_EQ(harness.parse().program().buildControl().exportMode, 2);

    // Names are joined with + and may be quoted or bare. With neither HEX nor COFF given the mode
    // is 1, and a blank before the parenthesis is allowed.
    harness.scan("#export (ONLY=first+\"second\"+third)\n");
    const BUILD_CONTROL_RECORD& only = harness.parse().program().buildControl();
    EXPECT_EQ(only.exportMode, 1);
    EXPECT_EQ(only.symbolListMode, 0);
    EXPECT_EQ(only.symbolList, (std::vector<std::string>{"first", "second", "third"}));

    // EXCEPT fills the same list as ONLY; symbolListMode tells them apart, 1 for EXCEPT and 0 for
    // ONLY.
    harness.scan("#export(EXCEPT=helper)\n");
    EXPECT_EQ(harness.parse().program().buildControl().symbolListMode, 1);
}

TEST(LinkingDirectives, BuildStoresWordAddressesInThePic18Build) {
    struct Case {
        const char* items;
        // Expected values in words; the end address is the last word included.
        uint32_t reset, interrupt, start, end;
    };
    // Source addresses are in bytes and are halved: 0x208 becomes 0x104, and 0x200+4 is summed
    // first, 0x204, then halved to 0x102. An odd address rounds down, so 3 gives 1 and 0x1FFF
    // gives 0xFFF. NONE is stored as all ones. What a line leaves out keeps its default: reset 0,
    // interrupt word 4 (byte 8), memory from 0 to 0x0FFFFFFF.
    const Case cases[] = {
        {"RESET=0x200, INTERRUPT=0x208", 0x100, 0x104, 0, 0x0FFFFFFF},
        {"UPPER=2", 0, 4, 0x10000, 0x1FFFF},
        {"MEMORY=0x1000:0x1FFF", 0, 4, 0x800, 0xFFF},
        {"memory=4096 8191", 0, 4, 0x800, 0xFFF},
        {"RESET=0x200+4, INTERRUPT=0x210-8", 0x102, 0x104, 0, 0x0FFFFFFF},
        {"RESET=NONE", 0xFFFFFFFF, 4, 0, 0x0FFFFFFF},
        {"RESET=3", 1, 4, 0, 0x0FFFFFFF},
    };
    for (const Case& c : cases) {
        // With a harness for each case, the fields its items do not name show the defaults and
        // nothing from the case before.
        ScanHarness harness;
        harness.scan(std::string("#build(") + c.items + ")\n");
        const BUILD_CONTROL_RECORD& build = harness.parse().program().buildControl();
        EXPECT_TRUE(harness.errors().empty()) << c.items;
        EXPECT_EQ(build.buildGiven, 1) << c.items;
        EXPECT_EQ(build.resetAddress, c.reset) << c.items;
        EXPECT_EQ(build.interruptAddress, c.interrupt) << c.items;
        EXPECT_EQ(build.memoryStart, c.start) << c.items;
        EXPECT_EQ(build.memoryEnd, c.end) << c.items;
    }
}

TEST(LinkingDirectives, Errors) {
    ScanHarness harness;
    // One file has contents that are no COFF object and the other has none at all. The empty one
    // is reported like a missing file, while obj.o gets as far as being read.
    harness.folder().write("obj.o", "not empty");
    harness.folder().write("empty.o", "");
    // FILE in #export and #build exclude each other in either order. The closing parenthesis is
    // checked before the opening one: with both missing the message asks for the close paren, and
    // only with the close present does it ask for the open one. An import that cannot open its
    // file gives two messages, the second naming the file.
    ExpectScans(harness,
                {
                    {"#export(FILE=x.hex)\n#build(RESET=0x200)", {"Linker option not compatible with prior options"}},
                    {"#build(RESET=0x200)\n#export(FILE=x.hex)", {"Linker option not compatible with prior options"}},
                    {"#export(ONLY=a, EXCEPT=b)", {"Linker option not compatible with prior options"}},
                    {"#export(RELOCATABLE)", {"Unknown linker keyword"}},
                    {"#export(FILE=x.hex", {"Expecting a close paren"}},
                    {"#export FILE=x.hex", {"Expecting a close paren"}},
                    {"#export FILE=x.hex)", {"Expecting a ("}},
                    {"#export()", {"Expecting a ("}},
                    {"#build(RESET=0x2G0)", {"A numeric expression must appear here   0x2G0"}},
                    {"#build(RESET=)", {"A numeric expression must appear here"}},
                    {"#build(MEMORY=0x100)", {"A numeric expression must appear here"}},
                    {"#build(STACK=5)", {"Unknown linker keyword"}},
                    {"#build(RESET=0x200", {"Expecting a close paren"}},
                    {"#build(RESET=0x200) x", {"Extra characters on preprocessor command line"}},
                    {"#import(FILE=obj.o, ONLY=a, EXCEPT=b)", {"Linker option not compatible with prior options"}},
                    {"#import(FILE=obj.o, DUPLICATES=SOMETIMES)", {"Unknown linker keyword"}},
                    {"#import(FILE=obj.o, FAST)", {"Unknown linker keyword"}},
                    {"#import(FILE=obj.o, COFF", {"Expecting a close paren"}},
                    {"#import(FILE=\"missing.o\", COFF)", {"File can not be opened", "     File: missing.o"}},
                    {"#import(FILE=empty.o, COFF)", {"File can not be opened", "     File: empty.o"}},
                    // With COFF the object is read (the ONLY list and DUPLICATES mode are accepted): this one is no
                    // COFF file.
                    {"#import(FILE=\"obj.o\", COFF, DUPLICATES=RENAME, ONLY=f+g)",
                     {"Linker Error: COFF file 'obj.o' is corrupt; recompile module."}},
                    {"#import(FILE=obj.o)", {"This linker function is not available in this compiler version"}},
                });
    // The record keeps what was set before an error.
    harness.scan("#build(RESET=0x200, BOGUS=1, INTERRUPT=0x300)\n");
    // RESET stands before the unknown BOGUS, so it was stored, as 0x200 / 2.
    EXPECT_EQ(harness.parse().program().buildControl().resetAddress, 0x100u);
    // INTERRUPT stands after BOGUS and is not taken: the address stays at the default 4 and does
    // not become 0x180.
    EXPECT_EQ(harness.parse().program().buildControl().interruptAddress, 4u);
}

}  // namespace
}  // namespace zul::compiler::test
