// COFF through the outside tools: gpvo reads the .cof of zulc +DF compiles (PIC18, 14-bit and 12-bit;
// the corpus programs' own are checked by the program corpus, CorpusOutputChecks.h) and agrees with our
// reader field for field, as it does on gpasm objects and gplink .cof files; the code sections hold
// the HEX words; gpasm objects imported with #import(FILE=..., COFF) run right in gpsim; and the
// import's errors. (Each core's relocator is checked against gplink in the core's own tests.)
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "CorpusOutputChecks.h"
#include "GplinkObjects.h"
#include "Gpsim.h"
#include "Gpvc.h"
#include "Gpvo.h"
#include "ToolRun.h"

#include "Coff.h"
#include "CoffExt.h"
#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <regex>
#include <set>

#include <unistd.h>

namespace zul::compiler {
namespace {

namespace fs = std::filesystem;
using coff::TCoff;
using test::assembleAndLink;
using test::assembleObject;
using test::devicesDat;
using test::expectReaderAgreesWithGpvo;
using test::readFile;
using test::TempFolder;

// A main file that includes a header with a function and then has functions of its own: every
// line number of the code names the file its line is in, on both cores, as gpvo reads the table.
// The header's code lies on its lines 11 to 15, the main file's on line 1 and from line 30 on.
TEST(CoffOfAProgram, EachLineNumberNamesTheFileOfItsLine) {
    // The core is chosen by the family option, which has to suit the part named in the #device
    // line.
    for (const auto& [family, part] : {std::pair{"+FH", "PIC18F452"}, std::pair{"+FM", "PIC16F877A"}}) {
        SCOPED_TRACE(family);
        TempFolder folder;
        std::string header, main = std::string("#device ") + part + "\n#include \"part.h\"\nint8 mx;\n";
        for (int line = 1; line <= 10; ++line) header += "// header line " + std::to_string(line) + "\n";
        header += "int8 hx;\nvoid hfunc(void) {\n   hx = hx + 1;\n   hx = hx + 2;\n}\n";
        for (int line = 4; line <= 29; ++line) main += "// main line " + std::to_string(line) + "\n";
        main += "void second(void) {\n   mx = mx + 3;\n   mx = mx + 4;\n}\n"
                "void main() {\n   hfunc();\n   second();\n   mx = 5;\n   while (1) ;\n}\n";
        folder.write("part.h", header);
        const std::string source = folder.write("main.c", main);
        ASSERT_EQ(test::runZulc(source, {"+DF"}, folder.file("zulc.out"), family), 0)
            << readFile(folder.file("zulc.out"));
        const testing::GpvoDump gpvo = testing::readCoffWithGpvo(folder.file("main.cof"));
        std::set<std::string> filesSeen;
        for (const testing::GpvoSection& s : gpvo.sections) {
            // lines and lineFiles run in parallel. The loop below indexes both with i, so a
            // difference in length has to end the test first.
            ASSERT_EQ(s.lineFiles.size(), s.lines.size());
            for (size_t i = 0; i < s.lines.size(); ++i) {
                const unsigned line = s.lines[i].first;
                const std::string expected = line >= 11 && line <= 15 ? folder.file("part.h") : source;
                EXPECT_EQ(s.lineFiles[i], expected) << "line " << line << " at " << s.lines[i].second;
                filesSeen.insert(s.lineFiles[i]);
            }
        }
        // Without this the test would also pass on an empty line table, since the loops above
        // would then check nothing.
        EXPECT_EQ(filesSeen, (std::set<std::string>{source, folder.file("part.h")})) << gpvo.output;
    }
}

// Every program word the listing shows has a line number in the .cof, and the line and file gpvo
// reads for it are those gpvc reads from the .cod of the same program: the code under a prototype
// that follows an included function, the code of a file included at the end of the main file (it
// is listed after the main file's end) and the last lines of main, on each core.
TEST(CoffOfAProgram, EveryListedWordHasTheLineTheCodGives) {
    // Both included files define a function that writes seen, with different addends, and tail.h
    // uses the variable that head.h declares. The order of the two includes in the body therefore
    // matters.
    const std::string head = "unsigned int8 seen;\n#separate\nvoid helper(unsigned int8 h) {\n   seen = h + 1;\n}\n";
    const std::string tail = "#separate\nvoid late(unsigned int8 h) {\n   seen = h + 2;\n}\n";
    const std::string body = "#include \"head.h\"\n#separate\nvoid late(unsigned int8 h);\nvoid main() {\n"
                             "   helper(1);\n   helper(2);\n   late(3);\n   seen = 9;\n}\n#include \"tail.h\"\n";
    for (const auto& [family, part] :
         {std::pair{"+FH", "PIC18F452"}, std::pair{"+FM", "PIC16F877A"}, std::pair{"+FB", "PIC12F509"}}) {
        SCOPED_TRACE(family);
        TempFolder folder;
        folder.write("head.h", head);
        folder.write("tail.h", tail);
        const std::string source = folder.write("prog.c", std::string("#device ") + part + "\n" + body);
        // The same source is compiled twice, first for the .cod and then for the .cof. The .cod is
        // read before the second compile runs, and the listing read further down is the one found
        // after both.
        ASSERT_EQ(test::runZulc(source, {"+DC"}, folder.file("zulc.out"), family), 0)
            << readFile(folder.file("zulc.out"));
        const testing::GpvcDump gpvc = testing::readCodWithGpvc(folder.file("prog.cod"));
        ASSERT_EQ(test::runZulc(source, {"+DF"}, folder.file("zulc.out"), family), 0)
            << readFile(folder.file("zulc.out"));
        const testing::GpvoDump gpvo = testing::readCoffWithGpvo(folder.file("prog.cof"));

        std::map<uint32_t, std::pair<std::string, unsigned>> fromCod, fromCof;  // address -> (file, line)
        // Lines with flag bit 0x02 are left out of the comparison. emplace keeps the first line
        // found at an address, so a later one does not replace it. Files are compared by name
        // without their folder, so the form in which a tool prints the path does not matter.
        for (const testing::GpvcLine& l : gpvc.lines)
            if (!(l.flags & 0x02))
                fromCod.emplace(l.address, std::pair(fs::path(l.file).filename().string(), l.sourceLine));
        for (const testing::GpvoSection& s : gpvo.sections)
            for (size_t i = 0; i < s.lines.size(); ++i) {
                // Unlike the .cod side, a second line number at one address is a failure here,
                // whichever section it comes from.
                const auto [at, added] = fromCof.emplace(
                    s.lines[i].second, std::pair(fs::path(s.lineFiles[i]).filename().string(), s.lines[i].first));
                EXPECT_TRUE(added) << "two line numbers at " << s.lines[i].second;
            }
        // A code line starts with 3 to 5 hex digits, a colon and two spaces. The narrow pattern
        // skips source lines and headings, and the static keeps it from being built again for each
        // core.
        static const std::regex codeLine("^([0-9A-F]{3,5}):  .*$");
        std::set<std::string> files;
        unsigned words = 0;
        for (const std::string& text : test::readLines(folder.file("prog.lst"))) {
            std::smatch m;
            if (!std::regex_match(text, m, codeLine)) continue;
            const auto address = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
            ++words;
            // These two checks have to come before the comparison: operator[] on an address that
            // is not in a map would insert an empty entry, and two empty entries would compare
            // equal.
            ASSERT_TRUE(fromCod.count(address)) << "the .cod has no line at " << address;
            ASSERT_TRUE(fromCof.count(address)) << "the .cof has no line at " << address << " (" << text << ")";
            EXPECT_EQ(fromCof[address], fromCod[address]) << "at " << address << " (" << text << ")";
            files.insert(fromCof[address].first);
        }
        // Guards the loop itself. If the listing's format changed and the pattern matched no line,
        // the checks above would not run at all.
        EXPECT_GT(words, 15u);
        // Code of each of the three files must have been met, so a program whose included
        // functions left no listed code does not pass.
        EXPECT_EQ(files, (std::set<std::string>{"prog.c", "head.h", "tail.h"}));
    }
}

// The symbol table of a program with every kind of type, a bit variable, blocks, a label and
// #defines, read back with our reader.
TEST(CoffOfAProgram, SymbolsOfTypesBitsBlocksAndDefines) {
    TempFolder folder;
    // Each declaration feeds a check below: the defines with and without a value, the named and
    // the unnamed structure, a bit member and a bit variable, an enum with a set value, a
    // two-dimensional array, a variable inside a block and a label.
    const std::string source = folder.write("prog.c", "#device PIC18F452\n"
                                                      "#define NOTHING\n"
                                                      "#define LONGNAME12 5\n"
                                                      "struct point { int8 x; int8 y; };\n"
                                                      "struct { int8 a; int1 flag; } anon;\n"
                                                      "enum colour { RED, GREEN = 5 };\n"
                                                      "int1 ready;\n"
                                                      "int8 table[3][2];\n"
                                                      "struct point where;\n"
                                                      "enum colour c;\n"
                                                      "void work(int8 n) {\n"
                                                      "   if (n) {\n"
                                                      "      int8 inner;\n"
                                                      "      inner = n + 1;\n"
                                                      "      where.x = inner;\n"
                                                      "   }\n"
                                                      "again:\n"
                                                      "   ready = 1;\n"
                                                      "   if (!ready) goto again;\n"
                                                      "}\n"
                                                      "void main() { work(3); table[1][1] = 4; }\n");
    // Taken before the compile and compared with the clock afterwards, so the header's time stamp
    // must lie between the two. A fixed expected value is not possible.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_EQ(test::runZulc(source, {"+DF"}, folder.file("zulc.out")), 0) << readFile(folder.file("zulc.out"));
    // The reader gets the device database here because partName() is asked for. coffSymbolValue()
    // reads names and values and opens the file without one.
    DeviceDatabase database(devicesDat());
    TCoff coff(&database);
    coff.Open(folder.file("prog.cof"));
    EXPECT_GE(coff.fileHeader().f_timdat, before);
    EXPECT_LE(coff.fileHeader().f_timdat, static_cast<uint32_t>(std::time(nullptr)));
    EXPECT_EQ(coff.partName(), "PIC18F452");
    EXPECT_EQ(coff.GetSymbolName(coff.GetSection(0).header.s_name), ".udata");
    // 4096 bytes is the whole PIC18 data space, 16 banks of 256, so the first section spans all of
    // it and not just the variables in use.
    EXPECT_EQ(coff.GetSection(0).header.s_size, 4096u);

    // Maps a name to its position in the symbol table. Auxiliary entries are passed over because
    // they hold no name, but they still count in i. emplace keeps the first symbol when a name
    // occurs twice.
    std::map<std::string, uint32_t> index;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i)
        if (coff.GetSymbol(i).kind == coff::entry_kind::Symbol)
            index.emplace(coff.GetSymbolName(coff.GetSymbol(i).name()), i);
    auto symbol = [&](const std::string& name) -> const coff::CoffSymbolEntry& {
        return coff.GetSymbol(index.at(name));
    };
    // A symbol's auxiliary entry is the one right behind it. Use this for symbols that have one,
    // as otherwise it answers the next symbol instead.
    auto aux = [&](const std::string& name) -> const coff::CoffSymbolEntry& {
        return coff.GetSymbol(index.at(name) + 1);
    };

    EXPECT_EQ(symbol("point").n_sclass(), coff::storage_class::StructTag);
    // Offset 6 of the auxiliary entry holds the structure's size: two int8 members make 2 bytes.
    EXPECT_EQ(aux("point").u16(6), 2u);
    // Offset 12 holds the index of the entry after the whole structure. The end-of-structure
    // symbol comes before that with an auxiliary entry of its own, hence the step back by 2.
    EXPECT_EQ(coff.GetSymbol(aux("point").u32(12) - 2).n_sclass(), coff::storage_class::EndOfStruct);
    EXPECT_EQ(symbol(".1fake").n_sclass(), coff::storage_class::StructTag);  // the unnamed structure
    EXPECT_EQ(symbol("flag").n_sclass(), coff::storage_class::Field);
    EXPECT_EQ(symbol("GREEN").n_value(), 5u);
    EXPECT_EQ(symbol("colour").n_sclass(), coff::storage_class::EnumTag);
    // The low four bits of a type are the base type. The bits above them, in pairs, say what is
    // built on it, such as an array or a function.
    EXPECT_EQ(symbol("c").n_type() & 0xF, 10u);  // T_ENUM
    EXPECT_EQ(symbol("where").n_type(), 8u);     // T_STRUCT
    // A variable of structure type refers to its tag by the tag's index in the symbol table, kept
    // at offset 0 of the auxiliary entry.
    EXPECT_EQ(aux("where").u32(0), index.at("point"));
    // Two pairs of type bits, each 3 for an array, make 0xF0 above the base type 12. The
    // dimensions follow at offsets 8 and 10 in the order of the declaration, 3 and then 2.
    EXPECT_EQ(symbol("table").n_type(), 0xF0 | 12u);  // array of array of uchar
    EXPECT_EQ(aux("table").u16(8), 3u);
    EXPECT_EQ(aux("table").u16(10), 2u);
    EXPECT_EQ(symbol("ready").n_type(), 8u);  // a bit: a .tbit structure
    // The tag's name only has to begin with ".tbit": rfind with position 0 looks at the start of
    // the text and nowhere else.
    EXPECT_EQ(coff.GetSymbolName(coff.GetSymbol(aux("ready").u32(0)).name()).rfind(".tbit", 0), 0u);
    EXPECT_EQ(symbol("again").n_sclass(), coff::storage_class::Label);
    EXPECT_EQ(symbol("inner").n_sclass(), coff::storage_class::Static);
    // The lowest pair of derived bits, masked by 0x30, is 2 for a function, whatever the type it
    // returns.
    EXPECT_EQ(symbol("work").n_type() & 0x30, 0x20u);  // a function
    // A #define's value is an offset into the string table, where its text is stored. A define
    // without text gives a single space, not an empty string.
    EXPECT_EQ(coff.GetStringAt(symbol("NOTHING").n_value()), " ");
    EXPECT_EQ(coff.GetStringAt(symbol("LONGNAME12").n_value()), "5");
    // A name of up to 8 characters is stored in the entry itself. LONGNAME12 has 10, so the first
    // four bytes are 0 and the name is in the string table.
    EXPECT_EQ(symbol("LONGNAME12").u32(0), 0u);  // an 8-character name and more
    // The extension header lies right after the string table, where .zulext says.
    ASSERT_TRUE(coff.HasExtension());
    // The string table's length in bytes. An empty table is its 4-byte size field. Otherwise it
    // ends after the last text and its terminating zero, and the offsets already count the size
    // field.
    const uint32_t strings = coff.StringCount() == 0
                                 ? 4
                                 : coff.StringEntry(coff.StringCount() - 1).offset +
                                       static_cast<uint32_t>(coff.StringEntry(coff.StringCount() - 1).text.size()) + 1;
    // The symbol table has 18 bytes to an entry, auxiliary entries included, and the string table
    // follows it. The sum is thus the first byte after both, computed in 64 bits.
    EXPECT_EQ(coff.Extension()->headerPosition,
              int64_t(coff.fileHeader().f_symptr) + 18 * int64_t(coff.SymbolCount()) + strings);
    EXPECT_EQ(coff.Extension()->listingFile, folder.file("prog") + ".lst");
    EXPECT_FALSE(coff.Extension()->listLines.empty());
    EXPECT_EQ(coff.Extension()->functions.size(), 3u);  // @cinit, work, main
}

// On a 14-bit part the header of the ID locations' section (0x2000) is written after all the others;
// every symbol's section number follows the written order, so gpvo finds each function in the
// section that holds its code, and each section's words are the HEX words at its addresses.
TEST(CoffOfAProgram, IdLocationsHeaderComesLastOnA14BitPart) {
    TempFolder folder;
    // Each construct puts words into a separate place: #id at 0x2000, #rom at 0x2100, and g() by
    // #org at word 0x800, apart from f() and main().
    const std::string source = folder.write("prog.c", "#device PIC16F877A\n"
                                                      "#fuses HS,NOWDT,NOLVP\n"
                                                      "#id 0x1234\n"
                                                      "#rom 0x2100 = {1, 2}\n"
                                                      "int8 a;\n"
                                                      "void f(int8 v) { a = v + 1; }\n"
                                                      "#org 0x800, 0x8FF\n"
                                                      "void g() { f(4); }\n"
                                                      "void main() { f(3); g(); while (1) ; }\n");
    ASSERT_EQ(test::runZulc(source, {"+DF"}, folder.file("zulc.out"), "+FM"), 0) << readFile(folder.file("zulc.out"));
    const std::string path = folder.file("prog.cof");
    // The second argument is 1 for this 14-bit file, whose addresses count words. The PIC18 files
    // in these tests pass 2.
    expectReaderAgreesWithGpvo(path, 1);
    const testing::GpvoDump gpvo = testing::readCoffWithGpvo(path);
    // Also makes back() below valid, which needs at least one section.
    ASSERT_GE(gpvo.sections.size(), 5u) << gpvo.output;
    const testing::GpvoSection& last = gpvo.sections.back();
    EXPECT_EQ(last.paddr, 0x2000u);
    // The ID value 0x1234 is spread over four words, one hex digit in each, with the highest digit
    // first.
    EXPECT_EQ(last.words, (std::map<uint32_t, uint16_t>{{0x2000, 1}, {0x2001, 2}, {0x2002, 3}, {0x2003, 4}}));
    const test::DecodedHex hex = test::decodeHex(readFile(folder.file("prog.hex")), HexForm::Inhx32);
    for (const testing::GpvoSection& section : gpvo.sections)
        for (const auto& [address, word] : section.words) {
            // The HEX bytes are keyed by byte address and the sections by word address, so word
            // 0x2000 is bytes 0x4000 and 0x4001, low byte first. The ASSERT names the section and
            // address before at() could throw.
            ASSERT_TRUE(hex.bytes.count(2 * address)) << section.name << " " << std::hex << address;
            EXPECT_EQ(hex.bytes.at(2 * address) | hex.bytes.at(2 * address + 1) << 8, word) << section.name;
        }
    // The functions at the word addresses of the symbol file's code lines (which show byte addresses).
    std::map<std::string, uint32_t> code;
    // Picks just the three functions by name. The symbol file shows byte addresses, so they are
    // halved to match the .cof: g is listed at 1000 and becomes word 0x800.
    static const std::regex codeLine("^([0-9A-F]{4})  (f|g|main)$");
    for (const std::string& line : test::readLines(folder.file("prog.sym"))) {
        std::smatch m;
        if (std::regex_match(line, m, codeLine))
            code[m[2].str()] = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)) / 2;
    }
    // All three must have been found, because the loop below skips symbols that are not in this
    // map and would otherwise check fewer functions.
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(code.at("g"), 0x800u);
    for (const testing::GpvoSymbol& symbol : gpvo.symbols) {
        if (!code.count(symbol.name)) continue;
        // Looks the section up by the name gpvo prints for the symbol. A section number that still
        // followed the order before the headers were rearranged would lead to a section that does
        // not hold the address.
        const auto section = std::find_if(gpvo.sections.begin(), gpvo.sections.end(),
                                          [&](const testing::GpvoSection& s) { return s.name == symbol.section; });
        ASSERT_NE(section, gpvo.sections.end()) << symbol.name << " in " << symbol.section;
        EXPECT_LE(section->paddr, symbol.value) << symbol.name;
        // The section's size is in bytes and its start in words, so half the size is added. The
        // end is exclusive.
        EXPECT_LT(symbol.value, section->paddr + section->size / 2) << symbol.name;
        EXPECT_EQ(symbol.value, code.at(symbol.name)) << symbol.name;
    }
}

// Runs once per object of gplinkObjects(). googletest makes a new fixture for each, so every case
// assembles into a folder of its own.
class CoffOfGputils : public ::testing::TestWithParam<test::GplinkObject> {
protected:
    TempFolder folder;
};

TEST_P(CoffOfGputils, ReaderAgreesWithGpvoOnObjectsAndLinkedFiles) {
    // assembleAndLink can end early on a fatal failure, but that returns from the helper alone.
    // This macro carries the stop over to the test, so the files below are not read when they were
    // not made.
    ASSERT_NO_FATAL_FAILURE(assembleAndLink(folder, GetParam()));
    expectReaderAgreesWithGpvo(folder.file("obj.o"), GetParam().unit);
    expectReaderAgreesWithGpvo(folder.file("linked.cof"), GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Cores, CoffOfGputils, ::testing::ValuesIn(test::gplinkObjects()),
                         [](const ::testing::TestParamInfo<test::GplinkObject>& info) {
                             // googletest accepts only letters, digits and underscores in a test
                             // name and needs the names to differ. The part's name gives that,
                             // with a "p" in front.
                             return std::string("p") + info.param.part;
                         });

class CoffImportThroughZulc : public ::testing::Test {
protected:
    // Assembles each (name, source) as an object, compiles prog.c with them; answers zulc's status.
    int compile(const std::vector<std::pair<std::string, std::string>>& objects, const std::string& program) {
        // The objects land in the same folder as prog.c, which is why the programs can import them
        // as plain lib.o or a.o.
        for (const auto& [name, source] : objects) assembleObject(folder, name, source);
        // No family option is passed, which suits the PIC18 programs. The 14-bit and 12-bit tests
        // call runZulc themselves with +FM or +FB.
        return test::runZulc(folder.write("prog.c", program), {"+DF", "+EA"}, folder.file("zulc.out"));
    }
    // Holds the messages of the latest compile of prog.c. Warnings are found here too, so text in
    // it does not by itself mean that the compile failed.
    std::string errors() const { return readFile(folder.file("prog.err")); }

    TempFolder folder;
};

// A program of the part `head` selects that imports lib.o, calls its bump twice and then sets
// `after` to 7.
std::string callingBumpTwice(const std::string& head) {
    // The head has to end with a newline, because the #import is joined directly to it and must
    // start a line of its own.
    return head + "#import(FILE=lib.o, COFF)\n"
                  "int8 after;\n"
                  "void main() {\n"
                  "   bump();\n"
                  "   bump();\n"
                  "   after = 7;\n"
                  "   while (1) ;\n"
                  "}\n";
}

// A PIC18 routine called twice from C: BANKSEL, banked and access operands, MOVFF, LFSR,
// HIGH/LOW, CALL, GOTO, RCALL, BRA and BZ, run on the chip; its initialized data is set up by the
// program's start-up code.
const char* const kRunnablePic18 = "        list p=18f452\n"
                                   "        #include <p18f452.inc>\n"
                                   "        global  bump, total\n"
                                   "        udata\n"
                                   "total   res 2\n"
                                   "where   res 2\n"
                                   "        global  where\n"
                                   "        udata_acs\n"
                                   "fast    res 1\n"
                                   "        global  seed\n"
                                   "        idata\n"
                                   "seed    db 0x5A, 0xA5\n"
                                   "        code\n"
                                   "bump:\n"
                                   "        banksel total\n"
                                   "        incf    total, f, BANKED\n"
                                   "        movff   total, total+1\n"
                                   "        lfsr    0, where\n"
                                   "        movlw   LOW(bump)\n"
                                   "        movwf   POSTINC0\n"
                                   "        movlw   HIGH(bump)\n"
                                   "        movwf   INDF0\n"
                                   "        call    helper\n"
                                   "        goto    next\n"
                                   "helper:\n"
                                   "        incf    total+1, f, BANKED\n"
                                   "        return\n"
                                   "next:\n"
                                   "        rcall   nothing\n"
                                   "        bra     check\n"
                                   "nothing:\n"
                                   "        return\n"
                                   "check:\n"
                                   "        clrf    fast\n"
                                   "        movf    fast, f\n"
                                   "        bz      done\n"
                                   "        incf    total+1, f, BANKED\n"
                                   "done:\n"
                                   "        movlb   0\n"
                                   "        return\n"
                                   "        end\n";

TEST_F(CoffImportThroughZulc, AnImportedPic18RoutineRunsInGpsim) {
    ASSERT_EQ(compile({{"lib", kRunnablePic18}}, callingBumpTwice("#device PIC18F452\n")), 0)
        << readFile(folder.file("zulc.out")) << errors();
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    // The program ends in an endless loop after setting after, so the RAM no longer changes once
    // that loop is reached.
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p18f452", 20000);
    // bump: total += 1, total+1 := total, then total+1 += 1 in helper (the BZ skips the second).
    EXPECT_EQ(run.ramValue(symbols.at("total"), 1), 2u);
    // MOVFF overwrites total+1 on every call before helper adds 1. The first call leaves 1 and 2,
    // the second 2 and 3. A BZ patched to the wrong place would add one more.
    EXPECT_EQ(run.ramValue(symbols.at("total") + 1, 1), 3u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
    // The bytes 0x5A and 0xA5 are read as one word, low byte first, which makes 0xA55A. They are
    // there only if the start-up code copied the object's initialized data.
    EXPECT_EQ(run.ramValue(symbols.at("seed"), 2), 0xA55Au);
    // The .cof carries the object's sections under their new names, and bump where it was placed.
    DeviceDatabase database(devicesDat());
    TCoff coff(&database);
    coff.Open(folder.file("prog.cof"));
    bool renamed = false;
    // An imported section is renamed with its module's name behind its own, so ".code" of lib.o
    // becomes ".code_lib.o". The names in the object file itself do not show this.
    for (uint32_t n = 0; n < coff.SectionCount(); ++n)
        renamed |= coff.GetSymbolName(coff.GetSection(n).header.s_name) == ".code_lib.o";
    EXPECT_TRUE(renamed);
    // An optional, so that a symbol that was not found differs from one placed at address 0.
    std::optional<uint32_t> bump;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i)
        if (coff.GetSymbol(i).kind == coff::entry_kind::Symbol &&
            coff.GetSymbolName(coff.GetSymbol(i).name()) == "bump")
            bump = coff.GetSymbol(i).n_value();
    ASSERT_TRUE(bump);
    // The routine stored LOW(bump) and HIGH(bump) in where as it ran. Comparing them with the
    // symbol's value shows that the patched operands and the symbol table agree on the final
    // address.
    EXPECT_EQ(run.ramValue(symbols.at("where"), 2), *bump);
    expectReaderAgreesWithGpvo(folder.file("prog.cof"), 2);
}

// Declared ahead because the tests that follow use both functions, while their definitions stand
// further down.
uint32_t coffSymbolValue(const std::string& path, const std::string& name);
std::string pic18Object(const std::string& body);

// A 14-bit routine called twice from C on a 16F877A: BANKSEL of a variable in bank 1, PAGESEL with
// CALL and GOTO between page 1 and page 0 (the filler keeps the routine out of page 0), and
// initialized data set up by the start-up code. Like the program's own functions it returns with
// bank 0 selected. The C side calls it from page 0 right after writing a bank-1 variable: bank 0 is
// selected before the page bits, which are set for page 1.
const char* const kRunnablePic14 = "        list p=16f877a\n"
                                   "        #include <p16f877a.inc>\n"
                                   "        global  bump, total, seed\n"
                                   "bank1   udata   0xA0\n"
                                   "total   res 2\n"
                                   "        idata\n"
                                   "seed    db 0x5A, 0xA5\n"
                                   "        code\n"
                                   "helper:\n"
                                   "        banksel total\n"
                                   "        incf    total+1, f\n"
                                   "        pagesel tail\n"
                                   "        goto    tail\n"
                                   "far     code\n"
                                   "        fill    0, 0x7F0\n"
                                   "bump:\n"
                                   "        banksel total\n"
                                   "        incf    total, f\n"
                                   "        pagesel helper\n"
                                   "        call    helper\n"
                                   "        pagesel bump\n"
                                   "        goto    done\n"
                                   "tail:\n"
                                   "        banksel total\n"
                                   "        incf    total+1, f\n"
                                   "        return\n"
                                   "done:\n"
                                   "        banksel 0\n"
                                   "        return\n"
                                   "        end\n";

TEST_F(CoffImportThroughZulc, AnImported14BitRoutineRunsInGpsim) {
    // high lies at 0xB0 in bank 1 and is written right before each call. The calls thus start with
    // bank 1 in use, and the sum after them needs it selected again.
    const std::string program = "#device PIC16F877A\n"
                                "#import(FILE=lib.o, COFF)\n"
                                "int8 after, high;\n"
                                "#locate high = 0xB0\n"
                                "void main() {\n"
                                "   high = 3;\n"
                                "   bump();\n"
                                "   high = 4;\n"
                                "   bump();\n"
                                "   after = high + 3;\n"
                                "   while (1) ;\n"
                                "}\n";
    // Assembled directly and not through compile(), which passes no family option. A failed
    // assembly ends the test here.
    ASSERT_NO_FATAL_FAILURE(assembleObject(folder, "lib", kRunnablePic14));
    ASSERT_EQ(test::runZulc(folder.write("prog.c", program), {"+DF", "+EA"}, folder.file("zulc.out"), "+FM"), 0)
        << readFile(folder.file("zulc.out")) << errors();
    const std::string cof = folder.file("prog.cof");
    const uint32_t bump = coffSymbolValue(cof, "bump");
    // A page has 0x800 words and the filler takes 0x7F0 of them, so the section cannot share page
    // 0 with the program. These bounds are what make the calls and jumps cross pages; without them
    // the PAGESELs would go untested.
    EXPECT_GE(bump, 0x800u);
    EXPECT_LT(bump, 0x1000u);
    EXPECT_LT(coffSymbolValue(cof, "helper"), 0x800u);
    // The section was given the address 0xA0 in the source, so total must stay there and the RAM
    // can be read at fixed addresses below.
    EXPECT_EQ(coffSymbolValue(cof, "total"), 0xA0u);
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p16f877a", 20000);
    // Each bump: total += 1, then total+1 += 1 in helper and again in tail.
    EXPECT_EQ(run.ramValue(0xA0, 1), 2u);
    EXPECT_EQ(run.ramValue(0xA1, 1), 4u);
    // The last value written is 4, and after = 4 + 3 = 7. Both hold only if the bank is right
    // again after bump() returns.
    EXPECT_EQ(run.ramValue(0xB0, 1), 4u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
    EXPECT_EQ(run.ramValue(symbols.at("seed"), 2), 0xA55Au);
    expectReaderAgreesWithGpvo(cof, 1);
}

// A 12-bit routine called twice from C on a 12F509: it lands in page 1 (its filler does not fit in
// what page 0 has left), so main's call vector in page 0 sets STATUS.PA0 for it once the import is
// placed, and the routine's own PAGESEL and CALL of a helper below word 256 of page 1 are patched by
// the 12-bit relocators.
const char* const kRunnablePic12 = "        list p=12f509\n"
                                   "        #include <p12f509.inc>\n"
                                   "        global  bump, total\n"
                                   "        udata\n"
                                   "total   res 2\n"
                                   "        code\n"
                                   "helper:\n"
                                   "        banksel total\n"
                                   "        incf    total+1, f\n"
                                   "        retlw   0\n"
                                   "bump:\n"
                                   "        banksel total\n"
                                   "        incf    total, f\n"
                                   "        pagesel helper\n"
                                   "        call    helper\n"
                                   "        pagesel bump\n"
                                   "        banksel 0\n"
                                   "        retlw   0\n"
                                   "        fill    0, 0x1E8\n"
                                   "        end\n";

TEST_F(CoffImportThroughZulc, AnImported12BitRoutineRunsInGpsim) {
    // high is located at 0x35, in bank 1 of this part, so each call of bump() comes right after a
    // write to the other bank, as in the 14-bit test.
    const std::string program = "#device PIC12F509\n"
                                "#fuses INTRC,NOWDT,NOMCLR\n"
                                "#import(FILE=lib.o, COFF)\n"
                                "int8 after, high;\n"
                                "#locate high = 0x35\n"
                                "void main() {\n"
                                "   high = 3;\n"
                                "   bump();\n"
                                "   high = 4;\n"
                                "   bump();\n"
                                "   after = high + 3;\n"
                                "   while (1) ;\n"
                                "}\n";
    ASSERT_NO_FATAL_FAILURE(assembleObject(folder, "lib", kRunnablePic12));
    ASSERT_EQ(test::runZulc(folder.write("prog.c", program), {"+DF", "+EA"}, folder.file("zulc.out"), "+FB"), 0)
        << readFile(folder.file("zulc.out")) << errors();
    const std::string cof = folder.file("prog.cof");
    // Page 1 starts at word 0x200. The filler's 0x1E8 words leave 24 of a page's 0x200 for the two
    // routines. It stands behind them because a 12-bit CALL reaches just the first 256 words of a
    // page.
    EXPECT_GE(coffSymbolValue(cof, "bump"), 0x200u);
    // Unlike in the 14-bit test, the section has no fixed address, so the place the import chose
    // is read from the .cof.
    const uint32_t total = coffSymbolValue(cof, "total");
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p12f509", 20000);
    // One bump adds 1 to total itself and 1 to total+1 through helper, so two calls leave 2 in
    // both. A call that went to a wrong page would leave total+1 behind.
    EXPECT_EQ(run.ramValue(total, 1), 2u);
    EXPECT_EQ(run.ramValue(total + 1, 1), 2u);
    EXPECT_EQ(run.ramValue(0x35, 1), 4u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
}

// A routine in a code section at a fixed address (word 0xC00) keeps it and runs; its BANKSEL and
// RCALL are patched there, and the relocatable routine of a second object lands elsewhere.
TEST_F(CoffImportThroughZulc, AnAbsoluteCodeSectionRunsAtItsAddress) {
    // The address after "code" counts bytes on this core, so 0x1800 is word 0xC00. Importing a
    // second object with a relocatable section shows that the fixed one is kept out of its way.
    ASSERT_EQ(compile({{"fixed", pic18Object("        global  bump, count\n"
                                             "        udata\n"
                                             "count   res 1\n"
                                             "fixed   code    0x1800\n"
                                             "bump:\n"
                                             "        banksel count\n"
                                             "        incf    count, f, BANKED\n"
                                             "        rcall   again\n"
                                             "        movlb   0\n"
                                             "        return\n"
                                             "again:\n"
                                             "        incf    count, f, BANKED\n"
                                             "        return\n")},
                       {"other", pic18Object("        global  other, seen\n"
                                             "        udata\n"
                                             "seen    res 1\n"
                                             "        code\n"
                                             "other:\n"
                                             "        banksel seen\n"
                                             "        incf    seen, f, BANKED\n"
                                             "        movlb   0\n"
                                             "        return\n")}},
                      "#device PIC18F452\n"
                      "#import(FILE=fixed.o, COFF)\n"
                      "#import(FILE=other.o, COFF)\n"
                      "int8 after;\n"
                      "void main() {\n"
                      "   bump();\n"
                      "   other();\n"
                      "   bump();\n"
                      "   after = 7;\n"
                      "   while (1) ;\n"
                      "}\n"),
              0)
        << readFile(folder.file("zulc.out")) << errors();
    const std::string cof = folder.file("prog.cof");
    EXPECT_EQ(coffSymbolValue(cof, "bump"), 0x1800u);
    EXPECT_NE(coffSymbolValue(cof, "other"), 0x1800u);
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p18f452", 20000);
    // bump adds 1 itself and 1 more through again, so its two calls make 4. other is called once
    // between them and leaves 1 in seen.
    EXPECT_EQ(run.ramValue(symbols.at("count"), 1), 4u);
    EXPECT_EQ(run.ramValue(symbols.at("seen"), 1), 1u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
    expectReaderAgreesWithGpvo(cof, 2);
}

// A 12-bit object whose data lies in an absolute section of bank 1 (0x30 on the 12F509): the
// section is placed there, not left out, and the routine's BANKSEL reaches it.
TEST_F(CoffImportThroughZulc, AnAbsoluteBank1SectionOfA12BitObjectIsPlaced) {
    // The head carries the #fuses line too, which the shared program text then follows with the
    // import.
    const std::string program = callingBumpTwice("#device PIC12F509\n#fuses INTRC,NOWDT,NOMCLR\n");
    ASSERT_NO_FATAL_FAILURE(assembleObject(folder, "lib",
                                           "        list p=12f509\n"
                                           "        #include <p12f509.inc>\n"
                                           "        global  bump, pair\n"
                                           "bank1   udata   0x30\n"
                                           "pair    res 2\n"
                                           "        code\n"
                                           "bump:\n"
                                           "        banksel pair\n"
                                           "        incf    pair, f\n"
                                           "        incf    pair+1, f\n"
                                           "        incf    pair+1, f\n"
                                           "        banksel 0\n"
                                           "        retlw   0\n"
                                           "        end\n"));
    ASSERT_EQ(test::runZulc(folder.write("prog.c", program), {"+DF", "+EA"}, folder.file("zulc.out"), "+FB"), 0)
        << readFile(folder.file("zulc.out")) << errors();
    // A clean exit is not enough here: a section beyond the part's RAM gets this message as a
    // warning and the compile still succeeds, as the "beyond RAM" case further down shows.
    EXPECT_EQ(errors().find("exceeds maximum range"), std::string::npos) << errors();
    EXPECT_EQ(coffSymbolValue(folder.file("prog.cof"), "pair"), 0x30u);
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p12f509", 20000);
    // bump adds 1 to pair and 2 to pair+1, so two calls leave 2 and 4. The different counts would
    // show the two bytes being mixed up.
    EXPECT_EQ(run.ramValue(0x30, 1), 2u);
    EXPECT_EQ(run.ramValue(0x31, 1), 4u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
}

TEST_F(CoffImportThroughZulc, ErrorsOfTheImport) {
    // The start shared by the four sources. It ends inside the code section, so a case goes on
    // with its label f and adds its own end.
    const std::string head = "        list p=18f452\n        #include <p18f452.inc>\n        global  f\n        code\n";
    // what serves as the trace text and also picks the case that needs a second object, so
    // renaming that case means changing the comparison in the loop.
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    // Each source breaks one rule: f+1 is an odd byte address, and f+0x1000 is 4096 bytes away,
    // where BRA reaches about 2048. The MOVFF looks harmless to the assembler, since dest gets its
    // address from another object.
    const Case cases[] = {
        {"unresolved", head + "        extern  missing\nf:\n        call    missing\n        return\n        end\n",
         "Unresolved external symbol 'missing' inside the module 'lib.o'."},
        {"odd call target", head + "f:\n        call    f+1\n        return\n        end\n",
         "('lib.o') Symbol 'f' is not word-aligned."},
        {"branch out of range", head + "f:\n        bra     f+0x1000\n        return\n        end\n",
         "('lib.o') Symbol 'f' out of range of relative branch instruction."},
        {"MOVFF to PCL", head + "        extern  dest\nf:\n        movff   WREG, dest\n        return\n        end\n",
         "('lib.o') 'PCL' cannot be used as the destination of a MOVFF instruction."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> objects = {{"lib", c.source}};
        // The second object places dest at 0xFF9, the address of PCL on a PIC18, so the forbidden
        // destination comes to light when the two modules are joined.
        if (std::string(c.what) == "MOVFF to PCL")
            objects.emplace_back("pcl", "        list p=18f452\n        global  dest\nsfr     udata   0xFF9\n"
                                        "dest    res 1\n        end\n");
        // The program calls f, so the routine with the fault is in use and not merely imported.
        const std::string program = std::string("#device PIC18F452\n#import(FILE=lib.o, COFF)\n") +
                                    (objects.size() > 1 ? "#import(FILE=pcl.o, COFF)\n" : "") +
                                    "void main() { f(); }\n";
        // Both checks are needed: the status shows that the compile was ended, and the text shows
        // that it was for this reason and not another.
        EXPECT_NE(compile(objects, program), 0);
        EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    }
}

// Replaces every occurrence of `from` in a file by `to` (of the same length).
void patchFile(const std::string& path, const std::string& from, const std::string& to) {
    // The search goes on behind the replaced bytes, so the new text is not searched again. Equal
    // lengths matter because a COFF file refers to its parts by offset, and a shift would break
    // those. from must not be empty, or the loop would not end.
    std::string bytes = readFile(path);
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    testing::writeTextFile(path, bytes);
}

// The value of a symbol of the .cof file.
uint32_t coffSymbolValue(const std::string& path, const std::string& name) {
    // Answers the first symbol of that name. The kind is tested before the name because an
    // auxiliary entry's bytes are not a name.
    TCoff coff;
    coff.Open(path);
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i)
        if (coff.GetSymbol(i).kind == coff::entry_kind::Symbol && coff.GetSymbolName(coff.GetSymbol(i).name()) == name)
            return coff.GetSymbol(i).n_value();
    // Throwing makes googletest report a failure with the name, whereas a returned 0 could pass
    // for a real address.
    throw std::runtime_error("no symbol " + name);
}

std::string pic18Object(const std::string& body) {
    // The body has to end with a newline, because the closing "end" is joined directly to it.
    return "        list p=18f452\n        #include <p18f452.inc>\n" + body + "        end\n";
}

// Sections of one name share one gap: one after the other, the larger first, or all at one address
// when they overlay.
TEST_F(CoffImportThroughZulc, SectionsOfOneNameShareAGap) {
    const std::string program = "#device PIC18F452\n#import(FILE=a.o, COFF)\n#import(FILE=b.o, COFF)\n"
                                "void main() { while (1) ; }\n";
    ASSERT_EQ(compile({{"a", pic18Object("        global  six\nshared  udata\nsix     res 6\n")},
                       {"b", pic18Object("        global  ten\nshared  udata\nten     res .10\n")}},
                      program),
              0)
        << errors();
    // res .10 is decimal, while gpasm reads a plain number as hex by default. The larger section,
    // ten, comes first and six follows 10 bytes later, although a.o is imported first.
    EXPECT_EQ(coffSymbolValue(folder.file("prog.cof"), "six"), coffSymbolValue(folder.file("prog.cof"), "ten") + 10);

    // The same file names are assembled again over the first pair. The one change is udata_ovr,
    // which makes the two sections overlay at one address.
    ASSERT_EQ(compile({{"a", pic18Object("        global  six\nshared  udata_ovr\nsix     res 6\n")},
                       {"b", pic18Object("        global  ten\nshared  udata_ovr\nten     res .10\n")}},
                      program),
              0)
        << errors();
    EXPECT_EQ(coffSymbolValue(folder.file("prog.cof"), "six"), coffSymbolValue(folder.file("prog.cof"), "ten"));
}

// Warnings leave the compile clean; errors end it. Each case: the objects, a change to a.o's
// bytes, and the message.
TEST_F(CoffImportThroughZulc, WarningsAndErrorsOfPlacement) {
    // One table for warnings and errors. An empty b means that no second object is imported, and
    // an empty patch leaves a.o as it was assembled.
    struct Case {
        const char* what;
        std::string a, b;
        std::pair<std::string, std::string> patch;
        // True where the message is a warning and the compile has to succeed, false where it has
        // to fail.
        bool clean;
        const char* message;
    };
    const std::string code = "        global  f\n        code\nf:\n        return\n";
    // Sizes and addresses are picked at the part's limits. The 18F452 has 0x600 bytes of RAM, so
    // 0x5FE nearly fills it and 0xE00 lies beyond. Its program memory is 0x8000 bytes, so 0x8000
    // is the first address past the end. Duplicate labels would not assemble, so "exported twice"
    // renames bbbb to aaaa in the object.
    const Case cases[] = {
        {"sections of one name and two types",
         pic18Object("        global  x\nbuf     udata\nx       res 1\n"),
         pic18Object("        global  y\nbuf     udata_ovr\ny       res 1\n"),
         {},
         false,
         "Section 'buf' is found in the modules 'a.o' and 'b.o' with different section types."},
        {"no room",
         pic18Object("        global  x\nbig     udata\nx       res 0x5FE\n"),
         "",
         {},
         false,
         "Not enough memory in the target to reallocate the section 'big' in the module 'a.o'."},
        {"another part",
         "        list p=18f4520\n" + code + "        end\n",
         "",
         {},
         true,
         "The target chip 'PIC18F4520' of the imported module 'a.o' doesn't match the target chip 'PIC18F452' of "
         "the source."},
        {"overlapping absolute section",
         pic18Object("        global  x\nlowram  udata   0x0\nx       res 1\n"),
         "",
         {},
         false,
         "Cannot allocate memory for the section 'lowram' in the module 'a.o', because it overlaps"},
        {"beyond RAM",
         pic18Object("        global  x\nfar     udata   0xE00\nx       res 1\n"),
         "",
         {},
         true,
         "Address and size of section 'far' in module 'a.o' exceeds maximum range for this processor."},
        {"no chip",
         pic18Object(code),
         "",
         {std::string("\x2F\x45", 2), std::string("\x34\x12", 2)},
         true,
         "The module 'a.o' doesn't have a valid chip id. The module will be considered for the target chip "
         "'PIC18F452'."},
        {"exported twice",
         pic18Object("        global  aaaa, bbbb\n        code\naaaa:\nbbbb:\n        return\n"),
         "",
         {"bbbb", "aaaa"},
         true,
         "'aaaa' already defined in object 'a.o'; second definition ignored."},
        {"shared section on a part without shared RAM",
         pic18Object("        global  x\n        udata_shr\nx       res 1\n"),
         "",
         {},
         true,
         "Section '.udata_shr' in module 'a.o' is declared as shared but there is no shared memory in the target chip."},
        {"code at a fixed address taken by the program",
         pic18Object("        global  f\nfixed   code    0x0\nf:\n        return\n"),
         "",
         {},
         false,
         "Cannot allocate memory for the section 'fixed' in the module 'a.o', because it overlaps with other "
         "sections."},
        {"code at a fixed address beyond program memory",
         pic18Object("        global  f\nfixed   code    0x8000\nf:\n        return\n"),
         "",
         {},
         false,
         "Cannot allocate memory for the section 'fixed' in the module 'a.o', because it overlaps with other "
         "sections."},
        // The CALL's relocation (symbol 4, offset 0, type 1) gets type 99.
        {"unknown relocation",
         "        list p=18f452\n        global  f\n        code\nf:\n        call    f\n        end\n",
         "",
         {std::string("\x04\x00\x00\x00\x00\x00\x01\x00", 8), std::string("\x04\x00\x00\x00\x00\x00\x63\x00", 8)},
         true,
         "Unsupported relocation type in module 'a.o'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> objects = {{"a", c.a}};
        // A b.o from an earlier case may still be in the folder. It has no effect, since the
        // program imports it only when this case has one.
        if (!c.b.empty()) objects.emplace_back("b", c.b);
        // Not done through compile(), which assembles and compiles in one go: the change to a.o
        // has to come between the two.
        for (const auto& [name, source] : objects) ASSERT_NO_FATAL_FAILURE(assembleObject(folder, name, source));
        // The test for an empty patch is needed, because searching for an empty text succeeds at
        // every position and patchFile would loop without end.
        if (!c.patch.first.empty()) patchFile(folder.file("a.o"), c.patch.first, c.patch.second);
        const std::string program = std::string("#device PIC18F452\n#import(FILE=a.o, COFF)\n") +
                                    (c.b.empty() ? "" : "#import(FILE=b.o, COFF)\n") + "void main() { }\n";
        const int status = test::runZulc(folder.write("prog.c", program), {"+DF", "+EA"}, folder.file("zulc.out"));
        // Compares the outcome with the expected one in both directions, so a warning that turned
        // into an error fails the test as well.
        EXPECT_EQ(status == 0, c.clean) << errors();
        // Looked for in warning cases too, as both kinds of message are written to prog.err. Some
        // expected texts are only the start of a message, hence find and not a comparison.
        EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    }
}

TEST_F(CoffImportThroughZulc, ObjectsThatCannotBeImported) {
    // An object that is there but cannot be read (root reads any file, so then the compile runs
    // as an unprivileged user).
    ASSERT_NO_FATAL_FAILURE(
        assembleObject(folder, "locked", pic18Object("        global  f\n        code\nf:\n        return\n")));
    // Taking away all rights keeps the file in place but unreadable, which differs from an object
    // that does not exist.
    fs::permissions(folder.file("locked.o"), fs::perms::none);
    // Has its own name, so its messages go to locked.err and errors(), which reads prog.err, is
    // not used for it.
    const std::string source =
        folder.write("locked.c", "#device PIC18F452\n#import(FILE=locked.o, COFF)\nvoid main() { f(); }\n");
    // The command line is put together here and not by runZulc, so that another command can be set
    // in front of it. The paths are quoted for the shell.
    std::string command = test::shellQuote(test::stageDirectory() + "zulc/zulc") + " +FH +EA " +
                          test::shellQuote(source) + " >" + test::shellQuote(folder.file("zulc.out")) + " 2>&1";
    if (geteuid() == 0) {
        // The other user has to be able to create the compiler's output files in this folder, or
        // the compile would fail for a reason that has nothing to do with the object.
        fs::permissions(folder.path(), fs::perms::all);
        // setpriv runs the compiler under user and group 65534 and drops the extra groups, so no
        // right of root remains that would open the file.
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(readFile(folder.file("locked.err")).find("Linker Error: Cannot open file 'locked.o'."), std::string::npos)
        << readFile(folder.file("zulc.out"));
    fs::permissions(folder.file("locked.o"), fs::perms::owner_all);

    testing::writeTextFile(folder.file("v2.asm"),
                           "        list p=18f452\n        code\nf:\n        return\n        end\n");
    // gpasm is run directly with -c alone and not through assembleObject. The object made this way
    // is valid for gpasm, but the import does not accept it and reports it as corrupt.
    ASSERT_EQ(testing::runTool({"gpasm", "-c", "v2.asm"}, folder.path(), std::chrono::seconds(60)).exitStatus, 0);
    // No objects are handed to compile(), as v2.o is already in the folder.
    EXPECT_NE(compile({}, "#device PIC18F452\n#import(FILE=v2.o, COFF)\nvoid main() {}\n"), 0);
    EXPECT_NE(errors().find("COFF file 'v2.o' is corrupt; recompile module."), std::string::npos) << errors();

    // The same object without the COFF keyword gives another message, so this form of #import is
    // turned down before the state of the file matters.
    EXPECT_NE(compile({}, "#device PIC18F452\n#import(FILE=v2.o)\nvoid main() {}\n"), 0);
    EXPECT_NE(errors().find("This linker function is not available in this compiler version"), std::string::npos);
}

}  // namespace
}  // namespace zul::compiler
