// The output files of a program laid out by the link phases (call tree, data memory, layout, label
// resolution): the HEX image runs in gpsim in both forms, gpdasm reads every listed instruction from
// it, the ID checksum matches the file, and the reports and the line map describe the program.
#include "HexDecoding.h"
#include "SessionPrograms.h"
#include "TestProgram.h"

#include "CodegenLinkPhases.h"
#include "ConfigurationWords.h"
#include "LineMap.h"
#include "SessionWriters.h"
#include "RomData.h"
#include "SourceReader.h"

#include "Gpsim.h"
#include "Gputils.h"

#include <regex>

namespace zul::compiler::test {
namespace {

using namespace type_code;
namespace pk = pr_kind;

// Builds a small program of two procedures, takes it through the link phases and checks what the
// output writers make of it. The constructor leaves the statements, fuses, ID request and line
// records in the shared session and tables; link() then lays the program out, and the writers read
// the result from the same objects. So each test makes its own program and calls link() once
// before it writes or reads any output.
class LaidOutProgram : public TestProgram {
public:
    // main: r8 := inc8(0x41); done := 0xA5. inc8 returns its parameter plus one.
    LaidOutProgram() {
        r8 = global("r8");
        done = global("done");
        function("inc8", {Byte});
        ProcedureBuilder(*this, "inc8")
            .Statement([&](EXPR_RECORD& r) {
                // The sum is left in the W operand, which the return statement then takes as its
                // value: the argument 0x41 comes back as 0x42.
                PushOp3(r, pk::Add, NewWOperandTyped(Byte), parameter("inc8", 1), NewConstOperandTyped(1, Byte));
                PushOp3(r, pk::Return, NewWOperandTyped(Byte), NewNoneOperand(), NewNoneOperand());
            })
            .Done();
        ProcedureBuilder(*this, "main")
            .Call("inc8", {NewConstOperandTyped(0x41, Byte)}, var(r8))
            .Move(var(done), NewConstOperandTyped(0xA5, Byte))
            .Done();
        session.diagnostics().Reset(2);
        session.configurationWords().InitFuseWords();
        uint8_t status = code::NoErrors;
        session.configurationWords().ParseFusesDirective("HS,NOWDT,NOLVP", status);
        session.configurationWords().ParseIdDirective("CHECKSUM", status);
        // This comes after both procedures are built, because the number of records is taken from
        // nextLine.
        writeLineRecords();
    }

    // The link phases and phase H as the driver runs them.
    void link() {
        CodegenLinkPhases phases(LinkPhaseTablesOf(session, tables.parse), tables.tree, tables.imports);
        phases.BuildCallTree();
        phases.AllocateProcedureRam();
        phases.LayoutProgram();
        tables.parse.program().romData().AddFuseAndIdData();
        phases.ResolveCodeLabels();
        // The checksum covers the program words, so it has to wait until the labels are resolved
        // and the configuration data is in place; a word changed later would no longer match the
        // ID words.
        tables.parse.program().romData().CompleteIdChecksum();
        // A failed ASSERT leaves only this function, so the calling test still goes on to its next
        // line.
        ASSERT_EQ(session.diagnostics().errorCount(), 0u) << firstError().message;
    }
    // One line record per source line the statements were given.
    void writeLineRecords() {
        const std::string path = folder.file("prog.$$$");
        ASSERT_TRUE(session.reader().OpenIntermediateFile(path));
        session.reader().CloseIntermediateFile(false);
        std::string text;
        for (int n = 1; n <= nextLine + 2; ++n) {
            const std::string number = std::to_string(n);
            text += "statement " + number + " A" + std::string(5 - number.size(), ' ') + number + " :\n";
        }
        folder.write("prog.$$$", text + "\x1a");
    }
    std::string writeHex(uint16_t kind) {
        // The two forms get different names, so writing INHX16 leaves the INHX32 file in place for
        // comparison.
        const std::string path = folder.file(kind == 0 ? "prog.hex" : "prog16.hex");
        WritersOf(session, tables).WriteHexOutput(SessionLinked(session, tables), path, kind);
        EXPECT_EQ(session.diagnostics().errorCount(), 0u) << firstError().message;
        return path;
    }

    uint16_t r8 = 0, done = 0;
};

TEST(LaidOutProgram, TheHexImageRunsInGpsimAndBothFormsHoldTheSameMemory) {
    LaidOutProgram p;
    p.link();
    const zul::testing::SimResult result = zul::testing::runHex(p.writeHex(0), "p18f452", 20000);
    // 0x42 shows that the argument reached inc8 and the result came back. The 0xA5 is stored after
    // the call, so it shows that main went on after the return.
    EXPECT_EQ(result.ram(p.location(p.r8)), 0x42) << result.simulatorOutput();
    EXPECT_EQ(result.ram(p.location(p.done)), 0xA5);

    const DecodedHex wide = decodeHex(readFile(p.folder.file("prog.hex")), HexForm::Inhx32);
    const DecodedHex words = decodeHex(readFile(p.writeHex(1)), HexForm::Inhx16);
    // Whole maps are compared, so neither form may hold a byte that the other lacks, not even an
    // erased one.
    EXPECT_EQ(words.bytes, wide.bytes);
}

TEST(LaidOutProgram, GpdasmReadsEveryListedInstructionAndTheChecksumMatchesTheFile) {
    LaidOutProgram p;
    p.link();
    const std::string hexPath = p.writeHex(0);
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(hexPath, "p18f452");
    WritersOf(p.session, p.tables)
        .WriteListingFile(SessionLinked(p.session, p.tables), p.folder.file("prog.lst"), p.folder.file("prog.sym"), 0,
                          "QOI", "3.190");
    ASSERT_EQ(p.session.diagnostics().errorCount(), 0u);
    // Matches four hex digits, a colon, two spaces and the mnemonic. Other listing lines do not
    // match and are skipped.
    const std::regex codeLine("^([0-9A-F]{4}):  (\\S+).*$");
    unsigned checked = 0;
    for (const std::string& line : readLines(p.folder.file("prog.lst"))) {
        std::smatch m;
        if (!std::regex_match(line, m, codeLine)) continue;
        const uint32_t address = std::stoul(m[1].str(), nullptr, 16);
        ASSERT_TRUE(gpdasm.count(address)) << line;
        EXPECT_EQ(m[2].str(), gpdasm.at(address)) << line;
        ++checked;
    }
    // If the listing layout changed and no line matched, the loop would pass without comparing
    // anything; this lower bound prevents that.
    EXPECT_GT(checked, 5u);

    // The ID words: one hexadecimal digit each of the sum of every program word the file holds
    // (erased words as 0xFFFF) and of the configuration words.
    const DecodedHex image = decodeHex(readFile(hexPath), HexForm::Inhx32);
    // A byte missing from the file reads as erased, so a word that was left out adds 0xFFFF to the
    // sum.
    auto byteAt = [&](uint32_t a) { return image.bytes.count(a) ? image.bytes.at(a) : uint8_t(0xFF); };
    uint16_t sum = 0;
    for (uint32_t word = 0; word < p.session.part().RomSize(); ++word)
        sum = static_cast<uint16_t>(sum + (byteAt(2 * word) | byteAt(2 * word + 1) << 8));
    // Configuration words are two bytes apart from 0x300000, low byte first. The sum wraps at 16
    // bits, and the ID words at 0x200000 are not part of it.
    for (uint32_t k = 0; k < p.session.part().FuseWordCount(); ++k)
        sum = static_cast<uint16_t>(sum + (byteAt(0x300000 + 2 * k) | byteAt(0x300001 + 2 * k) << 8));
    const std::array<uint16_t, 4> ids = ChecksumIdWords(sum);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(byteAt(0x200000 + 2 * k) | byteAt(0x200001 + 2 * k) << 8, ids[k]) << k;
}

TEST(LaidOutProgram, ReportsAndLineMapDescribeTheProgram) {
    LaidOutProgram p;
    p.link();
    p.session.reader().setMainSourcePath(p.folder.file("prog.c"));
    OutputFileWriters writers = WritersOf(p.session, p.tables);
    const SessionLinked linked(p.session, p.tables);
    writers.WriteTreeOrStatsFile(linked, p.folder.file("prog.tre"), false);
    writers.WriteTreeOrStatsFile(linked, p.folder.file("prog.sta"), true);
    ASSERT_EQ(p.session.diagnostics().errorCount(), 0u);

    const std::vector<std::string> tree = readLines(p.folder.file("prog.tre"));
    // One line for the program, one for main and one for inc8, each call level indented by three
    // more spaces.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0], "\xC0\xC4prog");
    // main and inc8 in page 0 with their sizes in bytes.
    EXPECT_TRUE(std::regex_match(tree[1], std::regex("   \xC0\xC4main  0/[0-9]+  Ram=[0-9]+"))) << tree[1];
    EXPECT_TRUE(std::regex_match(tree[2], std::regex("      \xC0\xC4inc8  0/[0-9]+  Ram=[0-9]+"))) << tree[2];

    const std::vector<std::string> statistics = readLines(p.folder.file("prog.sta"));
    const auto functions = std::find(statistics.begin(), statistics.end(), "Page ROM  %  RAM  Functions:");
    // The search must succeed before the loop below steps two lines on from its result.
    ASSERT_NE(functions, statistics.end());
    std::vector<std::string> rows;
    // Skips the heading and the line under it, then reads up to a blank line or the end. The
    // function name is the text after the last space of a row.
    for (auto row = functions + 2; row != statistics.end() && !row->empty(); ++row)
        rows.push_back(row->substr(row->rfind(' ') + 1));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "main"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "inc8"), rows.end());

    // Every instruction of the line/address table once in the line map, a two-word one once.
    LINE_MAP_RECORD record;
    unsigned code = 0;
    while (linked.lineMap().NextLineMapRecord(record)) code += record.codeFlag;
    unsigned instructions = 0;
    const isa::InstructionSet& isa = *p.session.target().instructionSet();
    const std::vector<LINE_ADDRESS_RECORD>& table = linked.lineMap().LineAddresses().records();
    // A two-word instruction has two records in the table, and the inner step passes over the
    // second. Three records for a two-word and a one-word instruction therefore count as 2.
    for (size_t j = 0; j < table.size(); ++j, ++instructions)
        if (isa.isTwoWord(
                static_cast<const LinkedProgram&>(linked).programMemory().GetCodeImageEntry(table[j].codeAddress).code))
            ++j;
    // Without this, an empty table and an empty line map would agree at zero.
    EXPECT_GT(instructions, 0u);
    EXPECT_EQ(code, instructions);
}

}  // namespace
}  // namespace zul::compiler::test
