// The small program's line records and image entries.
#include "SmallProgram.h"

#include "isa/ProgramWords.h"
#include "Pic18Target.h"

#include "ListingText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler::test {

namespace {

// Makes a tiny compiled program by hand and renders its listing. The constructor parses the
// intermediate lines, places instruction entries at word addresses, encodes them and builds the
// line table, each step using the ones before it. listingText then hands the lines, the table and
// two lookups by address to WriteListingText, together with fixed figures and this symbol map as a
// stream. The lookups also answer for addresses that hold nothing.
const char* const kSymbolMap = "000     @SCRATCH\n"
                               "020     x\n"
                               "021     y\n"
                               "?       missing\n"
                               "@01     @STACK\n"
                               "\n"
                               "0008  main\n"
                               "0010  a_function_whose_name_is_much_longer_than_the_column\n"
                               "\n"
                               "Project Files:\n"
                               "    /work/prog.c\n";

// The names "List/Sym" shows: the identifier 17 is x.
class Names : public isa::ListingNames {
public:
    std::string identifierOperand(uint16_t id, uint16_t address, unsigned bit) const override {
        return id == 17 ? "x" : "?";
    }
    std::string procedureName(uint16_t procedure) const override { return "p" + std::to_string(procedure); }
};

}  // namespace

std::string listingText(const SmallProgram& program, uint8_t format, uint32_t memoryStart) {
    static const Names names;
    // Reading uses a stream up, so each call makes its own.
    std::istringstream symbols(kSymbolMap);
    // The inputs hold the addresses of names and symbols, and lambdas that refer to program, so
    // they are meant to last only for this call. Symbolic operands are switched on for format 3
    // alone.
    const ListingInputs inputs{
        .format = format,
        .listingPath = "/work/prog.lst",
        .productName = "QOI",
        .version = "3.190",
        .figures = {.romBytes = 22,
                    .romPercent = 0,
                    .largestFreeFragment = 16373,
                    .ramMainBytes = 3,
                    .ramMainPercent = 0,
                    .ramWorstBytes = 3,
                    .ramWorstPercent = 0,
                    .stackMain = 0},
        .lines = program.lines,
        .table = program.table,
        .wordAt = [&](uint32_t a) { return program.wordAt(a); },
        .entryAt = [&](uint32_t a) { return program.entryAt(a); },
        .memoryStart = memoryStart,
        .instructionSet = program.isa,
        .context = {.symbolic = format == 3, .names = &names},
        .configuration = {{0x2200, " HS"}, {0x0E0F, " NOWDT"}},
        .symbolMap = &symbols,
    };
    std::ostringstream out;
    WriteListingText(out, inputs);
    return out.str();
}

namespace {

const isa::InstructionSet& pic18() {
    // Static, because the instruction set is handed out by reference and its target must live as
    // long as the programs that use it.
    static const Pic18Target target;
    return *target.instructionSet();
}

}  // namespace

SmallProgram::SmallProgram() : isa(pic18()) {
    intermediateText = {
        "#device PIC18F452 A    1 :",
        "int x,y; A    2 :V17V18",
        "void main() { A    3 :{5",
        "   x = 5; y = x; A    4 :",
        "#nolist A    5N:",
        "   x = 6; A    6N:",
        "#list A    7 :",
        "} A    8 :}6",
        "\x1a",
    };
    for (const std::string& raw : intermediateText) {
        IntermediateLine line;
        // Lines that ParseIntermediateLine turns down are left out of the records.
        if (ParseIntermediateLine(raw, line)) lines.push_back(line);
    }

    // Only operations that the instruction set has may be asked for, as the result is dereferenced
    // at once.
    auto code = [&](isa::Op op, isa::Dest dest = isa::Dest::W) { return *isa.code(op, dest); };
    auto put = [&](uint32_t address, uint8_t insn, uint16_t operand, uint16_t line) {
        entries[address] = isa::InsnEntry{.code = insn, .operand = operand, .sourceLine = line};
    };
    // Addresses count words, so a two-word instruction needs a SecondWord entry right after it
    // with the same source line. The operand 8 matches main's 0008 in the symbol map.
    put(0, code(isa::Op::Goto), 8, 4);
    put(1, code(isa::Op::SecondWord), 0, 4);
    // Words 2 and 3 stay without an entry, which leaves a hole in the program.
    put(4, code(isa::Op::MovLW), 5, 5);
    put(5, code(isa::Op::MovWF), 0x20, 5);
    put(6, code(isa::Op::MovLW), 6, 7);
    put(7, code(isa::Op::MovWF), 0x20, 7);
    put(8, code(isa::Op::Sleep), 0, 9);
    put(9, code(isa::Op::MovFF), 0x20, 5);
    put(10, code(isa::Op::SecondWord), 0x21, 5);
    // A bit operand packs the address and the bit number as address * 8 + bit: 0xF8A and 5 give
    // 0x7C55.
    put(11, code(isa::Op::BSF), 0xF8A * 8 + 5, 5);
    // Only word 5 is marked as naming identifier 17, which Names shows as x. Word 7 has the same
    // operand but stays unmarked.
    entries[5].flags = isa::InsnFlag::IdentifierOperand;
    entries[5].referenceType = 17;

    // Encoded in address order, as every writer of program memory encodes them.
    const uint32_t size = entries.rbegin()->first + 1;
    std::vector<isa::InsnEntry> memory(size, isa::InsnEntry{.code = code(isa::Op::EmptySlot)});
    for (const auto& [address, entry] : entries) memory[address] = entry;
    const std::vector<uint16_t> encoded = isa::encodeProgramWords(isa, memory, 0, isa::EncodeContext{});
    // Only occupied addresses are copied back; the empty slots were needed to give the encoder
    // memory without gaps.
    for (const auto& [address, entry] : entries) words[address] = encoded.at(address);

    // The table must be built from the finished entries before source lines can be assigned to it.
    table.Build(wordLines());
    table.AssignSourceLines(lines);
}

// An address without an entry reads as an empty slot, the same filler the constructor encodes.
isa::InsnEntry SmallProgram::entryAt(uint32_t address) const {
    auto it = entries.find(address);
    return it == entries.end() ? isa::InsnEntry{.code = *isa.code(isa::Op::EmptySlot)} : it->second;
}

// A hole reads as 0xFFFF, as erased program memory does.
uint16_t SmallProgram::wordAt(uint32_t address) const {
    auto it = words.find(address);
    return it == words.end() ? 0xFFFF : it->second;
}

// One pair of address and source line per occupied word, second words included, in rising address
// order because the map is sorted.
std::vector<std::pair<uint32_t, uint16_t>> SmallProgram::wordLines() const {
    std::vector<std::pair<uint32_t, uint16_t>> result;
    for (const auto& [address, entry] : entries) result.emplace_back(address, entry.sourceLine);
    return result;
}

}  // namespace zul::compiler::test
