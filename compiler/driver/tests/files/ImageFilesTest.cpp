// The output files of a program put into the code images directly: the HEX image runs in gpsim,
// gpdasm reads the listed instructions from it, the ID checksum is the sum of what the HEX file
// holds, the last program word is kept, and the line/address table and line map exist with or
// without a listing.
#include "HexDecoding.h"
#include "OutputFixture.h"

#include "ConfigurationWords.h"
#include "HexOutput.h"
#include "LineMap.h"
#include "SessionWriters.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "Target.h"

#include "Gpsim.h"
#include "Gputils.h"

#include <regex>

namespace zul::compiler {
namespace {

using test::decodeHex;
using test::readFile;
using test::readLines;

class ImageFiles : public test::OutputFixture {
protected:
    void SetUp() override {
        OutputFixture::SetUp();
        tables.parse.program().programMemory().InitCodeImages();
    }
    void put(uint32_t address, isa::Op op, uint16_t operand, uint16_t line = 2) {
        const isa::InstructionSet& isa = *session.target().instructionSet();
        tables.parse.program().programMemory().PutCodeImageEntry(
            isa::InsnEntry{.code = *isa.code(op), .operand = operand, .sourceLine = line}, address);
    }
    // main stores 0x2A at 0x20 and calls a routine that stores 0x55 at 0x21, then waits.
    void placeProgram() {
        put(0, isa::Op::Goto, 4, 2);
        put(1, isa::Op::SecondWord, 0, 2);
        put(4, isa::Op::MovLW, 0x2A, 3);
        put(5, isa::Op::MovWF, 0x20, 3);
        put(6, isa::Op::Call, 12, 4);
        put(7, isa::Op::SecondWord, 0, 4);
        put(8, isa::Op::Goto, 8, 5);
        put(9, isa::Op::SecondWord, 0, 5);
        put(12, isa::Op::MovLW, 0x55, 7);
        put(13, isa::Op::MovWF, 0x21, 7);
        put(14, isa::Op::Return, 0, 8);
    }
    void fuses(const std::string& list) {
        uint8_t status = code::NoErrors;
        session.configurationWords().ParseFusesDirective(list, status);
        ASSERT_EQ(status, code::NoErrors);
    }
    void id(const std::string& list) {
        uint8_t status = code::NoErrors;
        session.configurationWords().ParseIdDirective(list, status);
        ASSERT_EQ(status, code::NoErrors);
    }
    // Phase H with its checksum, then phase L.
    std::string writeHex(uint16_t kind = 0) {
        tables.parse.program().romData().AddFuseAndIdData();
        tables.parse.program().romData().CompleteIdChecksum();
        const std::string path = folder.file(kind == 2 ? "prog.bin" : kind == 1 ? "prog.h16" : "prog.hex");
        WritersOf(session, tables).WriteHexOutput(SessionLinked(session, tables), path, kind);
        EXPECT_EQ(session.diagnostics().errorCount(), 0u);
        return path;
    }
    // The line records of an eight-line source, as the reader leaves them.
    void writeLineRecords() {
        const std::string path = folder.file("prog.$$$");
        ASSERT_TRUE(session.reader().OpenIntermediateFile(path));
        session.reader().CloseIntermediateFile(false);
        std::string text;
        const char* lines[] = {"#device PIC18F452", "void sub() {", "  y = 0x55;", "}",
                               "void main() {",     "  x = 0x2A;",  "  sub();",    "}"};
        for (int n = 1; n <= 8; ++n)
            text += std::string(lines[n - 1]) + " A" + std::string(5 - std::to_string(n).size(), ' ') +
                    std::to_string(n) + " :\n";
        folder.write("prog.$$$", text + "\x1a");
    }
};

TEST_F(ImageFiles, TheHexImageRunsInGpsim) {
    placeProgram();
    fuses("HS,NOWDT,NOLVP");
    const std::string path = writeHex();
    const zul::testing::SimResult result = zul::testing::runHex(path, "p18f452", 200);
    EXPECT_EQ(result.ram(0x20), 0x2A) << result.simulatorOutput();
    EXPECT_EQ(result.ram(0x21), 0x55);
}

TEST_F(ImageFiles, GpdasmReadsEachListedInstructionFromTheHexImage) {
    placeProgram();
    writeLineRecords();
    const std::string hexPath = writeHex();
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(hexPath, "p18f452");
    WritersOf(session, tables)
        .WriteListingFile(SessionLinked(session, tables), folder.file("prog.lst"), folder.file("prog.sym"), 1, "QOI",
                          "3.190");
    ASSERT_EQ(session.diagnostics().errorCount(), 0u);

    // "List/Opcode" code lines: address, word, second word or blanks, line number, instruction.
    const std::regex codeLine("^([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{4}| {4}) +[0-9]+ (\\S+).*$");
    unsigned checked = 0;
    for (const std::string& line : readLines(folder.file("prog.lst"))) {
        std::smatch m;
        if (!std::regex_match(line, m, codeLine)) continue;
        const uint32_t address = std::stoul(m[1].str(), nullptr, 16);
        ASSERT_TRUE(gpdasm.count(address)) << line;
        EXPECT_EQ(m[4].str(), gpdasm.at(address)) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 8u);
}

// The ID words of #id CHECKSUM are the sum of the program memory and configuration words the HEX
// file holds: words it leaves out are erased (0xFFFF), a fill value and #rom bytes count as written.
TEST_F(ImageFiles, IdChecksumIsTheSumOfWhatTheHexFileHolds) {
    for (const bool fill : {false, true}) {
        test::TempFolder scratch;
        CompileSession fresh{target, arguments, nullptr};
        LinkTables freshTables{fresh};
        fresh.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        fresh.diagnostics().Reset(2);
        fresh.part().ResetTargetOptions();
        ASSERT_TRUE(fresh.part().SelectDevice("PIC18F452"));
        fresh.configurationWords().InitFuseWords();
        freshTables.parse.program().programMemory().InitCodeImages();
        const isa::InstructionSet& isa = *fresh.target().instructionSet();
        freshTables.parse.program().programMemory().PutCodeImageEntry(
            isa::InsnEntry{.code = *isa.code(isa::Op::Goto), .operand = 0x40}, 0);
        freshTables.parse.program().programMemory().PutCodeImageEntry(
            isa::InsnEntry{.code = *isa.code(isa::Op::SecondWord)}, 1);
        uint8_t status = code::NoErrors;
        fresh.configurationWords().ParseFusesDirective("HS,NOWDT", status);
        fresh.configurationWords().ParseIdDirective("CHECKSUM", status);
        freshTables.parse.program().romData().AddRomDataByte(0x100, 0x12, status);
        if (fill) freshTables.parse.program().romData().SetRomFillValue(0x1234);
        freshTables.parse.program().romData().AddFuseAndIdData();
        freshTables.parse.program().romData().CompleteIdChecksum();
        const std::string path = scratch.file("prog.hex");
        WritersOf(fresh, freshTables).WriteHexOutput(SessionLinked(fresh, freshTables), path, 0);

        const test::DecodedHex image = decodeHex(readFile(path), HexForm::Inhx32);
        auto byteAt = [&](uint32_t a) { return image.bytes.count(a) ? image.bytes.at(a) : uint8_t(0xFF); };
        uint16_t sum = 0;
        for (uint32_t word = 0; word < fresh.part().RomSize(); ++word)
            sum = static_cast<uint16_t>(sum + (byteAt(2 * word) | byteAt(2 * word + 1) << 8));
        for (uint32_t k = 0; k < fresh.part().FuseWordCount(); ++k)
            sum = static_cast<uint16_t>(sum + (byteAt(0x300000 + 2 * k) | byteAt(0x300001 + 2 * k) << 8));
        const std::array<uint16_t, 4> ids = ChecksumIdWords(sum);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(byteAt(0x200000 + 2 * k) | byteAt(0x200001 + 2 * k) << 8, ids[k]) << "fill " << fill << " " << k;
    }
}

TEST_F(ImageFiles, TheLastProgramWordIsWrittenOnceAndKeptInTheBinaryImage) {
    const uint32_t last = session.part().RomSize() - 1;
    put(0, isa::Op::Nop, 0);
    put(last, isa::Op::Sleep, 0);
    const test::DecodedHex image = decodeHex(readFile(writeHex(0)), HexForm::Inhx32);
    EXPECT_EQ(image.timesWritten.at(2 * last), 1);
    EXPECT_EQ(image.bytes.at(2 * last), 0x03);

    const std::string binary = readFile(writeHex(2));
    ASSERT_EQ(binary.size(), 2 * (last + 1));
    EXPECT_EQ(binary[2 * last], 0x03);
}

TEST_F(ImageFiles, LineTableAndLineMapWithoutAListing) {
    placeProgram();
    writeLineRecords();
    const SessionLinked linked(session, tables);
    LineMap& map = linked.lineMap();
    EXPECT_EQ(map.LineAddresses().records().size(), 11u);
    LINE_MAP_RECORD record;
    unsigned records = 0, code = 0;
    while (map.NextLineMapRecord(record)) {
        ++records;
        code += record.codeFlag;
    }
    EXPECT_EQ(code, 8u);  // eight instructions, each two-word instruction once
    EXPECT_GT(records, code);
    // Read to its end, the map starts again on the next request; nothing was written to disk.
    EXPECT_TRUE(map.NextLineMapRecord(record));
    EXPECT_EQ(record.sourceLine, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("$qox$.dat")));
}

}  // namespace
}  // namespace zul::compiler
