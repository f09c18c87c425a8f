// Small programs of globals of every type, read by the declaration parser, placed by data-memory
// allocation and listed by the symbol map. The expected addresses follow from the placement rules on
// the PIC18F452 (RAM 0x000 to 0x5FF; the scratch area at 0x000, five bytes once a 16-bit, 32-bit or
// float type is used; "_RETURN_" in its second byte): the variables in declaration order, each
// one-bit variable in the lowest byte that still has a free bit, every other one at the lowest run
// of free bytes.
#include "DeclarationHarness.h"

#include "CodegenLinkPhases.h"
#include "DataMemory.h"
#include "ErrorTable.h"
#include "SessionPrograms.h"
#include "SymbolMap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace zul::compiler {
namespace {

std::vector<std::string> dataLines(CompileSession& session, LinkTables& tables) {
    std::ostringstream out;
    const PlacedAddresses placed = PlacedAddressesOf(PlacedAddressTablesOf(session, tables.parse));
    {
        // The parsed program lent to the linked program the symbol map reads, and given back.
        const LinkedProgram linked(std::move(tables.parse.program()), LinkedGroundOf(session), placed,
                                   LinkedFactsOf(session, tables.parse));
        SymbolMap(linked, FileOutputOf(session)).WriteSymbols(out, false);
        tables.parse.program() = std::move(linked.program());
    }
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line) && line != "Project Files:";)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

void place(ParsedProgram& program) {
    uint8_t status = code::NoErrors;
    program.dataMemory().AllocateGlobalVariables(0, status);
    ASSERT_EQ(status, code::NoErrors);
    program.dataMemory().PlaceReturnAndAliases();
}

TEST(DeclarationsToSymbols, GlobalsOfEveryTypeAtTheirAddresses) {
    test::DeclarationHarness harness;
    ASSERT_EQ(harness.parse("#device PIC18F452\n"
                            "short flag;\n"
                            "int count;\n"
                            "long total;\n"
                            "int32 big;\n"
                            "float ratio;\n"
                            "signed char delta;\n"
                            "char name[6] = \"pic\";\n"
                            "int grid[2][3];\n"
                            "struct point { int x; int y; } origin = {1, 2};\n"
                            "union both { int b; long w; } u;\n"
                            "enum level { LOW, HIGH } state;\n"
                            "enum modes { A, B, C } mode;\n"
                            "short ready;\n"
                            "#byte PORTB = 0xF81\n"
                            "#bit led = 0x7C0B\n"
                            "long there;\n"
                            "#locate there = 0x200\n"
                            "#byte lowbyte = count\n"
                            "#byte highbyte = total + 1\n"
                            "#bank1 int far;\n"
                            "const int table[2] = {1, 2};\n"
                            "int *ptr = &count;\n"),
              code::NoErrors);
    place(harness.parse().program());
    const std::vector<std::string> expected = {
        "000     @SCRATCH", "001     @SCRATCH", "001     _RETURN_", "002     @SCRATCH", "003     @SCRATCH",
        "004     @SCRATCH", "005.0   flag",
        "005.1   state",  // an enumeration of two values is one bit
        "005.2   ready",    "006     count",    "006     lowbyte",  "007-008 total",    "008     highbyte",
        "009-00C big",      "00D-010 ratio",    "011     delta",    "012-017 name",     "018-01D grid",
        "01E-01F origin",   "020-021 u",        "022     mode",     "023-024 ptr",      "100     far",
        "200-201 there",    "F81     PORTB",    "F81.3   led",
    };
    EXPECT_EQ(dataLines(harness.session(), harness.tables()), expected);
}

TEST(DeclarationsToSymbols, WhatDoesNotFitIsListedAndTheRestKeepsItsPlace) {
    test::DeclarationHarness harness;
    ASSERT_EQ(harness.parse("#device PIC18F452\n"
                            "int before;\n"
                            "int huge[1000];\n"
                            "int more[1000];\n"
                            "long after;\n"),
              code::NoErrors);
    uint8_t status = code::NoErrors;
    harness.program().dataMemory().AllocateGlobalVariables(0, status);
    EXPECT_EQ(status, code::NotEnoughRam);
    // 0x5FB bytes are free after the five scratch bytes: before and huge fit, more does not.
    const std::vector<std::string> expected = {
        "000     @SCRATCH", " na     more",
        "001     @SCRATCH", "002     @SCRATCH",
        "003     @SCRATCH", "004     @SCRATCH",
        "005     before",   "006-3ED huge",
        "3EE-3EF after",    "*** na indicates variables that would not fit into memory",
    };
    EXPECT_EQ(dataLines(harness.session(), harness.tables()), expected);
}

}  // namespace
}  // namespace zul::compiler
