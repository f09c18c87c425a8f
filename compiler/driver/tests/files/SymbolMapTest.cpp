// The symbol map of small placed programs on the PIC18F452: the lines of each data address in the
// normal and the old style, nameless parameters, variables without room, the interrupt save area,
// procedure scratch bytes, labels, memory spaces, the project files, warning 133, the file itself
// and the listing's operand texts.
#include "PlacedPartFixture.h"

#include "CompileRunner.h"

#include "Diagnostics.h"
#include "OutputFiles.h"
#include "ProcedureStore.h"
#include "SessionPrograms.h"
#include "SessionWriters.h"
#include "SourceReader.h"
#include "SymbolMap.h"

#include <sstream>

namespace zul::compiler {
namespace {

// The placed program as the link would give it, its procedure list a mark of its place.
PlacedAddresses PlacedProgram() {
    // The two marks are the normal and the old style's procedure text. Neither occurs among the
    // data lines, so dataLines() can cut the output exactly where the procedure list begins.
    PlacedAddresses placed;
    placed.SetProcedureAddressLists("[procedures]\n", "[old procedures]\n");
    return placed;
}

// A test declares identifiers through ids, gives them addresses through the placing calls or by
// setting location directly, and then reads the map back as text. The shared state comes from
// PlacedPart; only the placed addresses are added here.
class Symbols : public test::PlacedPart {
protected:
    void SetUp() override { PlacedPart::SetUp(); }
    // Each call writes a fresh map from the current session, so whatever a test declares or places
    // must be done before it. The line ends are stripped, and the last one adds no empty element.
    std::vector<std::string> lines(bool old = false) {
        std::ostringstream out;
        SymbolMap(SessionLinked(session, parse, placed), FileOutputOf(session)).WriteSymbols(out, old);
        std::vector<std::string> result;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    // The lines up to the procedure list: the data addresses.
    std::vector<std::string> dataLines(bool old = false) {
        std::vector<std::string> all = lines(old);
        // If the mark is missing, find gives end() and the whole output comes back, so a
        // comparison with the data lines then fails instead of reading out of range.
        return {all.begin(), std::find(all.begin(), all.end(), old ? "[old procedures]" : "[procedures]")};
    }
    // Covers globals, the return variable and aliases only. Parameters and locals need a separate
    // locals() call afterwards, because they start above the last address the globals took.
    void placeAll() {
        globals();
        memory.PlaceReturnAndAliases();
    }

    PlacedAddresses placed = PlacedProgram();
};

TEST_F(Symbols, EachAddressListsWhatLivesThere) {
    ids.DeclareIdentifier(name("_RETURN_"), id_kind::Var, type_code::Byte, 0, 8, AttributeBit(id_attr::Al));
    var("flag", 1);
    var("count", 16);
    var("letter", 8);
    var("ready", 1);
    const uint16_t main = function("main");
    const uint16_t p = ids.DeclareIdentifier(name("p"), id_kind::Para, type_code::Word, main, 16, 0);
    // The scope is still main here, so this second count does not clash with the global one and is
    // listed as main.count. SetCurrentScope(0) must come after it.
    var("count", 8);
    ids.SetCurrentScope(0);
    placeAll();
    locals(main);
    ASSERT_EQ(status, code::NoErrors);
    ASSERT_EQ(location(p), 0x006);

    // Both one-bit variables share byte 002, as bits 0 and 1, although count and letter are
    // declared between them. The 16-bit count then takes 003-004 and letter 005. Address 001 has
    // two lines, since _RETURN_ shares it with scratch.
    const std::vector<std::string> expected = {
        "000     @SCRATCH",   "001     @SCRATCH", "001     _RETURN_", "002.0   flag",
        "002.1   ready",      "003-004 count",    "005     letter",
        "006-007 main.p",  // locals start at the committed mark 0x005 + 1
        "008     main.count",
    };
    EXPECT_EQ(dataLines(), expected);
}

TEST_F(Symbols, OldStyleNamesFirstAndNoCompilerLines) {
    var("flag", 1);
    var("count", 16);
    placeAll();
    // Names are padded to 60 columns: 4 + 56 for flag, 5 + 55 for count. The address has five
    // digits, and flag shows its byte without a bit number.
    const std::vector<std::string> expected = {
        std::string("flag") + std::string(56, ' ') + " DATA   00002",
        std::string("count") + std::string(55, ' ') + " DATA   00003",
    };
    EXPECT_EQ(dataLines(true), expected);
}

TEST_F(Symbols, VariablesWithoutRoomAreListedFirstAndNoted) {
    var("small", 8);
    // 0x700 bytes are 1792, more than the 1536 bytes of RAM on the PIC18F452. The failure does not
    // stop the placing: after still gets 003, directly behind small.
    var("huge", 0x700 * 8);
    var("after", 8);
    placeAll();
    EXPECT_EQ(status, code::NotEnoughRam);
    const std::vector<std::string> all = lines();
    const std::vector<std::string> expected = {
        "000     @SCRATCH",
        " na     huge",
        "001     @SCRATCH",
        "002     small",
        "003     after",
        "",
        "*** na indicates variables that would not fit into memory",
        "[procedures]",
    };
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 8), expected);
    // The old style has no scratch lines, so the variable without room is its very first row, with
    // "00 na" where the five digits would be.
    EXPECT_EQ(dataLines(true)[0], "huge" + std::string(56, ' ') + " DATA   00 na");
}

TEST_F(Symbols, NamelessParametersCountPerAddress) {
    const uint16_t apart = ids.DeclareGeneratedFunction(name("@MUL88"), 1, 2, type_code::Byte);
    const uint16_t shared = ids.DeclareGeneratedFunction(name("@DIV88"), 1, 2, type_code::Byte);
    // The two parameters have the identifiers directly after their function's. Numbering restarts
    // at each address, so parameters at 0x20 and 0x21 are both P1, while two at 0x30 become P1 and
    // P2.
    ids.entry(apart + 1).location = 0x20;
    ids.entry(apart + 2).location = 0x21;
    ids.entry(shared + 1).location = 0x30;
    ids.entry(shared + 2).location = 0x30;
    const std::vector<std::string> all = dataLines();
    auto has = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); };
    EXPECT_TRUE(has("020     @MUL88.P1"));
    EXPECT_TRUE(has("021     @MUL88.P1"));
    EXPECT_TRUE(has("030     @DIV88.P1"));
    EXPECT_TRUE(has("030     @DIV88.P2"));
}

TEST_F(Symbols, SaveAreaAndProcedureScratchBytes) {
    function("main");
    function("unused");
    ids.SetCurrentScope(0);
    // The argument reserves three bytes for the interrupt area, and the result is its first
    // address: 002 to 004 in the expected lines.
    EXPECT_EQ(globals(3), 0x002);
    // main is called and has two scratch bytes; a procedure never called shows none.
    ProcedureStore& store = parse.program().procedures();
    for (const char* name : {"main", "unused"}) {
        // The loop variable hides the fixture's name() method, hence this->.
        store.BeginProcedure(this->name(name), 0, 0, status, false, 0);
        store.EndProcedure(0, status);
        PROC_RECORD& record = store.procedure(store.count());
        // Slots are filled from index 1. The addresses 6 and 8 are deliberately not adjacent: a
        // map that listed a run of two bytes from the first slot would show 007 instead of 008.
        record.scratchSlots[1] = 0x006;
        record.scratchSlots[2] = 0x008;
        record.scratchBytes = 2;
        record.callsFromMain = std::string(name) == "main" ? 1 : 0;
    }
    ASSERT_EQ(status, code::NoErrors);
    const std::vector<std::string> expected = {
        "000     @SCRATCH",        "001     @SCRATCH",      "002     @INTERRUPT_AREA", "003     @INTERRUPT_AREA",
        "004     @INTERRUPT_AREA", "006     main.@SCRATCH", "008     main.@SCRATCH",
    };
    EXPECT_EQ(dataLines(), expected);
}

TEST_F(Symbols, BlocksAfterTheDataAddresses) {
    const uint16_t main = function("main");
    for (const char* p : {"a", "b", "c"}) ids.DeclareIdentifier(name(p), id_kind::Para, type_code::Byte, main, 8, 0);
    uint16_t label = 0, other = 0;
    ids.FindOrDeclareLabel(true, name("again"), label, other, status);
    placed.AddLabel(label, 0x123);
    ids.SetCurrentScope(0);
    MemoryTypeRecord external;
    external.readFunction = name("main");
    // Start and length, not start and end: 0x2000 + 0x100 - 1 gives the 20FF of the expected range
    // line.
    external.ranges[0] = {0x2000, 0x100, 0};
    external.rangeCount = 1;
    memory.DeclareTypemod(name("ext"), external, status);
    ASSERT_EQ(status, code::NoErrors);
    ids.IsTypemodName(name("ext"), true);
    const uint16_t table = var("table", 16, AttributeBit(id_attr::TypeM));
    // The 16-bit table gets 2000-2001 in the ext space and is listed in that space's block.
    memory.PlaceInTypemod(table, status);
    placeAll();
    session.reader().setMainSourcePath("/work/prog.c");

    const std::vector<std::string> all = lines();
    const auto from = std::find(all.begin(), all.end(), "[procedures]");
    ASSERT_NE(from, all.end());
    const std::vector<std::string> expected = {
        "[procedures]",
        "0123  again",
        "",
        "User Memory space: ext, Range: 2000 to 20FF",
        " 2000-2001  table",
        "",
        "Project Files:",
        "    /work/prog.c",
        "",
        "Compiler Settings:",
        "    Processor:      PIC18F452",
    };
    // Keeps the range built below from running past the end of the output. Lines after the
    // processor setting are not compared.
    ASSERT_GE(static_cast<size_t>(all.end() - from), expected.size());
    EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(expected.size())), expected);
    const std::vector<std::string> old = lines(true);
    EXPECT_NE(std::find(old.begin(), old.end(), "again" + std::string(55, ' ') + " ADDR   0123"), old.end());
}

TEST_F(Symbols, UnusedVariablesAreWarnedOnce) {
    session.diagnostics().Reset(kShowWarningsBit | 2);
    const uint16_t used = var("used", 8);
    var("unused", 8);
    var("@internal", 8);
    memory.DeclareLocatedVariable(false, name("port"), 0, status, 0xF81);
    ids.side(used).referenced = true;
    placeAll();
    // The returned lines are dropped; the call is made for the warnings that writing the map
    // raises. Of the four variables only unused counts: used is referenced, @internal has a
    // compiler-style name and port sits at a fixed address.
    lines();
    EXPECT_EQ(session.diagnostics().warningCount(), 1u);
}

TEST_F(Symbols, TheFileIsCreatedAndListed) {
    test::TempFolder folder;
    var("x", 8);
    placeAll();
    const std::string path = folder.file("prog.sym");
    SymbolMap(SessionLinked(session, parse, placed), FileOutputOf(session)).WriteSymbolFile(path, false);
    const std::vector<std::string> written = test::readLines(path);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[2], "002     x");
    ASSERT_EQ(session.outputFiles().list().size(), 1u);
    EXPECT_NE(session.outputFiles().list()[0].find("Symbols:"), std::string::npos);

    // The folder "missing" is never created, so opening the file fails, and the failure arrives as
    // a recorded error.
    SymbolMap(SessionLinked(session, parse, placed), FileOutputOf(session))
        .WriteSymbolFile(folder.file("missing/prog.sym"), false);
    EXPECT_EQ(session.diagnostics().GetFirstError().code, code::CannotOpenForWrite);
}

TEST_F(Symbols, OperandTextsOfTheListing) {
    const uint16_t w = var("w", 16);
    const uint16_t flag = var("flag", 1);
    const uint16_t b = var("b", 8);
    ids.entry(w).location = 0x020;
    // A bit variable's location is its byte address times 8 plus the bit: 0x025 * 8 + 3 = 0x12B.
    // The operand is asked for as byte 0x025, bit 3, and needs no ".3" since the name already
    // means that bit.
    ids.entry(flag).location = 0x025 * 8 + 3;
    ids.entry(b).location = 0x030;
    // Named objects, because map is used over many statements; a temporary would be gone after the
    // declaration of map.
    const SessionLinked lent(session, parse, placed);
    const LinkedProgram& linked = lent;
    const FileOutput output = FileOutputOf(session);
    SymbolMap map(linked, output);
    // A third argument of 8 stands for the whole byte, while 0 to 7 select a bit.
    EXPECT_EQ(map.FormatIdOperand(w, 0x020, 8), "w");
    EXPECT_EQ(map.FormatIdOperand(w, 0x021, 8), "w+1");
    EXPECT_EQ(map.FormatIdOperand(b, 0x030, 5), "b.5");
    EXPECT_EQ(map.FormatIdOperand(flag, 0x025, 3), "flag");
    // 0x12F - 0x030 = 255, far beyond the single byte of b; this offset is written with a space
    // before the plus, unlike w+1.
    EXPECT_EQ(map.FormatIdOperand(b, 0x12F, 8), "b +255");
    const uint16_t f = ids.DeclareGeneratedFunction(name("@MUL"), 1, 2, type_code::Byte);
    ids.entry(f + 1).location = 0x40;
    ids.entry(f + 2).location = 0x41;
    // Operand texts number nameless parameters from P0 by their position in the function, whereas
    // the map's lines number them from P1 at each address.
    EXPECT_EQ(map.FormatIdOperand(f + 1, 0x40, 8), "@MUL.P0");
    EXPECT_EQ(map.FormatIdOperand(f + 2, 0x41, 8), "@MUL.P1");
    EXPECT_EQ(map.ConstTableRomRangeText(b), "0,0 ");
}

}  // namespace
}  // namespace zul::compiler
