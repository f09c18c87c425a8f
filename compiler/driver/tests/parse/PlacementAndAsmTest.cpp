// The placement directives and the inline assembler block on whole sources: what each directive
// leaves in the identifier table, the RAM map and the segment table, and the Mach Code items of #asm.
#include "ProgramHarness.h"

#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SelectedPart.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

TEST(PlacementDirectives, VariablesAtAddressesAndAliases) {
    ProgramHarness harness;
    harness.parse("#bit flag = 0x06.3\n#bit same = 6.3\n#byte PORTB = 0x0F81\nlong w;\n#locate w = 0x20\n"
                  "int v;\n#bit vb = v.2\n#bit vb2 = v + 1.5\n#byte vh = v + 1\nvoid main() { }\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    const IdentifierTable& ids = harness.program().identifiers();
    // A bit address is byte * 8 + bit, written either way.
    EXPECT_EQ(ids.entry(harness.id("flag")).location, 51);
    EXPECT_EQ(ids.entry(harness.id("same")).location, 51);
    EXPECT_EQ(ids.entry(harness.id("PORTB")).location, 0xF81);
    EXPECT_EQ(ids.entry(harness.id("w")).location, 0x20);
    // Aliases keep their target and an offset: a bit's is bit + 8 * byte offset.
    for (const auto& [name, offset] : std::vector<std::pair<const char*, int>>{{"vb", 2}, {"vb2", 13}, {"vh", 1}}) {
        const uint16_t id = harness.id(name);
        EXPECT_EQ(ids.entry(id).location, harness.id("v")) << name;
        EXPECT_EQ(ids.side(id).aliasOffset, offset) << name;
    }
    // #locate keeps both bytes of the long from the allocator; #byte keeps nothing.
    const std::vector<uint8_t>& map = harness.session().part().RamMap();
    EXPECT_NE(map.at(0x20), 0);
    EXPECT_NE(map.at(0x21), 0);
    EXPECT_EQ(map.at(0x22), 0);
}

TEST(PlacementDirectives, ReservedRam) {
    ProgramHarness harness;
    harness.parse("#reserve 0x30, 0x40:0x42\nvoid main() { }\n");
    const std::vector<uint8_t>& map = harness.session().part().RamMap();
    for (unsigned address : {0x30u, 0x40u, 0x41u, 0x42u}) EXPECT_NE(map.at(address), 0) << address;
    for (unsigned address : {0x31u, 0x3Fu, 0x43u}) EXPECT_EQ(map.at(address), 0) << address;
}

TEST(PlacementDirectives, OrgSegments) {
    ProgramHarness harness;
    harness.parse("#org 0x1000, 0x10FF {}\n#org 0x2000, 0x20FF\nvoid inorg(void) { }\n"
                  "#org 0x3000, 0x3FFF default\nvoid d1(void) { }\nvoid d2(void) { }\n#org default\nvoid main() { }\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    SegmentMap& segments = harness.program().segmentMap();
    auto segmentAt = [&](uint32_t word) -> const ORG_SEGMENT* {
        for (uint16_t n = 1; n <= segments.SegmentCount(); ++n)
            if (segments.SegmentStartAddress(n) == word) return &segments.Segment(n);
        return nullptr;
    };
    // Byte addresses are halved into word addresses. "{}" reserves the range for no code.
    const ORG_SEGMENT* empty = segmentAt(0x800);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->end, 0x87F);
    EXPECT_EQ(empty->owner, kOrgReserved);
    // The next function goes into the current segment and is a separate function.
    const ORG_SEGMENT* single = segmentAt(0x1000);
    ASSERT_NE(single, nullptr);
    const PROC_RECORD* inorg = harness.procedure("inorg");
    EXPECT_EQ(inorg->orgSegment, single->id);
    EXPECT_EQ(inorg->kind, proc_kind::Separate);
    // A DEFAULT block keeps its segment for every function until #org default.
    const ORG_SEGMENT* block = segmentAt(0x1800);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(harness.procedure("d1")->orgSegment, block->id);
    EXPECT_EQ(harness.procedure("d2")->orgSegment, block->id);
    EXPECT_EQ(harness.procedure("main")->orgSegment, 0);
    EXPECT_EQ(harness.procedure("main")->kind, proc_kind::Unknown);
}

TEST(PlacementDirectives, RomDataTakesItsWordsFromTheSegments) {
    ProgramHarness harness;
    harness.parse("#rom 0x2000 = {1, 2}\n");
    SegmentMap& segments = harness.program().segmentMap();
    bool claimed = false;
    for (uint16_t n = 1; n <= segments.SegmentCount(); ++n)
        claimed = claimed || (segments.SegmentStartAddress(n) == 0x1000 && segments.SegmentEndAddress(n) == 0x1001 &&
                              segments.Segment(n).owner == kOrgReserved && segments.Segment(n).used == 2);
    EXPECT_TRUE(claimed);
    // The data lands in the parsed program's ROM data, which the link takes over with it.
    const std::vector<ROM_DATA_RECORD>& records = harness.program().romData().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].address, 0x2000u);
    EXPECT_EQ(records[0].bytes, (std::vector<uint8_t>{1, 0, 2, 0}));

    // Data over words that are in use already is an error, with the segments listed.
    ProgramHarness over;
    over.parse("#org 0x2000, 0x20FF {}\n#rom 0x2000 = {1, 2}\n");
    const std::vector<std::string> diagnostics = over.diagnostics();
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(diagnostics.back(), "3: Invalid ORG range");
    EXPECT_EQ(diagnostics.at(diagnostics.size() - 2), "3: More info:   Attempted to create: 02000-02002  for #rom");

    // Data outside program memory (EEPROM data) takes no words.
    ProgramHarness eeprom;
    eeprom.parse("#rom 0xF00000 = {1, 2}\n");
    EXPECT_EQ(eeprom.program().segmentMap().SegmentCount(), 1);
}

struct AsmCase {
    const char* lines;
    const char* items;
    std::vector<std::string> diagnostics = {};
};

void checkAsm(const std::vector<AsmCase>& cases) {
    for (const AsmCase& c : cases) {
        ProgramHarness harness;
        harness.parse(std::string("int x; int1 flag; int1 other;\n#byte WREG = 0xFE8\n#byte PORTB = 0xF81\n"
                                  "void main() {\n#asm\n") +
                      c.lines + "\n#endasm\n}\n");
        EXPECT_EQ(harness.bodyItems("main"), c.items) << c.lines;
        EXPECT_EQ(harness.diagnostics(), c.diagnostics) << c.lines;
    }
}

TEST(InlineAssembler, InstructionsAndTheirOperands) {
    checkAsm({
        // The destination: W keeps the record's code, F or nothing takes the code one below.
        {"ADDWF x\nADDWF x,W\nADDWF x,F",
         "Mach Code Const(0):Byte Var(x):Byte | Mach Code Const(1):Byte Var(x):Byte | Mach Code Const(0):Byte Var(x):Byte"},
        {"MOVLW 5\nMOVWF x", "Mach Code Const(76):Byte Const(5):Byte | Mach Code Const(29):Byte Var(x):Byte"},
        // FAST and the table-pointer modes raise the code.
        {"RETURN 1\nRETURN\nTBLRD *+\nTBLRD +*\nTBLRD *-\nTBLRD *",
         "Mach Code Const(85):Byte | Mach Code Const(84):Byte | Mach Code Const(89):Byte | Mach Code Const(91):Byte | "
         "Mach Code Const(90):Byte | Mach Code Const(88):Byte"},
        // A one-bit variable needs no bit number; ".3" and ",3" name a bit of a byte.
        {"BSF flag\nBCF x,3\nBTG x.7",
         "Mach Code Const(54):Byte Var(flag.0):Bit | Mach Code Const(53):Byte Var(x):Byte | "
         "Mach Code Const(57):Byte Var(x):Byte"},
        // Program addresses are byte addresses: GOTO 0x100 jumps to word 0x80.
        {"GOTO 0x100\nCALL 0x200",
         "Mach Code Const(73):Byte Const(128):Word | Mach Code Const(70):Byte Const(256):Word"},
        // MOVFF and LFSR: the second word has an item of its own. WREG written by file address stays a
        // file operand, so the translator sees that W changes.
        {"MOVFF x, WREG\nLFSR 0, 0x123\nCLRF WREG",
         "Mach Code Const(28):Byte Var(x):Byte | Mach Code Const(104):Byte Var(WREG):Byte | "
         "Mach Code Const(103):Byte Const(291):Word | Mach Code Const(104):Byte | Mach Code Const(6):Byte Var(WREG):Byte"},
        {"DAW", "Mach Code Const(72):Byte"},
    });
}

TEST(InlineAssembler, LabelsAndAsIsBlocks) {
    ProgramHarness harness;
    harness.parse("int x;\nvoid main() {\n#asm ASIS\nloop:\n   DECFSZ x\n   BRA loop\n#endasm\ngoto loop;\n}\n");
    EXPECT_EQ(harness.diagnostics(), std::vector<std::string>{});
    // ASIS brackets the block with CGEN selector 3 values 1 and 0; labels in it are the function's.
    EXPECT_EQ(
        harness.bodyItems("main"),
        "CGEN W:Byte Const(5):Byte Const(0):Byte | CGEN Const(3):Byte Const(1):Byte | L1: NOP | "
        "Mach Code Const(14):Byte Var(x):Byte | Mach Code Const(67):Byte Lab(L1): | CGEN Const(3):Byte Const(0):Byte | "
        "GOTO Lab(L1):");
}

}  // namespace
}  // namespace zul::compiler::test
