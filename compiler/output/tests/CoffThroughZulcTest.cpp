// COFF through the outside tools: gpvo reads the .cof of every corpus program (zulc +DF) and agrees
// with our reader field for field, as it does on gpasm objects and gplink .cof files; the code
// sections hold the HEX words; gpasm objects imported with #import(FILE=..., COFF) run right in
// gpsim; the relocators write the words gplink writes for the same objects at the same addresses;
// and the import's errors.
#include "HexDecoding.h"

#include "CompileRunner.h"
#include "Gpsim.h"
#include "Gpvo.h"
#include "ToolRun.h"

#include "Coff.h"
#include "DeviceDatabase.h"
#include "codegen/CoffRelocation.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace zul::compiler {
namespace {

namespace fs = std::filesystem;
using coff::TCoff;
using test::readFile;
using test::TempFolder;

// Runs the external tools in a temporary folder and compares what they produce with what TCoff
// reads and ApplyCoffRelocation computes. expectReaderAgreesWithGpvo is the check the three
// fixtures share; its caller supplies the address unit of the core. The gputils tests first call
// assembleAndLink, which leaves obj.o and linked.cof behind, and then read both files. The import
// tests go through compile(), which assembles the objects, runs zulc on prog.c and leaves the
// prog.* files that the assertions read. Comparisons that would index past a shorter list are
// preceded by a fatal size check.
std::string devicesDat() { return test::stageDirectory() + "utils/devices.dat"; }

// Turns a symbol's section number into the text gpvo prints for it. Positive numbers count
// sections from 1, so 1 names GetSection(0); 0 and -1 have fixed names, and any other negative
// number is taken as DEBUG.
std::string sectionNameOf(const TCoff& coff, int16_t n)
{
    if (n > 0)
        return coff.GetSymbolName(coff.GetSection(static_cast<uint32_t>(n - 1)).header.s_name);
    return n == 0 ? "UNDEFINED" : n == -1 ? "ABSOLUTE" : "DEBUG";
}

// Our reader and gpvo on one file: every section header, its data words and line numbers, and
// every symbol. unit: 2 when gpvo shows byte addresses (PIC18), 1 when it shows word addresses.
void expectReaderAgreesWithGpvo(const std::string& path, unsigned unit)
{
    DeviceDatabase database(devicesDat());
    TCoff coff(&database);
    coff.Open(path);
    const testing::GpvoDump gpvo = testing::readCoffWithGpvo(path);
    // A test may call this for two files in a row, so the trace tells which of them a failure
    // belongs to.
    SCOPED_TRACE(path);
    std::string part = coff.partName();
    // gpvo's processor name has no "pic" prefix and the case may differ, so PIC18F452 is lowered
    // to pic18f452 and compared with "pic" + "18f452". The lambda takes unsigned char because
    // tolower is undefined for negative values.
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ("pic" + gpvo.processor, part);
    // Fatal, because the loop below indexes gpvo.sections with the reader's section numbers.
    ASSERT_EQ(gpvo.sections.size(), coff.SectionCount()) << gpvo.output;
    for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
        const coff::tSectionInfo& s = coff.GetSection(n);
        const testing::GpvoSection& g = gpvo.sections[n];
        EXPECT_EQ(g.name, coff.GetSymbolName(s.header.s_name));
        EXPECT_EQ(g.paddr, s.header.s_paddr);
        // gpvo shows a code section's vaddr halved on the word-addressed cores.
        const bool halved = unit == 1 && (s.header.s_flags & coff::section_flag::Code);
        // Only code sections on a word-addressed core are doubled: a vaddr shown as 0x800 there
        // must be 0x1000 in the header. Data sections, and everything with unit 2, are compared as
        // they stand.
        EXPECT_EQ(g.vaddr * (halved ? 2 : 1), s.header.s_vaddr);
        EXPECT_EQ(g.size, s.header.s_size);
        EXPECT_EQ(g.relocations, s.header.s_nreloc);
        EXPECT_EQ(g.lineNumbers, s.header.s_nlnno);
        EXPECT_EQ(g.flags, s.header.s_flags);
        for (const auto& [address, word] : g.words) {
            // Converts gpvo's address into a byte index into the section data. For the third word,
            // unit 2 gives a distance of 4 and 4 * 2 / 2 = 4, while unit 1 gives a distance of 2
            // and 2 * 2 / 1 = 4.
            const size_t offset = (address - s.header.s_paddr) * 2 / unit;
            // A word takes two bytes, so offset + 1 must lie inside the data as well; the fatal
            // check keeps GetU16 from reading past its end.
            ASSERT_LT(offset + 1, s.data.size()) << g.name;
            EXPECT_EQ(word, coff::GetU16(&s.data[offset])) << g.name << " at " << address;
        }
        ASSERT_EQ(g.lines.size(), s.lineNumbers.size()) << g.name;
        for (size_t i = 0; i < g.lines.size(); ++i) {
            EXPECT_EQ(g.lines[i].first, s.lineNumbers[i].l_lnno);
            EXPECT_EQ(g.lines[i].second, s.lineNumbers[i].l_paddr);
        }
    }
    // The symbol table also holds entries that are not symbols, such as auxiliary records, and
    // SymbolCount() includes them. Only entries of kind Symbol are counted, to match gpvo's list.
    size_t symbols = 0;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i)
        symbols += coff.GetSymbol(i).kind == coff::entry_kind::Symbol;
    ASSERT_EQ(gpvo.symbols.size(), symbols) << gpvo.output;
    for (const testing::GpvoSymbol& g : gpvo.symbols) {
        // gpvo numbers the entries from 1 and the reader from 0, so index 1 is GetSymbol(0). The
        // numbering includes the auxiliary entries, which is why the kind is checked next: a wrong
        // shift could land on one of them.
        const coff::CoffSymbolEntry& e = coff.GetSymbol(g.index - 1);
        EXPECT_EQ(e.kind, coff::entry_kind::Symbol) << g.index;
        EXPECT_EQ(g.name, coff.GetSymbolName(e.name())) << g.index;
        EXPECT_EQ(g.value, e.n_value()) << g.name;
        EXPECT_EQ(g.section, sectionNameOf(coff, e.n_scnum())) << g.name;
        EXPECT_EQ(g.sclass, e.n_sclass()) << g.name;
        EXPECT_EQ(g.numaux, e.n_numaux()) << g.name;
    }
}

// The parameter is the path of one corpus program. googletest builds a new fixture for each test,
// so the programs do not share a folder.
class CoffOfCorpusProgram : public ::testing::TestWithParam<fs::path> {
protected:
    TempFolder folder;
};

TEST_P(CoffOfCorpusProgram, GpvoReadsItAsOurReaderDoesAndTheCodeIsTheHexImage)
{
    // The program is copied under the fixed name prog.c, so the outputs have the known names
    // prog.cof, prog.hex and prog.lst whatever the corpus file is called.
    const std::string source = folder.write("prog.c", readFile(GetParam().string()));
    ASSERT_EQ(test::runZulc(source, {"+DF"}, folder.file("zulc.out")), 0) << readFile(folder.file("zulc.out"));
    const std::string path = folder.file("prog.cof");
    const testing::GpvoDump gpvo = testing::readCoffWithGpvo(path);
    // The whole list is compared, in order: a further complaint from gpvo fails the test, and so
    // does the absence of one of these two.
    EXPECT_EQ(gpvo.complaints, (std::vector<std::string>{
                                   "error: Invalid optional magic number (0x1b78) in \"" + path + "\".",
                                   "error: Invalid assembler version (12688) in \"" + path + "\"."}));
    // Unit 2 is fixed for the whole corpus, so this check holds only for programs whose addresses
    // gpvo shows in bytes.
    expectReaderAgreesWithGpvo(path, 2);

    // The code sections hold the words of the HEX image at their addresses, and every line number
    // lies in code the listing shows.
    const test::DecodedHex hex = test::decodeHex(readFile(folder.file("prog.hex")), HexForm::Inhx32);
    // Addresses at which a listing line starts. A line such as "0012:  ..." adds 0x12; lines
    // without four or five upper-case hex digits, a colon and two spaces at the start are passed
    // over.
    std::set<uint32_t> listed;
    static const std::regex codeLine("^([0-9A-F]{4,5}):  .*$");
    for (const std::string& line : test::readLines(folder.file("prog.lst"))) {
        std::smatch m;
        if (std::regex_match(line, m, codeLine))
            listed.insert(static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)));
    }
    TCoff coff;
    coff.Open(path);
    size_t textBytes = 0;
    for (uint32_t n = 0; n < coff.SectionCount(); ++n) {
        const coff::tSectionInfo& s = coff.GetSection(n);
        if (!(s.header.s_flags & coff::section_flag::Code))
            continue;
        // A byte the HEX image lacks is replaced by -1, which no data byte equals, so it is
        // reported instead of skipped. The check runs one way only: HEX bytes that lie in no code
        // section of the .cof are not looked for.
        for (uint32_t i = 0; i < s.data.size(); ++i)
            EXPECT_EQ(hex.bytes.count(s.header.s_paddr + i) ? hex.bytes.at(s.header.s_paddr + i) : -1, s.data[i])
                << "byte " << s.header.s_paddr + i;
        // rfind with position 0 is a prefix test, so a section whose name merely starts with .text
        // counts too.
        if (coff.GetSymbolName(s.header.s_name).rfind(".text", 0) == 0)
            textBytes += s.data.size();
        // The address must be one at which a listing line starts; an address in the middle of an
        // instruction is not in the set and fails.
        for (const coff::coff_lineno& l : s.lineNumbers)
            EXPECT_TRUE(listed.count(l.l_paddr)) << "line " << l.l_lnno << " at " << l.l_paddr;
    }
    // Without this the test would pass on a .cof with no code sections, since the loop above would
    // then check nothing.
    EXPECT_GT(textBytes, 0u);
}

// googletest accepts only letters, digits and underscores in a parameter name, so a stem like a-b
// becomes a_b. The names must also stay unique within the suite: two programs whose stems differ
// only in replaced characters would clash.
std::string testName(const ::testing::TestParamInfo<fs::path>& info)
{
    std::string name = info.param.stem().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, CoffOfCorpusProgram, ::testing::ValuesIn(test::corpusPrograms()), testName);

// gpasm objects: a routine with a data section for each core, in the forms the relocators patch.
struct CoreObject {
    const char* part;       // gpasm's and gplink's name
    const char* partName;   // the database's
    unsigned unit;          // gpvo's address unit
    const char* source;
    const char* script;     // gplink's linker script: where the sections go
};

// Where a part has several code pages, the script puts the code above the first one: 0x1000 on the
// 16F877A, 0x600 on the 16F57, 0x200 on the 12F509. The page bits of a call target are then not
// zero, and a relocator that drops them gives words that differ from gplink's. A new entry needs a
// script whose page and bank names match its SECTION lines.
const CoreObject kObjects[] = {
    {"18f452", "PIC18F452", 2,
     "        list p=18f452\n"
     "        #include <p18f452.inc>\n"
     "        global  bump, total\n"
     "        udata\n"
     "total   res 2\n"
     "        udata_acs\n"
     "fast    res 1\n"
     "        code\n"
     "bump:\n"
     "        banksel total\n"
     "        incf    total, f, BANKED\n"
     "        movff   total, total+1\n"
     "        lfsr    0, total\n"
     "        movlw   LOW(bump)\n"
     "        movlw   HIGH(bump)\n"
     "        movlw   UPPER(bump)\n"
     "        movwf   fast\n"
     "        movwf   total\n"
     "        call    bump\n"
     "        goto    bump\n"
     "        rcall   helper\n"
     "        bra     done\n"
     "helper:\n"
     "        bz      done\n"
     "        incf    total+1, f, BANKED\n"
     "        return\n"
     "done:\n"
     "        movlb   0\n"
     "        return\n"
     "        end\n",
     "CODEPAGE NAME=low START=0x0 END=0x3FF\n"
     "CODEPAGE NAME=high START=0x400 END=0x7FFF\n"
     "ACCESSBANK NAME=acs START=0x0 END=0x7F\n"
     "DATABANK NAME=gpr1 START=0x100 END=0x1FF\n"
     "ACCESSBANK NAME=sfr START=0xF80 END=0xFFF PROTECTED\n"
     "SECTION NAME=.code ROM=high\n"
     "SECTION NAME=.udata RAM=gpr1\n"
     "SECTION NAME=.udata_acs RAM=acs\n"},
    {"16f877a", "PIC16F877A", 1,
     "        list p=16f877a\n"
     "        global  fn, var\n"
     "        udata\n"
     "var     res 1\n"
     "        code\n"
     "fn:\n"
     "        banksel var\n"
     "        incf    var, f\n"
     "        pagesel fn\n"
     "        call    fn\n"
     "        goto    fn\n"
     "        movlw   HIGH(fn)\n"
     "        movlw   LOW(fn)\n"
     "        bankisel var\n"
     "        return\n"
     "        end\n",
     "CODEPAGE NAME=page0 START=0x0 END=0x7FF\n"
     "CODEPAGE NAME=page2 START=0x1000 END=0x17FF\n"
     "DATABANK NAME=gpr3 START=0x190 END=0x1EF\n"
     "SECTION NAME=.code ROM=page2\n"
     "SECTION NAME=.udata RAM=gpr3\n"},
    {"16f84a", "PIC16F84A", 1,
     "        list p=16f84a\n"
     "        global  fn, var\n"
     "        udata\n"
     "var     res 1\n"
     "        code\n"
     "fn:\n"
     "        banksel var\n"
     "        incf    var, f\n"
     "        call    fn\n"
     "        goto    fn\n"
     "        return\n"
     "        end\n",
     "CODEPAGE NAME=page0 START=0x0 END=0x3FF\n"
     "DATABANK NAME=gpr0 START=0x0C END=0x4F\n"
     "SECTION NAME=.code ROM=page0\n"
     "SECTION NAME=.udata RAM=gpr0\n"},
    {"16f57", "PIC16F57", 1,
     "        list p=16f57\n"
     "        global  fn, var\n"
     "        udata\n"
     "var     res 1\n"
     "        code\n"
     "fn:\n"
     "        banksel var\n"
     "        incf    var, f\n"
     "        pagesel fn\n"
     "        call    fn\n"
     "        goto    fn\n"
     "        movlw   LOW(fn)\n"
     "        retlw   0\n"
     "        end\n",
     "CODEPAGE NAME=page0 START=0x0 END=0x1FF\n"
     "CODEPAGE NAME=page3 START=0x600 END=0x7FF\n"
     "DATABANK NAME=gpr3 START=0x70 END=0x7F\n"
     "SECTION NAME=.code ROM=page3\n"
     "SECTION NAME=.udata RAM=gpr3\n"},
    {"12f509", "PIC12F509", 1,
     "        list p=12f509\n"
     "        global  fn, var\n"
     "        udata\n"
     "var     res 1\n"
     "        code\n"
     "fn:\n"
     "        banksel var\n"
     "        incf    var, f\n"
     "        pagesel fn\n"
     "        call    fn\n"
     "        goto    fn\n"
     "        retlw   0\n"
     "        end\n",
     "CODEPAGE NAME=page0 START=0x0 END=0x1FF\n"
     "CODEPAGE NAME=page1 START=0x200 END=0x3FF\n"
     "DATABANK NAME=gpr1 START=0x30 END=0x3F\n"
     "SECTION NAME=.code ROM=page1\n"
     "SECTION NAME=.udata RAM=gpr1\n"},
};

// Assembles the object (gpasm -c -C) and links it (gplink -c): "obj.o" and "linked.cof".
void assembleAndLink(const TempFolder& folder, const CoreObject& object)
{
    // The tools run with the folder as their working directory, so the file names on their command
    // lines are relative to it.
    testing::writeTextFile(folder.file("obj.asm"), object.source);
    testing::writeTextFile(folder.file("script.lkr"), object.script);
    const testing::ToolRun gpasm =
        testing::runTool({"gpasm", "-c", "-C", "-p", object.part, "obj.asm"}, folder.path(), std::chrono::seconds(60));
    // A fatal assertion in a helper returns only from the helper. Callers therefore wrap the call
    // in ASSERT_NO_FATAL_FAILURE, or they would go on to open files that were never written.
    ASSERT_EQ(gpasm.exitStatus, 0) << gpasm.output;
    const testing::ToolRun gplink = testing::runTool(
        {"gplink", "-c", "-s", "script.lkr", "-o", "linked.hex", "obj.o"}, folder.path(), std::chrono::seconds(60));
    ASSERT_EQ(gplink.exitStatus, 0) << gplink.output;
}

class CoffOfGputils : public ::testing::TestWithParam<CoreObject> {
protected:
    TempFolder folder;
};

TEST_P(CoffOfGputils, ReaderAgreesWithGpvoOnObjectsAndLinkedFiles)
{
    ASSERT_NO_FATAL_FAILURE(assembleAndLink(folder, GetParam()));
    // The object still has its relocations and unplaced sections, while the linked file has final
    // addresses, so the two calls exercise different parts of the reader.
    expectReaderAgreesWithGpvo(folder.file("obj.o"), GetParam().unit);
    expectReaderAgreesWithGpvo(folder.file("linked.cof"), GetParam().unit);
}

// Each relocation of the object applied with the symbol values and section addresses gplink chose
// gives gplink's words.
TEST_P(CoffOfGputils, RelocatorsWriteTheWordsGplinkWrites)
{
    const CoreObject& object = GetParam();
    ASSERT_NO_FATAL_FAILURE(assembleAndLink(folder, object));
    DeviceDatabase database(devicesDat());
    DEVICE_RECORD record;
    // The database is searched by its own name for the part, such as PIC18F452, while gpasm takes
    // 18f452; this is why CoreObject carries both.
    ASSERT_TRUE(database.FindDeviceRecord(object.partName, record));
    const CoffPartFacts part = PartFactsOf(record);
    TCoff obj, linked;
    obj.Open(folder.file("obj.o"));
    linked.Open(folder.file("linked.cof"));
    // Final symbol values by name, as gplink chose them. emplace keeps the first value when a name
    // occurs twice. A relocation against a name that is absent makes values.at() throw, which
    // googletest reports as a failure.
    std::map<std::string, uint32_t> values;
    for (uint32_t i = 0; i < linked.SymbolCount(); ++i)
        if (linked.GetSymbol(i).kind == coff::entry_kind::Symbol)
            values.emplace(linked.GetSymbolName(linked.GetSymbol(i).name()), linked.GetSymbol(i).n_value());
    unsigned relocated = 0;
    for (uint32_t n = 0; n < obj.SectionCount(); ++n) {
        // Not const: the relocations are applied to the reader's copy of the data in memory, and
        // obj.o itself stays as it was.
        coff::tSectionInfo& s = obj.GetSection(n);
        if (s.relocations.empty())
            continue;
        const std::string name = obj.GetSymbolName(s.header.s_name);
        // Sections are paired by name, since their order in the linked file may differ from that
        // in the object. If a name occurred more than once, the last one would be used.
        const coff::tSectionInfo* target = nullptr;
        for (uint32_t m = 0; m < linked.SectionCount(); ++m)
            if (linked.GetSymbolName(linked.GetSection(m).header.s_name) == name)
                target = &linked.GetSection(m);
        ASSERT_NE(target, nullptr) << name;
        for (const coff::coff_reloc& r : s.relocations) {
            const std::string symbol = obj.GetSymbolName(obj.GetSymbol(r.r_symndx).name());
            // r_vaddr serves directly as a byte index into the data, which relies on the object's
            // sections starting at address 0.
            uint16_t w = coff::GetU16(&s.data[r.r_vaddr]);
            // The second word is read only if four bytes remain. With 10 bytes of data, a
            // relocation at 6 reads bytes 8 and 9, but one at 8 is on the last word and gets 0.
            uint16_t w2 = r.r_vaddr + 4 <= s.data.size() ? coff::GetU16(&s.data[r.r_vaddr + 2]) : 0;
            // The value is the linked symbol plus the relocation's offset: with total at 0x100,
            // the operand total+1 gives 0x101. The section's linked address and the place inside
            // it are passed as well, because a relative branch depends on where it stands.
            const CoffRelocationSite site{.type = r.r_type, .value = int64_t(values.at(symbol)) + r.r_offset,
                                          .offset = r.r_offset, .sectionAddress = target->header.s_paddr,
                                          .sectionSize = s.header.s_size, .place = r.r_vaddr};
            const RelocationOutcome outcome = ApplyCoffRelocation(part, site, w, w2);
            ASSERT_EQ(outcome.result, RelocationResult::Done) << "type " << r.r_type;
            // Written back before the next relocation is read, so that two relocations on the same
            // word build on each other. The second word is stored only when the outcome says it
            // was changed.
            coff::SetU16(&s.data[r.r_vaddr], w);
            if (outcome.secondWord)
                coff::SetU16(&s.data[r.r_vaddr + 2], w2);
            ++relocated;
        }
        // The whole section is compared after its last relocation, so a byte that no relocation
        // should have touched is checked too.
        EXPECT_EQ(s.data, target->data) << name;
    }
    // Guards against an empty run. Four is what the shortest source, the 16f84a one, can give: its
    // banksel, incf, call and goto each name a symbol.
    EXPECT_GE(relocated, 4u);
}

// The prefix gives names such as p18f452, so a test can be picked by its part.
INSTANTIATE_TEST_SUITE_P(Cores, CoffOfGputils, ::testing::ValuesIn(kObjects),
                         [](const ::testing::TestParamInfo<CoreObject>& info) { return std::string("p") + info.param.part; });

class CoffImportThroughZulc : public ::testing::Test {
protected:
    // Assembles each (name, source) as an object, compiles prog.c with them; answers zulc's status.
    int compile(const std::vector<std::pair<std::string, std::string>>& objects, const std::string& program)
    {
        // The objects land beside prog.c under the names its #import lines use. The -C option
        // matters: ObjectsThatCannotBeImported assembles without it, and the import refuses that
        // object.
        for (const auto& [name, source] : objects) {
            testing::writeTextFile(folder.file(name + ".asm"), source);
            const testing::ToolRun run = testing::runTool({"gpasm", "-c", "-C", name + ".asm"}, folder.path(),
                                                          std::chrono::seconds(60));
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value. After a failed assembly zulc still runs, and its status is
            // returned.
            EXPECT_EQ(run.exitStatus, 0) << run.output;
        }
        return test::runZulc(folder.write("prog.c", program), {"+DF"}, folder.file("zulc.out"));
    }
    std::string errors() const { return readFile(folder.file("prog.err")); }

    TempFolder folder;
};

// A PIC18 routine called twice from C: BANKSEL, banked and access operands, MOVFF, LFSR,
// HIGH/LOW, CALL, GOTO, RCALL, BRA and BZ, run on the chip.
const char* const kRunnablePic18 =
    "        list p=18f452\n"
    "        #include <p18f452.inc>\n"
    "        global  bump, total\n"
    "        udata\n"
    "total   res 2\n"
    "where   res 2\n"
    "        global  where\n"
    "        udata_acs\n"
    "fast    res 1\n"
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

TEST_F(CoffImportThroughZulc, AnImportedPic18RoutineRunsInGpsim)
{
    // The program never declares bump; the name comes from the object's global line. The value 7
    // in after shows that both calls returned to main, and the endless loop then keeps the
    // variables as they are.
    ASSERT_EQ(compile({{"lib", kRunnablePic18}}, "#device PIC18F452\n"
                                         "#import(FILE=lib.o, COFF)\n"
                                         "int8 after;\n"
                                         "void main() {\n"
                                         "   bump();\n"
                                         "   bump();\n"
                                         "   after = 7;\n"
                                         "   while (1) ;\n"
                                         "}\n"),
              0)
        << readFile(folder.file("zulc.out")) << errors();
    const std::map<std::string, uint16_t> symbols = test::readSymbolAddresses(folder.file("prog.sym"));
    const testing::SimResult run = testing::runCompiled(folder.file("prog.hex"), "p18f452", 20000);
    // bump: total += 1, total+1 := total, then total+1 += 1 in helper (the BZ skips the second).
    EXPECT_EQ(run.ramValue(symbols.at("total"), 1), 2u);
    // From zeroed RAM, the first call leaves total = 1 and total+1 = 2. The second raises total to
    // 2, copies it over total+1 and adds one in helper, which gives 3.
    EXPECT_EQ(run.ramValue(symbols.at("total") + 1, 1), 3u);
    EXPECT_EQ(run.ramValue(symbols.at("after"), 1), 7u);
    // The .cof carries the object's sections under their new names, and bump where it was placed.
    DeviceDatabase database(devicesDat());
    TCoff coff(&database);
    coff.Open(folder.file("prog.cof"));
    bool renamed = false;
    for (uint32_t n = 0; n < coff.SectionCount(); ++n)
        renamed |= coff.GetSymbolName(coff.GetSection(n).header.s_name) == ".code_lib.o";
    EXPECT_TRUE(renamed);
    // An optional, so that a missing symbol is told apart from a routine placed at address 0; the
    // assertion below must come before the value is used.
    std::optional<uint32_t> bump;
    for (uint32_t i = 0; i < coff.SymbolCount(); ++i)
        if (coff.GetSymbol(i).kind == coff::entry_kind::Symbol && coff.GetSymbolName(coff.GetSymbol(i).name()) == "bump")
            bump = coff.GetSymbol(i).n_value();
    ASSERT_TRUE(bump);
    // The routine stores LOW(bump) at where and HIGH(bump) in the byte after it, so the two bytes
    // read as one little-endian number. A bump at 0x0234 would leave 0x34 and 0x02. This ties the
    // relocated literals to the address in the .cof.
    EXPECT_EQ(run.ramValue(symbols.at("where"), 2), *bump);
    expectReaderAgreesWithGpvo(folder.file("prog.cof"), 2);
}

TEST_F(CoffImportThroughZulc, ErrorsOfTheImport)
{
    // Ends just after the code directive, so each case can add extern lines first and then its own
    // body for f.
    const std::string head = "        list p=18f452\n        #include <p18f452.inc>\n        global  f\n        code\n";
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    // Each source assembles without error and fails only once zulc places it. f+1 is an odd byte
    // address, which CALL cannot encode. f+0x1000 is 4096 bytes away, while BRA reaches about
    // 2048. In the last case the destination is known only after the second object is imported.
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
        // Supplies dest at 0xFF9, the address of PCL. Without this object the case would stop at
        // an unresolved symbol instead. The test is on the text of the case's title, so the two
        // strings must be changed together.
        if (std::string(c.what) == "MOVFF to PCL")
            objects.emplace_back("pcl", "        list p=18f452\n        global  dest\nsfr     udata   0xFF9\n"
                                        "dest    res 1\n        end\n");
        const std::string program = std::string("#device PIC18F452\n#import(FILE=lib.o, COFF)\n") +
                                    (objects.size() > 1 ? "#import(FILE=pcl.o, COFF)\n" : "") + "void main() { f(); }\n";
        // The cases share one folder, and each overwrites lib.o and prog.c. Their messages differ,
        // so text left in prog.err by an earlier case could not satisfy a later one.
        EXPECT_NE(compile(objects, program), 0);
        EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    }
}

TEST_F(CoffImportThroughZulc, ObjectsThatCannotBeImported)
{
    testing::writeTextFile(folder.file("v2.asm"), "        list p=18f452\n        code\nf:\n        return\n        end\n");
    // Assembled by hand, since compile() passes -C to gpasm; leaving that option out is what makes
    // this object unacceptable.
    ASSERT_EQ(testing::runTool({"gpasm", "-c", "v2.asm"}, folder.path(), std::chrono::seconds(60)).exitStatus, 0);
    // The object list is empty because v2.o is already in the folder. main does not call f, so the
    // error comes from the import itself and not from a use of the routine.
    EXPECT_NE(compile({}, "#device PIC18F452\n#import(FILE=v2.o, COFF)\nvoid main() {}\n"), 0);
    EXPECT_NE(errors().find("COFF file 'v2.o' is corrupt; recompile module."), std::string::npos) << errors();

    // The same object without the COFF keyword: the refusal now concerns the form of the
    // directive, and a different message is expected.
    EXPECT_NE(compile({}, "#device PIC18F452\n#import(FILE=v2.o)\nvoid main() {}\n"), 0);
    EXPECT_NE(errors().find("This linker function is not available in this compiler version"), std::string::npos);
}

}  // namespace
}  // namespace zul::compiler
