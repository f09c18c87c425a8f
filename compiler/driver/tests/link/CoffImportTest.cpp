// The COFF import built from the tables it reads, without a source: a gpasm object of the
// PIC18F452 imported into a session of that part, its data placed in a RAM map, its code in the
// free program memory of the segment map, relocated and written into the code image.
#include "Pic18Session.h"

#include "CoffImport.h"
#include "GplinkObjects.h"
#include "IdentifierTable.h"
#include "ParsedProgram.h"
#include "ProgramMemory.h"
#include "SegmentMap.h"
#include "UserNames.h"

#include <gtest/gtest.h>

namespace zul::compiler {
namespace {

// An exported counter of two bytes in a relocatable data section and an exported routine that
// loads the counter's address: the relocator writes it into the MOVLW literals.
const char* const kObject = "        list p=18f452\n"
                            "        global  bump, counter\n"
                            "        udata\n"
                            "counter res 2\n"
                            "        code\n"
                            "bump:\n"
                            "        movlw   LOW(counter)\n"
                            "        movlw   HIGH(counter)\n"
                            "        return\n"
                            "        end\n";

class CoffImportOfItsTables : public ::testing::Test {
protected:
    // The identifier the import declared for an exported name, 0 when none.
    uint16_t declared(const std::string& name) {
        const uint16_t number = s.session.userNames().FindUserId(false, name);
        const IdentifierTable& ids = program.identifiers();
        for (uint16_t id = 1; number != 0 && id <= ids.count(); ++id)
            if (ids.IsDeclaredId(id) && ids.entry(id).name == number) return id;
        return 0;
    }

    test::Pic18Session s;
    ParsedProgram& program = s.parse.program();
    CoffImport imports{CoffImportTables{
        .target = s.session.target(),
        .database = s.session.database(),
        .diagnostics = s.session.diagnostics(),
        .userNames = s.session.userNames(),
        .part = s.session.part(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .startup = s.parse.startup(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = program.programMemory(),
    }};
};

// The counter goes to the smallest free run of the RAM map it fits (best fit), which it then takes;
// the routine goes to the first free word of the program's segment, its label there, its words with
// the counter's address.
TEST_F(CoffImportOfItsTables, AnObjectsDataAndCodeArePlacedAndWritten) {
    test::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(test::assembleObject(folder, "lib", kObject));
    imports.ImportCoffFile(folder.file("lib.o"), "lib.o");
    ASSERT_EQ(s.session.diagnostics().errorCount(), 0u);
    ASSERT_EQ(imports.ImportedModuleCount(), 1u);
    const uint16_t counter = declared("counter"), bump = declared("bump");
    ASSERT_NE(counter, 0);
    ASSERT_NE(bump, 0);

    // Free runs of 1, 4 and 16 bytes: the two bytes fit the 4-byte run best.
    std::vector<uint8_t> map(0x600, 255);
    map[0x10] = 0;
    std::fill(map.begin() + 0x140, map.begin() + 0x144, uint8_t{0});
    std::fill(map.begin() + 0x80, map.begin() + 0x90, uint8_t{0});
    ASSERT_TRUE(imports.AllocateImportRam(map));
    EXPECT_EQ(program.identifiers().GetIdLocation(counter), 0x140);
    EXPECT_EQ(map[0x140], 255);
    EXPECT_EQ(map[0x141], 255);
    EXPECT_EQ(map[0x142], 0);

    // The program's own code takes the first 0x20 words of the segment of page 0.
    ProgramMemory& memory = program.programMemory();
    memory.InitCodeImages();
    SegmentMap& segments = program.segmentMap();
    ASSERT_GE(segments.SegmentCount(), 1);
    segments.Segment(1).used = 0x20;
    const uint32_t start = segments.SegmentNextFree(1);
    ASSERT_TRUE(imports.PlaceImportedCode());
    ASSERT_TRUE(imports.WriteImportedCode());
    EXPECT_EQ(s.session.diagnostics().errorCount(), 0u);
    EXPECT_EQ(memory.LabelImageAddress(program.identifiers().entry(bump).location), start);
    const std::vector<uint16_t> expected = {0x0E40, 0x0E01, 0x0012};
    for (uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(memory.GetCodeImageEntry(start + i).operand, expected[i]) << "word " << i;
    EXPECT_EQ(segments.SegmentNextFree(1), start + 3);
}

}  // namespace
}  // namespace zul::compiler
