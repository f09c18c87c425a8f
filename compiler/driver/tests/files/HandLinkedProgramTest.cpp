// The output writers on a linked program made by hand, with no parse and no link: a compile session
// for a part, an empty parsed program on its ground, a few instructions and a data word put at known
// addresses, two labels and a global variable placed, the configuration and ID words and a few EEPROM
// bytes, moved into a LinkedProgram. Each file is read back by a reader of its own, not by the
// writer: the HEX image by the decoder of HexDecoding.h, the .cod by gpvc, the .cof by gpvo, the
// listing against gpdasm's reading of the HEX image and the symbol map as text; the words expected
// are the data sheets' encodings. The cases differ only in data, one part per core (and a PIC18 with
// program memory above 64 KB).
#include "HexDecoding.h"

#include "CoffFile.h"
#include "CoffImport.h"
#include "CodFile.h"
#include "CompileArguments.h"
#include "CompileSession.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "CallTree.h"
#include "OutputFileWriters.h"
#include "HexOutput.h"
#include "IdentifierTable.h"
#include "LinkedProgram.h"
#include "ParseStage.h"
#include "Pic12Target.h"
#include "Pic14Target.h"
#include "Pic18Target.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "SourceReader.h"
#include "SymbolMap.h"
#include "UserNames.h"

#include "CompileRunner.h"
#include "Gputils.h"
#include "Gpvc.h"
#include "Gpvo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace zul::compiler::hand_linked {
namespace {

using test::DecodedHex;
using test::decodeHex;
using test::readFile;
using test::readLines;

enum class Core { Pic18, Pic14, Pic12 };

// An instruction put into program memory and the word it is, as the data sheet encodes it.
struct PlacedInstruction {
    uint32_t address = 0;  // word address
    isa::Op op = isa::Op::Nop;
    uint16_t operand = 0;
    unsigned line = 0;            // its line of prog.c
    std::vector<uint16_t> words;  // the first word and, for a two-word instruction, the second
};

// One part and what is put into its program: a jump over the vectors to "top", a byte stored to
// "counter", "loop" jumping to itself, an instruction at the end of program memory and one word of
// data (as #rom puts it). Addresses of words are word addresses; the byte addresses of the
// configuration, ID and EEPROM bytes in the HEX image are those gpasm gives the part.
struct PartCase {
    const char* part;
    Core core;
    const char* fuses;
    std::vector<PlacedInstruction> instructions;
    std::pair<uint32_t, uint16_t> dataWord;  // word address, word
    uint32_t topLabelWord = 0;               // the word address of the label "top"
    uint32_t loopLabelWord = 0;              // the word address of the label "loop"
    uint16_t variableAddress = 0;            // the data address of the byte variable "counter"
    uint32_t configurationByte = 0;          // where the configuration words begin in the HEX image
    uint32_t idByte = 0;                     // where the ID words begin
    std::optional<uint32_t> eepromByte;      // where EEPROM data begins, if the part has EEPROM
    bool toolsShowBytes = false;             // gpvo and gpvc show code at byte addresses (else words)
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.part; }

using isa::Op;

const PartCase kCases[] = {
    {.part = "PIC18F452",
     .core = Core::Pic18,
     .fuses = "HS,NOWDT,NOLVP",
     .instructions = {{0, Op::Goto, 8, 2, {0xEF08, 0xF000}},
                      {8, Op::MovLW, 0x2A, 4, {0x0E2A}},
                      {9, Op::MovWF, 0x30, 4, {0x6E30}},
                      {10, Op::Goto, 10, 6, {0xEF0A, 0xF000}},
                      {0x3FFF, Op::Return, 0, 7, {0x0012}}},
     .dataWord = {0x100, 0x1234},
     .topLabelWord = 8,
     .loopLabelWord = 10,
     .variableAddress = 0x030,
     .configurationByte = 0x300000,
     .idByte = 0x200000,
     .eepromByte = 0xF00000,
     .toolsShowBytes = true},
    // Words above 64 KB: the image needs an extended-address record for them.
    {.part = "PIC18F8722",
     .core = Core::Pic18,
     .fuses = "HS,NOWDT,NOLVP",
     .instructions = {{0, Op::Goto, 0x8800, 2, {0xEF00, 0xF088}},
                      {0x8800, Op::MovLW, 0x2A, 4, {0x0E2A}},
                      {0x8801, Op::MovWF, 0x30, 4, {0x6E30}},
                      {0x8802, Op::Goto, 0x8802, 6, {0xEF02, 0xF088}},
                      {0xFFFF, Op::Return, 0, 7, {0x0012}}},
     .dataWord = {0x9000, 0xBEEF},
     .topLabelWord = 0x8800,
     .loopLabelWord = 0x8802,
     .variableAddress = 0x130,
     .configurationByte = 0x300000,
     .idByte = 0x200000,
     .eepromByte = 0xF00000,
     .toolsShowBytes = true},
    {.part = "PIC16F877A",
     .core = Core::Pic14,
     .fuses = "HS,NOWDT,NOLVP",
     .instructions = {{0, Op::Goto, 4, 2, {0x2804}},
                      {4, Op::MovLW, 0x2A, 4, {0x302A}},
                      {5, Op::MovWF, 0x20, 4, {0x00A0}},
                      {6, Op::Goto, 6, 6, {0x2806}},
                      {0x1FFF, Op::Return, 0, 7, {0x0008}}},
     .dataWord = {0x100, 0x1234},
     .topLabelWord = 4,
     .loopLabelWord = 6,
     .variableAddress = 0x020,
     .configurationByte = 0x400E,
     .idByte = 0x4000,
     .eepromByte = 0x4200,
     .toolsShowBytes = false},
    {.part = "PIC16F505",
     .core = Core::Pic12,
     .fuses = "NOWDT",
     .instructions = {{0, Op::Goto, 4, 2, {0x0A04}},
                      {4, Op::MovLW, 0x2A, 4, {0x0C2A}},
                      {5, Op::MovWF, 0x10, 4, {0x0030}},
                      {6, Op::Goto, 6, 6, {0x0A06}},
                      {0x3FF, Op::RetLW, 0x55, 7, {0x0855}}},
     .dataWord = {0x100, 0x0123},
     .topLabelWord = 4,
     .loopLabelWord = 6,
     .variableAddress = 0x010,
     .configurationByte = 0x1FFE,
     .idByte = 0x800,
     .eepromByte = std::nullopt,
     .toolsShowBytes = false},
};

// The program words of a case by word address: its instructions' and its data word.
std::map<uint32_t, uint16_t> ProgramWordsOf(const PartCase& c) {
    std::map<uint32_t, uint16_t> words;
    for (const PlacedInstruction& i : c.instructions)
        for (size_t k = 0; k < i.words.size(); ++k) words[i.address + static_cast<uint32_t>(k)] = i.words[k];
    words[c.dataWord.first] = c.dataWord.second;
    return words;
}

const std::vector<uint8_t> kEepromBytes = {0x12, 0x00, 0x34, 0x00};
constexpr uint16_t kTopLabel = 7;
constexpr uint16_t kLoopLabel = 9;

std::unique_ptr<Target> TargetOf(Core core) {
    switch (core) {
    case Core::Pic18:
        return std::make_unique<Pic18Target>();
    case Core::Pic14:
        return std::make_unique<Pic14Target>();
    case Core::Pic12:
        return std::make_unique<Pic12Target>();
    }
    return nullptr;
}

// A session for the case's part and the linked program filled by hand from the case, with the files
// the writers write in a temporary folder.
class HandLinkedProgram {
public:
    explicit HandLinkedProgram(const PartCase& c) : case_(c), target_(TargetOf(c.core)) {
        session_.paths().SetCompilerPaths(test::stageDirectory(), "", "");
        session_.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session_.diagnostics().Reset(2);
        session_.reader().setMainSourcePath(folder.file("prog.c"));
        folder.write("prog.c", "int8 counter;\nvoid main() {\ntop:\n  counter = 42;\nloop:\n  goto loop;\n}\n");
        session_.part().ResetTargetOptions();
        if (!session_.part().SelectDevice(c.part)) throw std::runtime_error(std::string("no part ") + c.part);
        session_.configurationWords().InitFuseWords();

        ParsedProgram program = ParsedProgramOf(ParseInputsOf(session_));
        ProgramMemory& memory = program.programMemory();
        memory.InitCodeImages();
        // Code of line n carries the line index n + 1, as code generation records it.
        const isa::InstructionSet& isa = *target_->instructionSet();
        for (const PlacedInstruction& i : c.instructions) {
            memory.PutCodeImageEntry(isa::InsnEntry{.code = *isa.code(i.op),
                                                    .operand = i.operand,
                                                    .sourceLine = static_cast<uint16_t>(i.line + 1)},
                                     i.address);
            if (i.words.size() == 2)
                memory.PutCodeImageEntry(
                    isa::InsnEntry{.code = *isa.code(Op::SecondWord), .sourceLine = static_cast<uint16_t>(i.line + 1)},
                    i.address + 1);
        }
        memory.PutDataWordInImage(0, c.dataWord.first, c.dataWord.second);

        IdentifierTable& ids = program.identifiers();
        UserNames& names = session_.userNames();
        counter_ = ids.DeclareIdentifier(names.InternUserId("counter"), id_kind::Var, type_code::Byte, 0, 8, 0);
        ids.entry(counter_).location = c.variableAddress;
        std::map<unsigned, std::string> annotations = {{1, "V" + std::to_string(counter_)}};
        PlacedAddresses placed;
        for (const auto& [name, label, word] :
             {std::tuple<const char*, uint16_t, uint32_t>{"top", kTopLabel, c.topLabelWord},
              {"loop", kLoopLabel, c.loopLabelWord}}) {
            const uint16_t id = ids.DeclareIdentifier(names.InternUserId(name), id_kind::Labe, 0, 0, 0, 0);
            ids.entry(id).location = label;
            memory.AddImageLabel(label, word);
            placed.AddLabel(label, word);
            annotations[label == kTopLabel ? 3 : 5] = "L" + std::to_string(id);
        }
        writeLineRecords(annotations);

        uint8_t status = code::NoErrors;
        session_.configurationWords().ParseFusesDirective(c.fuses, status);
        if (status != code::NoErrors) throw std::runtime_error(std::string("fuses refused: ") + c.fuses);
        session_.configurationWords().ParseIdDirective("1,2,3,4", status);
        if (c.eepromByte)
            for (size_t k = 0; k < kEepromBytes.size(); ++k)
                program.romData().AddRomDataByte(*c.eepromByte + static_cast<uint32_t>(k), kEepromBytes[k], status);
        program.romData().AddFuseAndIdData();
        if (status != code::NoErrors) throw std::runtime_error("the ROM data was refused");
        fuseWords_ = program.romData().ImageFuseWords();

        linked_.emplace(std::move(program), LinkedGroundOf(session_), std::move(placed), LinkedProgram::Facts{});
    }

    const LinkedProgram& linked() const { return *linked_; }
    const PartCase& partCase() const { return case_; }
    const std::vector<uint16_t>& fuseWords() const { return fuseWords_; }

    std::string writeHex(uint16_t kind) {
        const std::string path = folder.file(kind == 0 ? "prog.hex" : "prog16.hex");
        WriteHexOutput(linked(), FileOutputOf(session_), path, kind, [](uint16_t) { return std::string("0,0 "); });
        expectNoErrors();
        return path;
    }
    std::string writeSymbols() {
        const std::string path = folder.file("prog.sym");
        SymbolMap(linked(), FileOutputOf(session_)).WriteSymbolFile(path, false);
        expectNoErrors();
        return path;
    }
    std::string writeCod() {
        WriteCodFile(linked(), FileOutputOf(session_), folder.file("prog"), ".c", 1);
        expectNoErrors();
        return folder.file("prog.cod");
    }
    std::string writeCoff() {
        WriteCoffFile(linked(), FileOutputOf(session_), import_, folder.file("prog"));
        expectNoErrors();
        return folder.file("prog.cof");
    }
    // The symbol map, then the listing of format 0 that reads it back.
    std::string writeListing() {
        OutputFileWriters writers(FileOutputOf(session_), session_.arguments(), session_.paths(), tree_, import_);
        writers.WriteSymbolFile(linked(), folder.file("prog.sym"), false);
        writers.WriteListingFile(linked(), folder.file("prog.lst"), folder.file("prog.sym"), 0, "ZUL", "1.0");
        expectNoErrors();
        return folder.file("prog.lst");
    }

    test::TempFolder folder;

private:
    // The line records of prog.c as the reader leaves them, with the marks of code generation: the
    // variable declared on line 1, the labels on lines 3 and 5.
    void writeLineRecords(const std::map<unsigned, std::string>& annotations) {
        const std::string path = folder.file("prog.$$$");
        if (!session_.reader().OpenIntermediateFile(path)) throw std::runtime_error("no line records");
        session_.reader().CloseIntermediateFile(false);
        const std::vector<std::string> lines = readLines(folder.file("prog.c"));
        std::string text;
        for (size_t n = 1; n <= lines.size(); ++n) {
            const std::string number = std::to_string(n);
            text += lines[n - 1] + " A" + std::string(5 - number.size(), ' ') + number + " :" +
                    (annotations.count(n) ? annotations.at(n) : std::string()) + "\n";
        }
        folder.write("prog.$$$", text + "\x1a");
    }
    void expectNoErrors() {
        EXPECT_EQ(session_.diagnostics().errorCount(), 0u)
            << case_.part << ": " << session_.diagnostics().GetFirstError().message;
    }

    const PartCase& case_;
    std::unique_ptr<Target> target_;
    CompileArguments arguments_;
    CompileSession session_{*target_, arguments_, nullptr};
    uint16_t counter_ = 0;
    std::vector<uint16_t> fuseWords_;
    std::optional<LinkedProgram> linked_;
    // The call tree the listing's header asks and the COFF import the .cof lists, empty: made on
    // tables of their own, as nothing was parsed.
    ParseStage aside_{ParseInputsOf(session_)};
    CallTree tree_{CallTreeTablesOf(session_, aside_)};
    const CoffImport import_{CoffImportTablesOf(session_, aside_)};
};

// The bytes the image of a case holds by byte address: its program words, the configuration
// words, the ID words and the EEPROM bytes.
std::map<uint32_t, uint8_t> ImageBytesOf(const HandLinkedProgram& p) {
    const PartCase& c = p.partCase();
    std::map<uint32_t, uint8_t> expected;
    for (const auto& [word, value] : ProgramWordsOf(c)) {
        expected[2 * word] = static_cast<uint8_t>(value & 0xFF);
        expected[2 * word + 1] = static_cast<uint8_t>(value >> 8);
    }
    for (size_t k = 0; k < p.fuseWords().size(); ++k) {
        expected[c.configurationByte + 2 * k] = static_cast<uint8_t>(p.fuseWords()[k] & 0xFF);
        expected[c.configurationByte + 2 * k + 1] = static_cast<uint8_t>(p.fuseWords()[k] >> 8);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        expected[c.idByte + 2 * k] = static_cast<uint8_t>(k + 1);
        expected[c.idByte + 2 * k + 1] = 0;
    }
    if (c.eepromByte)
        for (size_t k = 0; k < kEepromBytes.size(); ++k) expected[*c.eepromByte + k] = kEepromBytes[k];
    return expected;
}

// The words of image bytes by the byte address of their low byte (a missing half as 0).
std::map<uint32_t, uint16_t> WordsOf(const std::map<uint32_t, uint8_t>& bytes) {
    std::map<uint32_t, uint16_t> words;
    for (const auto& [address, byte] : bytes)
        words[address & ~1u] |= static_cast<uint16_t>(address & 1 ? byte << 8 : byte);
    return words;
}

class HandLinkedWriters : public ::testing::TestWithParam<PartCase> {};

TEST_P(HandLinkedWriters, HexImageHoldsTheWordsConfigurationIdAndEepromAtThePartsAddresses) {
    HandLinkedProgram p(GetParam());
    const PartCase& c = p.partCase();
    const std::string text = readFile(p.writeHex(0));
    const DecodedHex image = decodeHex(text, HexForm::Inhx32);

    // Every byte of the image is a program word, a configuration word, an ID word or an EEPROM byte.
    const std::map<uint32_t, uint8_t> expected = ImageBytesOf(p);
    EXPECT_EQ(image.bytes, expected) << text;
    for (const auto& [address, times] : image.timesWritten) EXPECT_EQ(times, 1) << std::hex << address;
    ASSERT_FALSE(p.fuseWords().empty());

    // A PIC18 image says which 64 KB block each record lies in; a word-core image lies below 64 KB
    // and needs no such record.
    const std::vector<std::string> lines = test::hexLines(text);
    std::vector<std::string> blocks;
    for (const std::string& line : lines)
        if (line.size() > 9 && line.substr(7, 2) == "04") blocks.push_back(line.substr(9, 4));
    std::sort(blocks.begin(), blocks.end());
    if (c.core == Core::Pic18) {
        std::vector<std::string> wanted = {"0000"};
        if (ProgramWordsOf(c).rbegin()->first * 2 >= 0x10000) wanted.push_back("0001");
        wanted.insert(wanted.end(), {"0020", "0030", "00F0"});
        EXPECT_EQ(blocks, wanted) << text;
    } else {
        EXPECT_TRUE(blocks.empty()) << text;
    }

    // The INHX16 form describes the same memory.
    const DecodedHex words = decodeHex(readFile(p.writeHex(1)), HexForm::Inhx16);
    EXPECT_EQ(words.bytes, image.bytes);
}

TEST_P(HandLinkedWriters, SymbolMapListsTheVariableAndTheLabelsAtTheirAddresses) {
    HandLinkedProgram p(GetParam());
    const PartCase& c = p.partCase();
    const std::vector<std::string> lines = readLines(p.writeSymbols());
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    char text[32];
    std::snprintf(text, sizeof text, "%03X     counter", c.variableAddress);
    EXPECT_TRUE(has(text)) << text << "\n" << readFile(p.folder.file("prog.sym"));
    std::snprintf(text, sizeof text, "%04X  top", c.topLabelWord);
    EXPECT_TRUE(has(text)) << text << "\n" << readFile(p.folder.file("prog.sym"));
    std::snprintf(text, sizeof text, "%04X  loop", c.loopLabelWord);
    EXPECT_TRUE(has(text)) << text << "\n" << readFile(p.folder.file("prog.sym"));
}

TEST_P(HandLinkedWriters, GpvcReadsTheCodFilesWordsAndSymbols) {
    HandLinkedProgram p(GetParam());
    const PartCase& c = p.partCase();
    const zul::testing::GpvcDump cod = zul::testing::readCodWithGpvc(p.writeCod());
    ASSERT_FALSE(cod.directories.empty()) << cod.output;
    EXPECT_EQ(cod.directories[0].at("Processor"), std::string(c.part).substr(3)) << cod.output;
    // Program memory and the ROM data above it (configuration, ID, EEPROM), as the HEX image holds them.
    for (const auto& [address, word] : WordsOf(ImageBytesOf(p))) {
        ASSERT_TRUE(cod.rom.count(address)) << std::hex << address << "\n" << cod.output;
        EXPECT_EQ(cod.rom.at(address), word) << std::hex << address;
    }
    ASSERT_EQ(cod.symbols.count("counter"), 1u) << cod.output;
    EXPECT_EQ(cod.symbols.find("counter")->second, c.variableAddress);
    // A goto label at the address of its code (the low 16 bits of it; a byte address on the PIC18).
    for (const auto& [name, word] :
         {std::pair<const char*, uint32_t>{"top", c.topLabelWord}, {"loop", c.loopLabelWord}}) {
        const uint32_t address = c.toolsShowBytes ? 2 * word : word;
        const std::string shown = address > 0xFFFF ? std::string("?") + name : std::string(name);
        ASSERT_EQ(cod.symbols.count(shown), 1u) << cod.output;
        EXPECT_EQ(cod.symbols.find(shown)->second, address & 0xFFFF) << name << "\n" << cod.output;
    }

    // Each instruction's first word is a code line of prog.c at its line.
    for (const PlacedInstruction& i : c.instructions) {
        const uint32_t address = c.toolsShowBytes ? 2 * i.address : i.address;
        const bool found = std::any_of(cod.lines.begin(), cod.lines.end(), [&](const zul::testing::GpvcLine& l) {
            return l.address == address && l.sourceLine == i.line && l.file.ends_with("prog.c");
        });
        EXPECT_TRUE(found) << std::hex << i.address << "\n" << cod.output;
    }
}

TEST_P(HandLinkedWriters, GpvoReadsTheCoffSectionsWithTheWordsAtTheirAddressesAndTheSymbols) {
    HandLinkedProgram p(GetParam());
    const PartCase& c = p.partCase();
    const zul::testing::GpvoDump coff = zul::testing::readCoffWithGpvo(p.writeCoff());
    std::map<uint32_t, uint16_t> code;
    for (const zul::testing::GpvoSection& section : coff.sections)
        if (section.name.rfind(".text", 0) == 0) code.insert(section.words.begin(), section.words.end());
    auto coffAddress = [&](uint32_t word) { return c.toolsShowBytes ? 2 * word : word; };
    for (const PlacedInstruction& i : c.instructions)
        for (uint32_t k = 0; k < i.words.size(); ++k) {
            const uint32_t address = coffAddress(i.address + k);
            ASSERT_TRUE(code.count(address)) << std::hex << address << "\n" << coff.output;
            EXPECT_EQ(code.at(address), i.words[k]) << std::hex << address;
        }
    // The configuration, ID and EEPROM words in the ROM data sections.
    std::map<uint32_t, uint16_t> romData;
    for (const zul::testing::GpvoSection& section : coff.sections)
        if (section.name.rfind(".romdata", 0) == 0) romData.insert(section.words.begin(), section.words.end());
    for (const auto& [address, word] : WordsOf(ImageBytesOf(p))) {
        if (address < 2 * p.linked().part().RomSize()) continue;
        const uint32_t at = c.toolsShowBytes ? address : address / 2;
        ASSERT_TRUE(romData.count(at)) << std::hex << at << "\n" << coff.output;
        EXPECT_EQ(romData.at(at), word) << std::hex << at;
    }
    // A data word is no code.
    EXPECT_FALSE(code.count(coffAddress(c.dataWord.first))) << coff.output;
    // Each instruction's first word has its line of prog.c.
    for (const PlacedInstruction& i : c.instructions) {
        bool found = false;
        for (const zul::testing::GpvoSection& section : coff.sections)
            for (size_t k = 0; k < section.lines.size(); ++k)
                found = found || (section.lines[k] == std::pair<unsigned, uint32_t>(i.line, coffAddress(i.address)) &&
                                  section.lineFiles.at(k).ends_with("prog.c"));
        EXPECT_TRUE(found) << std::hex << i.address << "\n" << coff.output;
    }

    std::map<std::string, uint32_t> symbols;
    for (const zul::testing::GpvoSymbol& symbol : coff.symbols) symbols[symbol.name] = symbol.value;
    ASSERT_TRUE(symbols.count("counter")) << coff.output;
    EXPECT_EQ(symbols.at("counter"), c.variableAddress);
    ASSERT_TRUE(symbols.count("top")) << coff.output;
    EXPECT_EQ(symbols.at("top"), coffAddress(c.topLabelWord));
    ASSERT_TRUE(symbols.count("loop")) << coff.output;
    EXPECT_EQ(symbols.at("loop"), coffAddress(c.loopLabelWord));
}

TEST_P(HandLinkedWriters, ListingShowsEachInstructionAsGpdasmReadsItFromTheHexImage) {
    HandLinkedProgram p(GetParam());
    const PartCase& c = p.partCase();
    std::string gputilsPart = std::string("p") + (c.part + 3);
    for (char& ch : gputilsPart) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(p.writeHex(0), gputilsPart);
    const std::string listingPath = p.writeListing();

    // "0010:  MOVLW  2A": PIC18 code at byte addresses, the word cores' at word addresses, as gpdasm shows it.
    const std::regex codeLine("^([0-9A-F]{4,6}):  (\\S+).*$");
    std::map<uint32_t, std::string> listed;
    for (const std::string& line : readLines(listingPath)) {
        std::smatch m;
        if (std::regex_match(line, m, codeLine)) listed[std::stoul(m[1].str(), nullptr, 16)] = m[2].str();
    }
    for (const PlacedInstruction& i : c.instructions) {
        const uint32_t address = c.toolsShowBytes ? 2 * i.address : i.address;
        ASSERT_TRUE(listed.count(address)) << std::hex << address << "\n" << readFile(listingPath);
        ASSERT_TRUE(gpdasm.count(address)) << std::hex << address;
        EXPECT_EQ(listed.at(address), gpdasm.at(address)) << std::hex << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, HandLinkedWriters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.part); });

}  // namespace
}  // namespace zul::compiler::hand_linked
