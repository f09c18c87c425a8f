// Program memory: the segments code may fill and the code images that hold every program word.
//
// In: the selected part's program-memory size and the #build memory range (at part selection), the
// #org ranges of the source, the instruction lists the layout copies in, data words of #rom and of
// imported code, and the labels defined in the copied lists. Out: the segment table (ranges of word
// addresses, free or reserved, filled first-fit by the layout), one image per page of program
// memory whose slots are instruction entries, the label table of each image, the procedure address
// records the debug files read, and the ROM-usage figures.
//
// Addresses here are word addresses. A full word address is page * page size + the address within
// the page; the page size is the target's (32768 words on PIC18, 2048 on the 14-bit core, 512 on
// the 12-bit core). Segments are numbered from 1 in creation order; a split inserts its new entries
// next to the one split.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

class CompileSession;

// The owner of a segment reserved by an #org range; 0 is a free segment, any other value the
// procedure bound to it.
inline constexpr uint16_t kOrgReserved = 0xFFFF;
// #org refuses a new range once this many segments exist.
inline constexpr uint16_t kMaxOrgSegments = 100;
// What ProcedureImageAddress answers for a procedure that is in no image.
inline constexpr uint32_t kNoImageAddress = 0xFFFFFFFF;
// The image index of a procedure that did not fit.
inline constexpr uint8_t kNoImage = 255;

struct ORG_SEGMENT {
    uint8_t page = 0;
    uint16_t start = 0;  // first word address within the page
    uint16_t end = 0;    // last word address within the page
    uint16_t used = 0;   // words filled from start upward
    uint16_t owner = 0;  // 0 free, kOrgReserved, or the procedure bound to it
    uint16_t id = 0;     // a code label taken when the segment was made
};

struct ImageLabel {
    uint16_t label = 0;
    uint16_t address = 0;  // word address within the image's page
};

// A label of an instruction list: the entry it names, counted from 1.
struct ListLabel {
    uint16_t label = 0;
    uint16_t index = 0;
};

struct CodeImage {
    uint32_t used = 0;                 // slots from 0 that hold something
    std::vector<isa::InsnEntry> slots; // slot i = word address i within the page
    std::vector<ImageLabel> labels;
    int32_t page = -1;                 // -1 while the image holds no page
};

// A procedure's code range. A reference with bit 15 set marks a range between two code labels (an
// inline expansion); otherwise start and end are full word addresses and the reference is 0, or
// 0x4000 + the function of the procedure that jumps to this one, plus 0x2000 for a root other than
// main.
struct ProcedureAddressRecord {
    uint16_t function = 0;
    uint16_t reference = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};
inline constexpr uint16_t kLabelRangeReference = 0x8000;
inline constexpr uint16_t kJumpedFromReference = 0x4000;
inline constexpr uint16_t kOtherRootReference = 0x2000;

struct RomUsage {
    uint32_t usedBytes = 0;
    uint32_t usedBytesWithFragments = 0;
    unsigned percent = 0;
    unsigned percentWithFragments = 0;
    uint32_t largestFreeFragment = 0;  // words
};

// part as a percentage of whole, rounded to the nearest whole number (a half to the even one); 0 when
// whole is 0.
unsigned RoundedPercent(uint64_t part, uint64_t whole);

// Where a placed procedure lies.
struct ProcedurePlacement {
    int64_t address = -1;  // full word address; -1 when it is not placed
    uint16_t words = 0;
};

class ProgramMemory {
public:
    explicit ProgramMemory(CompileSession& session);

    // --- set-up: at #device and at #build with a memory range ---

    void InitCodeImages();

    // --- #org ---

    // end 0: makes the segment that starts at start current (false when none does). Otherwise
    // carves start..end (full word addresses) out of one free segment and makes it current.
    bool FindOrgSegment(uint32_t start, uint32_t end);
    // Lists every segment as a "More info: " line, then the range attempted; answers 111.
    uint8_t ReportOrgOverlap(uint32_t start, uint32_t end, const std::string& context);
    bool InOrgSegment() const { return current_ != 0; }
    void CloseOrgSegment();
    void CloseOrgSegmentFull();
    void SetOrgDefault(bool open);
    bool OrgDefaultOpen() const { return defaultBlock_; }
    void SetOrgLocalsBase(uint16_t value) { pendingLocalsBase_ = value; }
    uint16_t PendingLocalsBase() const { return pendingLocalsBase_; }
    void AttachProcedureToOrg(uint16_t procedure);
    // "@@" inside an #org DEFAULT block, else "@": the start of compiler-made routine names.
    std::string GetInternalLabelPrefix() const { return defaultBlock_ ? "@@" : "@"; }
    uint16_t CurrentOrgSegment() const { return current_; }

    // --- segments (numbered from 1) ---

    uint16_t SegmentCount() const { return static_cast<uint16_t>(segments_.size() - 1); }
    ORG_SEGMENT& Segment(uint16_t n) { return segments_.at(n); }
    const ORG_SEGMENT& Segment(uint16_t n) const { return segments_.at(n); }
    uint32_t SegmentStartAddress(uint16_t n) const;
    uint32_t SegmentEndAddress(uint16_t n) const;
    uint32_t SegmentNextFree(uint16_t n) const;
    // end - start - used + 1; 0 for a segment with an owner.
    uint32_t SegmentFreeWords(uint16_t n) const;
    bool GetSegmentFree(uint16_t n, uint32_t& address, uint32_t& size) const;
    uint16_t FindSegmentById(uint16_t id) const;
    // These answer SegmentCount() + 1 when no segment qualifies.
    uint16_t FindFreeSegmentInPage(uint8_t page) const;
    uint16_t FindSegmentWithRoom(uint16_t first, uint32_t words) const;
    uint32_t FindFreeInPage(uint8_t page, uint32_t& size) const;

    // --- images ---

    // The slot at a full word address; an empty entry past the used part or without an image.
    isa::InsnEntry GetCodeImageEntry(uint32_t address) const;
    void PutCodeImageEntry(const isa::InsnEntry& entry, uint32_t address);
    void PutDataWordInImage(uint16_t segment, uint32_t address, uint16_t word);
    int32_t GetCodeLineAt(uint32_t address) const;
    // The highest image holding something; -1 when every image is empty.
    int LastUsedImage() const;
    int ImageCount() const { return static_cast<int>(images_.size()); }
    const CodeImage& Image(int index) const { return images_.at(static_cast<size_t>(index)); }
    // The image that holds a page; -1 when the page has none.
    int ImageOfPage(uint32_t page) const;
    // Copies a run of entries into the image of a page from a word address within it, entering
    // each (label, list index from 1) as (label, start + index - 1); the image's used count rises
    // to cover them. Slots between the old used count and start become empty.
    void StoreInsnsInImage(int image, uint32_t start, std::span<const isa::InsnEntry> entries,
                           std::span<const ListLabel> listLabels);
    // An empty program word of this build.
    isa::InsnEntry EmptyEntry() const;

    // --- labels ---

    void AddImageLabel(uint16_t label, uint32_t address);
    // Searches the label tables from image firstImage on, wrapping over all images. Found: the page
    // of the image that holds it and the word address within that page.
    bool FindImageOfLabel(uint16_t label, int firstImage, uint32_t& page, uint32_t& address) const;
    // The full word address of a label in some image, -1 when none holds it.
    int64_t LabelImageAddress(uint16_t label) const;

    // --- procedures ---

    uint32_t ProcedureImageAddress(uint16_t procedure) const;
    ProcedurePlacement GetProcedureAddress(uint16_t function) const;
    int64_t GetProcedureAddressByName(const std::string& name) const;

    // --- procedure address records (numbered from 1) ---

    void AddLineRecord(uint16_t function, uint16_t reference, uint32_t start, uint32_t end);
    uint32_t LineRecordCount() const { return static_cast<uint32_t>(lineRecords_.size()); }
    // Drops the records past the first count (those of a generation that was thrown away).
    void TruncateLineRecords(uint32_t count)
    {
        if (count < lineRecords_.size())
            lineRecords_.resize(count);
    }
    const ProcedureAddressRecord& LineRecord(uint32_t n) const { return lineRecords_.at(n - 1); }
    // Record n with byte addresses; false past the last record.
    bool GetLineAddressRange(uint32_t n, ProcedureAddressRecord& record) const;

    // --- statistics ---

    RomUsage ComputeRomUsage() const;

    uint32_t pageWords() const { return pageWords_; }
    uint32_t pageOf(uint32_t address) const { return address / pageWords_; }
    uint32_t withinPage(uint32_t address) const { return address % pageWords_; }
    uint32_t fullAddress(uint32_t page, uint32_t within) const { return page * pageWords_ + within; }

private:
    void MakeSegment(uint8_t page, uint16_t start, uint16_t end);
    ORG_SEGMENT NewSegment(uint8_t page, uint16_t start, uint16_t end);
    int TakeImageForPage(uint8_t page);
    CodeImage* ImageOfAddress(uint32_t address);
    const CodeImage* ImageOfAddress(uint32_t address) const;
    void ClearImage(CodeImage& image) const;
    void EnsureSlots(CodeImage& image) const;
    // The code of an image slot kind in this build; internal error 36 for a build without one.
    uint8_t SlotCode(isa::Op op) const;

    CompileSession& session_;
    uint32_t pageWords_;
    std::vector<ORG_SEGMENT> segments_ = std::vector<ORG_SEGMENT>(1);  // index 0 unused
    uint16_t current_ = 0;
    bool defaultBlock_ = false;
    uint16_t pendingLocalsBase_ = 0;
    std::vector<CodeImage> images_;
    std::vector<int> pageMap_;  // page -> image index, -1 none
    std::vector<ProcedureAddressRecord> lineRecords_;
};

}  // namespace zul::compiler
