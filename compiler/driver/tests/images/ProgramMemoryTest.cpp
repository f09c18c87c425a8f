// Program memory: segments made per page at part selection, #org ranges carved out of them, code
// images with their labels, procedure address records and the ROM figures, on real parts of the
// staged devices.dat.
#include "CompileRunner.h"
#include "ScanHarness.h"

#include "CodeLabels.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "Pic18Target.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "SourceReader.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::compiler {
namespace {

// Selects real PIC18 parts in a compile session and checks the segment map and code images that
// the selection leaves behind. The fixture's select() loads the part and prepares its images; a
// test then carves ranges with FindOrgSegment, writes instructions or data and reads addresses,
// labels and free room back. Segments count from 1 in address order, images from 0, and both
// measure in words, 0x8000 to a page. The map, the images, the labels and the procedures belong to
// one parsed program, so what one call changes the next one sees.
constexpr uint8_t kEmpty = 113, kDataWord = 107, kFiller = 111, kSecondWord = 104, kGoto = 73, kNop = 32, kMovlw = 76;

// A comparable copy of a segment without its id, since ids come from the label counter and would
// differ between runs of select(). Both start and end are inclusive word offsets within the page.
struct Range {
    uint8_t page;
    uint16_t start, end, used, owner;
    bool operator==(const Range&) const = default;
};

// Lets a failed comparison print readable segments. The page is cast because a uint8_t would
// stream as a character, and std::dec at the end undoes the hex mode, which otherwise stays set on
// the stream.
std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << "{page " << int(r.page) << ", " << std::hex << r.start << ".." << r.end << ", used " << r.used
               << ", owner " << r.owner << std::dec << "}";
}

class ProgramMemoryTest : public ::testing::Test {
protected:
    // The order matters: the device file must be known before a part can be looked up in it, and
    // options are reset first so that an earlier selection in the same test leaves nothing behind.
    void select(const std::string& part) {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice(part)) << part;
        // Comes after the selection because the part decides how many pages there are to hold
        // code.
        memory.InitCodeImages();
    }
    std::vector<Range> segments() const {
        std::vector<Range> all;
        // Segment numbers run from 1 to SegmentCount() inclusive; 0 is not a segment.
        for (uint16_t n = 1; n <= map.SegmentCount(); ++n) {
            const ORG_SEGMENT& s = map.Segment(n);
            all.push_back({s.page, s.start, s.end, s.used, s.owner});
        }
        return all;
    }
    isa::InsnEntry entry(uint8_t code, uint16_t operand = 0, uint16_t line = 1) {
        isa::InsnEntry e;
        e.code = code;
        e.operand = operand;
        e.sourceLine = line;
        return e;
    }
    // Defines a minimal procedure and returns its number. The name is interned and declared first,
    // because DefineProcedure takes the identifier's number, and the count after the definition is
    // the number of the procedure just added.
    uint16_t procedure(const std::string& name) {
        const uint16_t number = session.userNames().InternUserId(name);
        parsed.identifiers().DeclareGeneratedFunction(number, 1, 0, type_code::Byte);
        EXPR_RECORD record;
        InitExprRecord(record);
        // The body is a single empty item, enough for a definition when the test looks at
        // placement and not at code.
        PushExprItem(record);
        parsed.procedures().DefineProcedure(number, 0, 0, 1, record, status, table_kind::Procedure, 0);
        return parsed.procedures().count();
    }

    // Members are initialised in the order declared: the session takes the target and the
    // arguments, the parsed program is built from the session, and the two references below point
    // into the parsed program.
    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    ParsedProgram parsed = ParsedProgramOf(ParseInputsOf(session));
    ProgramMemory& memory = parsed.programMemory();
    SegmentMap& map = parsed.segmentMap();
    uint8_t status = code::NoErrors;
};

// --- segments at part selection -------------------------------------------------------------------

TEST_F(ProgramMemoryTest, EveryPageGetsOneFreeSegmentEndingAtTheLastWordOfMemory) {
    struct Case {
        const char* part;
        std::vector<Range> segments;
    };
    // The PIC18F452 has 0x4000 words, so its single segment ends at 0x3FFF; the PIC18F8722 has
    // 0x10000 words, which fill two pages of 0x8000.
    const Case cases[] = {
        {"PIC18F452", {{0, 0, 0x3FFF, 0, 0}}},
        {"PIC18F8525", {{0, 0, 0x5FFF, 0, 0}}},
        {"PIC18F4620", {{0, 0, 0x7FFF, 0, 0}}},
        {"PIC18F8722", {{0, 0, 0x7FFF, 0, 0}, {1, 0, 0x7FFF, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Selecting again on the same session replaces the segments of the previous part instead
        // of adding to them.
        select(c.part);
        EXPECT_EQ(segments(), c.segments) << c.part;
        for (uint16_t n = 1; n <= map.SegmentCount(); ++n)
            EXPECT_EQ(memory.ImageOfPage(map.Segment(n).page), n - 1) << c.part;
        // Pages count from 0, so the segment count of a fresh part is the first page number that
        // has no image.
        EXPECT_EQ(memory.ImageOfPage(map.SegmentCount()), -1) << c.part;
    }
}

TEST_F(ProgramMemoryTest, SegmentIdsAreFreshLabels) {
    select("PIC18F8722");
    // Taken after the selection, so the segments' ids, drawn from the same counter, must be lower.
    const uint16_t next = parsed.labels().NewLabel();
    EXPECT_NE(map.Segment(1).id, map.Segment(2).id);
    EXPECT_LT(map.Segment(2).id, next);
    // The lookup turns an id back into the segment's number, here 2.
    EXPECT_EQ(map.FindSegmentById(map.Segment(2).id), 2);
}

TEST_F(ProgramMemoryTest, DeviceAndBuildDirectivesSetTheSegmentsUp) {
    test::ScanHarness harness;
    harness.scan("#device PIC18F452\n");
    ASSERT_TRUE(harness.errors().empty());
    // The directive alone must leave the map ready, without the fixture's select().
    EXPECT_EQ(harness.program().segmentMap().SegmentCount(), 1);
    EXPECT_EQ(harness.program().segmentMap().Segment(1).end, 0x3FFF);

    // A part with external program memory: the range's pages above the internal ones (byte
    // addresses 0x20000 to 0x2FFFF are words 0x10000 to 0x17FFF, page 2).
    harness.scan("#device PIC18F8720\n#build(MEMORY=0x20000:0x2FFFF)\n");
    ASSERT_TRUE(harness.errors().empty());
    SegmentMap& external = harness.program().segmentMap();
    // Two pages inside the part and one outside it.
    ASSERT_EQ(external.SegmentCount(), 3);
    EXPECT_EQ(external.Segment(3).page, 2);
    EXPECT_EQ(external.Segment(3).start, 0);
    EXPECT_EQ(external.Segment(3).end, 0x7FFF);
    // The size is in words and takes in the external page: 3 * 0x8000 = 0x18000.
    EXPECT_EQ(harness.session().part().RomSize(), 0x18000u);

    // A range ending inside a page ends its segment there; a part without external memory ignores it.
    harness.scan("#device PIC18F8720\n#build(MEMORY=0x21000:0x22FFF)\n");
    SegmentMap& part = harness.program().segmentMap();
    ASSERT_EQ(part.SegmentCount(), 3);
    // Byte address 0x21000 is word 0x10800, offset 0x800 in page 2; the end 0x22FFF is word
    // 0x117FF, offset 0x17FF.
    EXPECT_EQ(part.Segment(3).start, 0x800);
    EXPECT_EQ(part.Segment(3).end, 0x17FF);
    harness.scan("#device PIC18F452\n#build(MEMORY=0x20000:0x2FFFF)\n");
    EXPECT_EQ(harness.program().segmentMap().SegmentCount(), 1);
}

// --- #org -----------------------------------------------------------------------------------------

TEST_F(ProgramMemoryTest, AnOrgRangeSplitsItsFreeSegmentInThree) {
    select("PIC18F452");
    // Left pending so that the check below can show FindOrgSegment clearing it.
    map.SetOrgLocalsBase(0x40);
    // The directive's byte addresses are halved to words, and the odd end byte 0x1FF falls in word
    // 0xFF.
    ASSERT_TRUE(map.FindOrgSegment(0x80, 0xFF));  // #org 0x100, 0x1FF
    // The carved part is marked kOrgReserved until a procedure takes it; the pieces on both sides
    // stay free with owner 0.
    EXPECT_EQ(segments(),
              (std::vector<Range>{{0, 0, 0x7F, 0, 0}, {0, 0x80, 0xFF, 0, kOrgReserved}, {0, 0x100, 0x3FFF, 0, 0}}));
    EXPECT_EQ(map.CurrentOrgSegment(), 2);
    EXPECT_EQ(map.PendingLocalsBase(), 0);

    // A range at the very start or end of a segment splits it in two.
    ASSERT_TRUE(map.FindOrgSegment(0x3F00, 0x3FFF));
    EXPECT_EQ(segments().back(), (Range{0, 0x3F00, 0x3FFF, 0, kOrgReserved}));
    // The range touches the end of the last free segment, so no third piece remains and the count
    // goes from 3 to 4.
    EXPECT_EQ(map.SegmentCount(), 4);
    ASSERT_TRUE(map.FindOrgSegment(0, 0x7F));
    // The range is exactly the first free segment, so it is reserved in place and nothing is split
    // off.
    EXPECT_EQ(map.SegmentCount(), 4);
    EXPECT_EQ(map.CurrentOrgSegment(), 1);

    // end 0: the segment starting there becomes current.
    map.CloseOrgSegment();
    EXPECT_FALSE(map.InOrgSegment());
    EXPECT_TRUE(map.FindOrgSegment(0x80, 0));
    EXPECT_EQ(map.CurrentOrgSegment(), 2);
    // Word 0x81 lies inside that segment but is not its start, so the lookup fails.
    EXPECT_FALSE(map.FindOrgSegment(0x81, 0));
}

TEST_F(ProgramMemoryTest, OrgRangesThatDoNotLieInOneFreeSegmentFail) {
    select("PIC18F8722");
    ASSERT_TRUE(map.FindOrgSegment(0x80, 0xFF));
    // A refused range must leave the map untouched, so each case below is compared with this
    // snapshot.
    const std::vector<Range> before = segments();
    struct Case {
        const char* what;
        uint32_t start, end;
    };
    // Page 0 now holds 0..0x7F free, 0x80..0xFF reserved and 0x100..0x7FFF free. The range
    // 0x40..0x90 starts in the first and ends in the second, and the part's memory ends at word
    // 0xFFFF.
    const Case cases[] = {
        {"crosses a page boundary", 0x7F00, 0x8010}, {"overlaps two segments", 0x40, 0x90},
        {"lies in a reserved segment", 0x90, 0xA0},  {"ends before it starts", 0x300, 0x200},
        {"lies past the memory", 0x20000, 0x20010},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(map.FindOrgSegment(c.start, c.end)) << c.what;
        EXPECT_EQ(segments(), before) << c.what;
    }
}

TEST_F(ProgramMemoryTest, OrgRefusesANewRangeOnceAHundredSegmentsExist) {
    select("PIC18F4620");
    uint32_t start = 0x100;
    // Each carving leaves a gap below it and a rest above it, so the count grows by two: 1, 3, 5
    // and so on. The limit is tested before a split, not after it.
    while (map.SegmentCount() < kMaxOrgSegments) {
        ASSERT_TRUE(map.FindOrgSegment(start, start + 1));
        start += 0x10;
    }
    // These words are still free and inside the page, so the number of segments is what refuses
    // them.
    EXPECT_FALSE(map.FindOrgSegment(start, start + 1));
}

TEST_F(ProgramMemoryTest, TheOverlapReportListsEverySegmentAndTheAttempt) {
    test::TempFolder folder;
    Diagnostics& diagnostics = session.diagnostics();
    // The error file has to be open before the report is made, because the report is written into
    // it.
    diagnostics.Reset(0x8002);
    ASSERT_FALSE(diagnostics.OpenErrorFile(folder.file("prog")).empty());
    select("PIC18F452");
    ASSERT_TRUE(map.FindOrgSegment(0x80, 0xFF));
    // Closes the segment as completely used, which the report shows as 0100: its 0x80 words are
    // 0x100 bytes.
    map.CloseOrgSegmentFull();
    EXPECT_EQ(map.ReportOrgOverlap(0x90, 0xA0, "for reset"), code::InvalidOrgRange);
    // The file is read back once both writers have closed it, so that the whole text is there.
    session.reader().CloseIntermediateFile(false);
    diagnostics.CloseDiagnostics(false);
    const std::string text = test::readFile(folder.file("prog.err"));
    // The report gives byte addresses of words: the end word 0x7F appears as 000FE, and the
    // attempted 0x90..0xA0 as 00120-00140.
    EXPECT_NE(text.find("More info:   Segment at 00000-000FE (0000 used)"), std::string::npos) << text;
    EXPECT_NE(text.find("Segment at 00100-001FE (0100 used)  Priv"), std::string::npos) << text;
    EXPECT_NE(text.find("Segment at 00200-07FFE (0000 used)"), std::string::npos) << text;
    EXPECT_NE(text.find("Attempted to create: 00120-00140  for reset"), std::string::npos) << text;
    // The report is extra information for an error the caller raises from the returned code, so it
    // does not count as one itself.
    EXPECT_EQ(diagnostics.errorCount(), 0u);
}

TEST_F(ProgramMemoryTest, ProceduresBindToTheCurrentOrgSegment) {
    select("PIC18F452");
    const uint16_t f = procedure("f");
    map.SetOrgLocalsBase(0x31);
    ASSERT_TRUE(map.FindOrgSegment(0x200, 0x2FF));
    // Set a second time because FindOrgSegment has just cleared the pending base.
    map.SetOrgLocalsBase(0x31);
    // Takes the current segment and the pending base for the procedure, then leaves neither of
    // them behind.
    parsed.procedures().AttachProcedureToOrg(f);
    EXPECT_EQ(map.Segment(2).owner, f);
    // The procedure keeps the segment's id and not its number, since numbers shift when a range
    // further down is split.
    EXPECT_EQ(parsed.procedures().procedure(f).orgSegment, map.Segment(2).id);
    EXPECT_EQ(parsed.procedures().procedure(f).orgLocalsBase, 0x31);
    EXPECT_FALSE(map.InOrgSegment());
    EXPECT_EQ(map.PendingLocalsBase(), 0);

    // Inside a DEFAULT block every routine made joins the segment, which stays current.
    ASSERT_TRUE(map.FindOrgSegment(0x400, 0x4FF));
    map.SetOrgDefault(true);
    EXPECT_EQ(map.GetInternalLabelPrefix(), "@@");
    const uint16_t g = procedure("g");
    const uint16_t h = procedure("h");
    // While the DEFAULT block is on, closing has no effect; turning the default off is what ends
    // the segment.
    map.CloseOrgSegment();
    EXPECT_TRUE(map.InOrgSegment());
    const uint16_t id = map.Segment(map.CurrentOrgSegment()).id;
    EXPECT_EQ(parsed.procedures().procedure(g).orgSegment, id);
    EXPECT_EQ(parsed.procedures().procedure(h).orgSegment, id);
    map.SetOrgDefault(false);
    EXPECT_FALSE(map.InOrgSegment());
    EXPECT_EQ(map.GetInternalLabelPrefix(), "@");
    // A procedure made after the block belongs to no segment, which is stored as 0.
    EXPECT_EQ(parsed.procedures().procedure(procedure("k")).orgSegment, 0);
}

// --- free room ------------------------------------------------------------------------------------

TEST_F(ProgramMemoryTest, FreeRoomIsFoundInFreeSegmentsOnly) {
    select("PIC18F8722");
    ASSERT_TRUE(map.FindOrgSegment(0, 0xFF));
    map.CloseOrgSegment();
    // The segment holds 0x7F00 words, so 0x100 of them stay free from word 0x7F00 on.
    map.Segment(2).used = 0x7E00;  // page 0's free segment 0x100..0x7FFF nearly full

    EXPECT_EQ(map.FindSegmentWithRoom(1, 0x100), 2);
    // One word more than segment 2 has left moves the search on to page 1's segment.
    EXPECT_EQ(map.FindSegmentWithRoom(1, 0x101), 3);
    // More than a whole page fits nowhere, and the answer is then one past the last segment, 4
    // here.
    EXPECT_EQ(map.FindSegmentWithRoom(3, 0x8001), 4);
    EXPECT_EQ(map.FindFreeSegmentInPage(0), 2);
    EXPECT_EQ(map.FindFreeSegmentInPage(1), 3);
    EXPECT_EQ(map.FindFreeSegmentInPage(2), 4);

    uint32_t address = 0, size = 0;
    ASSERT_TRUE(map.GetSegmentFree(2, address, size));
    // The free address is start plus used: 0x100 + 0x7E00.
    EXPECT_EQ(address, 0x7F00u);
    EXPECT_EQ(size, 0x100u);
    ASSERT_TRUE(map.GetSegmentFree(1, address, size));
    EXPECT_EQ(size, 0u);  // reserved
    // Numbers outside 1..3 are refused, whereas a reserved segment is accepted with size 0.
    EXPECT_FALSE(map.GetSegmentFree(0, address, size));
    EXPECT_FALSE(map.GetSegmentFree(4, address, size));

    EXPECT_EQ(map.FindFreeInPage(0, size), 0x7F00u);
    // One word less than the 0x100 that GetSegmentFree reports for the same segment.
    EXPECT_EQ(size, 0xFFu);
    map.Segment(2).used = 0x7EFE;  // two words left: not enough
    EXPECT_EQ(map.FindFreeInPage(0, size), 0u);
    EXPECT_EQ(size, 0u);
    // The result is a full word address, so page 1 starts at 0x8000.
    EXPECT_EQ(map.FindFreeInPage(1, size), 0x8000u);
}

// --- images and labels ----------------------------------------------------------------------------

TEST_F(ProgramMemoryTest, ImagesAnswerEmptyWordsPastWhatTheyHold) {
    select("PIC18F8722");
    EXPECT_EQ(memory.GetCodeImageEntry(0).code, kEmpty);
    EXPECT_EQ(memory.LastUsedImage(), -1);
    memory.PutCodeImageEntry(entry(kNop, 0, 7), 0x8005);
    // Address 0x8005 is offset 5 of image 1, and used is the highest offset written plus one.
    EXPECT_EQ(memory.Image(1).used, 6u);
    EXPECT_EQ(memory.GetCodeImageEntry(0x8005).code, kNop);
    // Words skipped below the written one read as empty although they lie within used.
    EXPECT_EQ(memory.GetCodeImageEntry(0x8004).code, kEmpty);
    EXPECT_EQ(memory.GetCodeImageEntry(0x8006).code, kEmpty);
    EXPECT_EQ(memory.GetCodeLineAt(0x8005), 7);
    // An empty word has no source line, which is answered with -1.
    EXPECT_EQ(memory.GetCodeLineAt(0x8006), -1);
    EXPECT_EQ(memory.LastUsedImage(), 1);

    // A page without an image takes nothing.
    memory.PutCodeImageEntry(entry(kNop), 0x10000);
    // Word 0x10000 would be page 2, but this part has pages 0 and 1; the write is dropped without
    // an error.
    EXPECT_EQ(memory.GetCodeImageEntry(0x10000).code, kEmpty);
    EXPECT_EQ(memory.GetCodeLineAt(0x10000), -1);
}

TEST_F(ProgramMemoryTest, DataWordsAreRawAndCountAsUsed) {
    select("PIC18F452");
    ASSERT_TRUE(map.FindOrgSegment(0x100, 0x1FF));
    map.CloseOrgSegment();
    // The first argument names the segment whose used count is kept, the second is the full word
    // address.
    memory.PutDataWordInImage(2, 0x100, 0x1234);
    memory.PutDataWordInImage(2, 0x103, 0xABCD);
    const isa::InsnEntry word = memory.GetCodeImageEntry(0x103);
    EXPECT_EQ(word.code, kDataWord);
    EXPECT_EQ(word.operand, 0xABCD);
    EXPECT_EQ(word.flags, isa::InsnFlag::RawWord);
    // The count reaches to the highest word written: 0x103 - 0x100 + 1 = 4, with the two skipped
    // words included.
    EXPECT_EQ(map.Segment(2).used, 4);
    memory.PutDataWordInImage(2, 0x101, 0);
    // Filling a word below that mark does not change it.
    EXPECT_EQ(map.Segment(2).used, 4);
}

TEST_F(ProgramMemoryTest, StoredListsBringTheirLabelsAndFillGapsWithEmptyWords) {
    select("PIC18F8722");
    memory.PutCodeImageEntry(entry(kNop), 0);
    // The same three entries are offered again at the end at 0x7FFE, where they would need 0x8001
    // words of a 0x8000-word page.
    const std::vector<isa::InsnEntry> list = {entry(kMovlw, 1), entry(kMovlw, 2), entry(kNop)};
    // A label gives its number and the entry it stands before, counted from 1: label 501 at entry
    // 3 lands on 0x8010 + 2.
    const std::vector<ListLabel> labels = {{500, 1}, {501, 3}};
    memory.StoreInsnsInImage(memory.ImageOfPage(1), 0x10, list, labels);
    EXPECT_EQ(memory.Image(1).used, 0x13u);
    EXPECT_EQ(memory.GetCodeImageEntry(0x8011).operand, 2);
    EXPECT_EQ(memory.GetCodeImageEntry(0x800F).code, kEmpty);
    EXPECT_EQ(memory.LabelImageAddress(500), 0x8010);
    EXPECT_EQ(memory.LabelImageAddress(501), 0x8012);
    EXPECT_EQ(memory.LabelImageAddress(502), -1);

    // The search starts at the image given and wraps.
    memory.AddImageLabel(600, 0x20);
    // Starts with values that the search would not give, so an output left unwritten shows up.
    uint32_t page = 9, address = 0;
    ASSERT_TRUE(memory.FindImageOfLabel(600, 1, page, address));
    EXPECT_EQ(page, 0u);
    // This search splits the result into page and offset, while LabelImageAddress gives one full
    // address.
    EXPECT_EQ(address, 0x20u);
    ASSERT_TRUE(memory.FindImageOfLabel(501, 0, page, address));
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(address, 0x12u);
    EXPECT_FALSE(memory.FindImageOfLabel(502, 0, page, address));

    // A list that would run past its page is refused.
    EXPECT_THROW(memory.StoreInsnsInImage(0, 0x7FFE, list, {}), Ecerror);
}

// The labels of every image with their full addresses, image 0 first: a label that two images hold
// is met first where the search from image 0 finds it.
TEST_F(ProgramMemoryTest, ImageLabelsComeInTheOrderTheSearchMeetsThem) {
    select("PIC18F8722");
    const std::vector<isa::InsnEntry> list = {entry(kNop), entry(kNop)};
    memory.StoreInsnsInImage(memory.ImageOfPage(1), 0x10, list, std::vector<ListLabel>{{500, 1}, {501, 2}});
    // Label 501 now exists in both images, at 0x20 and at 0x8011.
    memory.AddImageLabel(501, 0x20);
    memory.AddImageLabel(600, 0x30);
    using Labels = std::vector<std::pair<uint16_t, uint32_t>>;
    EXPECT_EQ(memory.ImageLabelAddresses(), (Labels{{501, 0x20}, {600, 0x30}, {500, 0x8010}, {501, 0x8011}}));
    // A lookup by label takes the first entry of that list with this number, so image 0 wins.
    EXPECT_EQ(memory.LabelImageAddress(501), 0x20);
}

// --- procedures and their address records ---------------------------------------------------------

TEST_F(ProgramMemoryTest, PlacedProceduresAreFoundByTheirEntryLabel) {
    select("PIC18F8722");
    const uint16_t f = procedure("f");
    PROC_RECORD& record = parsed.procedures().procedure(f);
    record.entryLabel = parsed.labels().NewLabel();
    // Having an entry label is not enough: until the procedure is placed, the lookups answer with
    // their "no address" values.
    EXPECT_EQ(memory.ProcedureImageAddress(f), kNoImageAddress);
    EXPECT_EQ(memory.GetProcedureAddress(record.identifier).address, -1);
    EXPECT_EQ(memory.GetProcedureAddressByName("f"), -1);
    EXPECT_EQ(memory.GetProcedureAddressByName("nothing"), -1);

    // The placement is filled in by hand. The label's address and the image index must agree:
    // 0x8100 lies in image 1.
    memory.AddImageLabel(record.entryLabel, 0x8100);
    record.placed = 1;
    record.imageIndex = 1;
    record.codeWords = 9;
    EXPECT_EQ(memory.ProcedureImageAddress(f), 0x8100u);
    const ProcedurePlacement placement = memory.GetProcedureAddress(record.identifier);
    EXPECT_EQ(placement.address, 0x8100);
    EXPECT_EQ(placement.words, 9);
    // The name was interned as "f", so the lookup here does not depend on case.
    EXPECT_EQ(memory.GetProcedureAddressByName("F"), 0x8100);
}

TEST_F(ProgramMemoryTest, AddressRangesEndAtTheLastInstruction) {
    select("PIC18F452");
    // 0x10: GOTO (two words), a filler word, two data words.
    const std::vector<isa::InsnEntry> code = {entry(kNop),    entry(kGoto),     entry(kSecondWord),
                                              entry(kFiller), entry(kDataWord), entry(kDataWord)};
    memory.StoreInsnsInImage(0, 0x10, code, {});
    // The words 0x13 to 0x15 are no instructions and 0x12 is the second half of the GOTO, so the
    // end moves back from 0x15 to 0x11, byte address 0x22.
    memory.AddLineRecord(20, 0, 0x10, 0x15);
    memory.AddLineRecord(21, 0x4000 + 20, 0x10, 0x12);
    memory.AddLineRecord(22, 0, 0x10, 0x10);
    memory.AddImageLabel(700, 0x11);
    memory.AddImageLabel(701, 0x13);
    // With this flag the two numbers are labels, resolved when the range is asked for.
    memory.AddLineRecord(23, kLabelRangeReference | 20, 700, 701);

    ProcedureAddressRecord r;
    ASSERT_TRUE(memory.GetLineAddressRange(1, r));
    EXPECT_EQ(r.start, 0x20u);
    EXPECT_EQ(r.end, 0x22u);  // the GOTO's first word
    ASSERT_TRUE(memory.GetLineAddressRange(2, r));
    EXPECT_EQ(r.end, 0x22u);
    // The reference comes back as it was stored.
    EXPECT_EQ(r.reference, 0x4000 + 20);
    ASSERT_TRUE(memory.GetLineAddressRange(3, r));
    EXPECT_EQ(r.end, 0x20u);
    ASSERT_TRUE(memory.GetLineAddressRange(4, r));
    EXPECT_EQ(r.start, 0x22u);
    // The end is the word before label 701, 0x12 or byte 0x24; it is not moved back to the GOTO's
    // first word.
    EXPECT_EQ(r.end, 0x24u);
    EXPECT_EQ(r.function, 23);
    // Records count from 1 and four were added, so 5 and 0 both fail.
    EXPECT_FALSE(memory.GetLineAddressRange(5, r));
    EXPECT_FALSE(memory.GetLineAddressRange(0, r));
}

// --- ROM figures ----------------------------------------------------------------------------------

TEST_F(ProgramMemoryTest, RomUsageCountsUsedWordsAndTheRoomLeftBehind) {
    select("PIC18F8722");  // two segments of 0x8000 words
    EXPECT_EQ(map.ComputeRomUsage().percent, 0u);
    EXPECT_EQ(map.ComputeRomUsage().largestFreeFragment, 0x8000u);
    map.Segment(1).used = 0x7000;
    map.Segment(2).used = 0x1000;
    const RomUsage usage = map.ComputeRomUsage();
    EXPECT_EQ(usage.usedBytes, 0x10000u);
    // 0x8000 of 0x10000 words are used.
    EXPECT_EQ(usage.percent, 50u);
    // Page 0's last 0x1000 words were passed over for page 1.
    EXPECT_EQ(usage.usedBytesWithFragments, 0x12000u);
    // 0x12000 of 0x20000 bytes are 56.25 percent, and the fraction is dropped.
    EXPECT_EQ(usage.percentWithFragments, 56u);
    // Page 1 has 0x8000 - 0x1000 words left, more than the 0x1000 of page 0.
    EXPECT_EQ(usage.largestFreeFragment, 0x7000u);
}

}  // namespace
}  // namespace zul::compiler
