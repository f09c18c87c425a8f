// The 12-bit layout's program-word hooks built from the tables they read (the part, the segment map,
// program memory, the procedures and the ROM data): the words kept from code on a four-page part and
// where a constant table, entered by a write of PCL, may start; and the 12-bit code generator built
// from the translator's tables, whose code address loaded into W goes through a page-0 call vector.
#include "CodeGenerator.h"
#include "CodeLabels.h"
#include "CompileArguments.h"
#include "CompileSession.h"
#include "Directives.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ExprRecord.h"
#include "InstructionSink.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "Pic12Target.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "TargetLayout.h"
#include "Types.h"
#include "Translator.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul::compiler::test {
namespace {

// A PIC16F57 (four pages of 512 words, no calibration word) with its images made, and the tables the
// hooks read taken from the session and the parse stage.
struct FourPageProgram {
    FourPageProgram() {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        if (!session.part().SelectDevice("PIC16F57"))
            throw std::runtime_error("PIC16F57 not in the staged devices.dat");
        parse.program().programMemory().InitCodeImages();
    }
    // A constant table of `elements` elements (its items: the reader's and one per element).
    uint16_t table(const std::string& name, uint32_t elements) {
        ProcedureStore& store = parse.program().procedures();
        const uint16_t id = session.userNames().InternUserId(name);
        parse.program().identifiers().DeclareGeneratedFunction(id, 1, 0, type_code::Byte);
        uint8_t status = code::NoErrors;
        store.BeginProcedure(id, 0, 0, status, true, 0);
        store.EndProcedure(0, status);
        if (status != code::NoErrors) throw std::runtime_error("the table's record was refused");
        const uint16_t n = store.count();
        store.procedure(n).itemCount = elements + 1;
        return n;
    }
    // The free segment of the page that holds the word address within it, 0 when none does.
    uint16_t freeSegmentHolding(uint32_t page, uint32_t within) {
        const SegmentMap& segments = parse.program().segmentMap();
        for (uint16_t n = 1; n <= segments.SegmentCount(); ++n) {
            const ORG_SEGMENT& s = segments.Segment(n);
            if (s.page == page && s.owner == 0 && s.start <= within && within <= s.end) return n;
        }
        return 0;
    }

    Pic12Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    ParseStage parse{ParseInputsOf(session)};
    ProgramWordsTables tables{
        .part = session.part(),
        .segmentMap = parse.program().segmentMap(),
        .programMemory = parse.program().programMemory(),
        .procedures = parse.program().procedures(),
        .romData = parse.program().romData(),
    };
    const TargetLayout& layout = *target.layout();
};

// Page 0 keeps room for main's vector in front of its code (the GOTO and two page bits), and the
// last word, where execution starts, takes no code.
TEST(Pic12ProgramWords, KeepsMainsVectorAndTheResetWordFromCode) {
    FourPageProgram p;
    ASSERT_EQ(p.session.part().RomPageCount(), 4);
    const uint16_t first = p.freeSegmentHolding(0, 0);
    ASSERT_NE(first, 0);
    const uint16_t end = p.tables.segmentMap.Segment(first).end;
    ASSERT_NE(p.freeSegmentHolding(3, 511), 0);

    p.layout.ReserveProgramWords(p.tables);
    EXPECT_EQ(p.tables.segmentMap.Segment(first).end, end - 3);
    EXPECT_EQ(p.tables.programMemory.Image(p.tables.programMemory.ImageOfPage(0)).vectorWordsReserved, 3u);
    EXPECT_EQ(p.freeSegmentHolding(3, 511), 0) << "the reset word is free for code";
    EXPECT_NE(p.freeSegmentHolding(3, 510), 0);
}

// A table's reader and every element stand below word 256 of the page; on page 0 the vector block
// that will stand in front of the first segment moves the table up by its words.
TEST(Pic12ProgramWords, TableFitsWhereReaderAndElementsStayBelowWord256) {
    FourPageProgram p;
    p.layout.ReserveProgramWords(p.tables);
    const uint16_t table = p.table("tenbytes", 10);
    struct Case {
        uint32_t address;
        bool fits;
    } const cases[] = {
        {512 + 0, true},    {512 + 245, true},   {512 + 246, false}, {512 + 300, false},
        {1536 + 245, true}, {1536 + 246, false}, {242, true},        {243, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.layout.TableFitsAt(p.tables, table, c.address), c.fits) << "at word " << c.address;
}

// The code generator made from the translator's tables: the address of a label loaded into W (MOVPLW)
// is a page-0 vector's, below word 256, entered once in page 0's image with room kept for it in front
// of page 0's code; a second load of the same label takes the same vector.
TEST(Pic12ProgramWords, CodeAddressInWGoesThroughAPage0VectorOfTheTranslatorsTables) {
    FourPageProgram p;
    ParsedProgram& program = p.parse.program();
    std::unique_ptr<CodeGenerator> generator = p.target.MakeCodeGenerator(TranslatorTables{
        .target = p.session.target(),
        .arguments = p.session.arguments(),
        .directives = p.parse.directives(),
        .part = p.session.part(),
        .diagnostics = p.session.diagnostics(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .labels = program.labels(),
        .procedures = program.procedures(),
        .segmentMap = program.segmentMap(),
        .programMemory = program.programMemory(),
    });
    ASSERT_NE(generator, nullptr);
    generator->ConfigureForPart();
    InstructionSink& sink = generator->sink();
    const uint16_t first = p.freeSegmentHolding(0, 0);
    ASSERT_NE(first, 0);
    const uint16_t end = program.segmentMap().Segment(first).end;

    const uint16_t resume = program.labels().NewLabel();
    const uint8_t load = sink.CodeOf(isa::Op::MovPLW);
    for (int round = 0; round < 2; ++round) {
        uint32_t index = 0;
        ASSERT_TRUE(p.layout.GenCoreMachCode(generator->translator(), load, NewLabelOperand(resume), index));
        const ProgramMemory& memory = program.programMemory();
        const std::vector<CallVector>& vectors = memory.Image(memory.ImageOfPage(0)).callVectors;
        ASSERT_EQ(vectors.size(), 1u);
        EXPECT_EQ(vectors[0].callee, resume);
        const isa::InsnEntry& loaded = sink.list().entry(sink.list().count());
        EXPECT_EQ(loaded.code, load);
        EXPECT_EQ(loaded.operand, vectors[0].vector) << "the load names the vector, not the label";
        EXPECT_NE(vectors[0].vector, resume);
        // The vector's GOTO and two page bits, kept once.
        EXPECT_EQ(program.segmentMap().Segment(first).end, end - 3);
        EXPECT_EQ(memory.Image(memory.ImageOfPage(0)).vectorWordsReserved, 3u);
    }
    EXPECT_EQ(sink.list().count(), 2u);
}

}  // namespace
}  // namespace zul::compiler::test
