// Program memory: the code images that hold every program word.
//
// In: the selected part's program-memory size and the #build memory range (at part selection), the
// instruction lists the layout copies in, data words of #rom and of imported code, and the labels
// defined in the copied lists. Out: the segment map set up with every page's range, one image per
// page of program memory whose slots are instruction entries, the label table of each image and the
// procedure address records the debug files read.
//
// Addresses here are word addresses, as in the segment map (SegmentMap.h).
#pragma once

#include "isa/InstructionSet.h"
#include "SegmentMap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zul::compiler {

class ProcedureStore;
class Scanner;
class SelectedPart;
class Target;
class UserNames;
struct BUILD_CONTROL_RECORD;

// What ProcedureImageAddress answers for a procedure that is in no image.
inline constexpr uint32_t kNoImageAddress = 0xFFFFFFFF;
// The image index of a procedure that did not fit.
inline constexpr uint8_t kNoImage = 255;

struct ImageLabel {
    uint16_t label = 0;
    uint16_t address = 0;  // word address within the image's page
};

// A label of an instruction list: the entry it names, counted from 1.
struct ListLabel {
    uint16_t label = 0;
    uint16_t index = 0;
};

// An entry of a page's call vectors (cores whose CALL reaches only part of a page): calls from the
// page aim at the vector label, where a jump goes on to the callee.
struct CallVector {
    uint16_t callee = 0;        // the callee's code label
    uint16_t vector = 0;        // the label calls aim at
    bool everyPageBit = false;  // the vector sets every page bit, not only those that differ
};

struct CodeImage {
    uint32_t used = 0;                  // slots from 0 that hold something
    std::vector<isa::InsnEntry> slots;  // slot i = word address i within the page
    std::vector<ImageLabel> labels;
    int32_t page = -1;  // -1 while the image holds no page
    std::vector<CallVector> callVectors;
    uint32_t vectorBlockWords = 0;     // words of the vector block at the start of the page
    uint32_t vectorWordsReserved = 0;  // words kept free for it while code is placed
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

// Where a placed procedure lies.
struct ProcedurePlacement {
    int64_t address = -1;  // full word address; -1 when it is not placed
    uint16_t words = 0;
};

class ProgramMemory {
public:
    // The part and #build give the ranges; the scanner the line of a word placed as the source is
    // read; the procedures and user names the entry of a procedure by name.
    ProgramMemory(const Target& target, SelectedPart& part, SegmentMap& segments, const BUILD_CONTROL_RECORD& build,
                  Scanner& scanner, ProcedureStore& procedures, UserNames& userNames);

    // --- set-up: at #device and at #build with a memory range ---

    // Empties the images and the segment map, then gives every page of program memory (and of the
    // #build range's external memory) its segment and its image.
    void InitCodeImages();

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
    CodeImage& MutableImage(int index) { return images_.at(static_cast<size_t>(index)); }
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
    // Every label of the images with its full word address, in the order the searches from image 0
    // meet them (a label held twice: its first place first).
    std::vector<std::pair<uint16_t, uint32_t>> ImageLabelAddresses() const;

    // --- procedures ---

    uint32_t ProcedureImageAddress(uint16_t procedure) const;
    ProcedurePlacement GetProcedureAddress(uint16_t function) const;
    int64_t GetProcedureAddressByName(const std::string& name) const;

    // --- procedure address records (numbered from 1) ---

    void AddLineRecord(uint16_t function, uint16_t reference, uint32_t start, uint32_t end);
    uint32_t LineRecordCount() const { return static_cast<uint32_t>(lineRecords_.size()); }
    // Drops the records past the first count (those of a generation that was thrown away).
    void TruncateLineRecords(uint32_t count) {
        if (count < lineRecords_.size()) lineRecords_.resize(count);
    }
    const ProcedureAddressRecord& LineRecord(uint32_t n) const { return lineRecords_.at(n - 1); }
    // Record n with byte addresses; false past the last record.
    bool GetLineAddressRange(uint32_t n, ProcedureAddressRecord& record) const;

    uint32_t pageWords() const { return pageWords_; }
    uint32_t pageOf(uint32_t address) const { return address / pageWords_; }
    uint32_t withinPage(uint32_t address) const { return address % pageWords_; }
    uint32_t fullAddress(uint32_t page, uint32_t within) const { return page * pageWords_ + within; }

private:
    void MakeSegment(SegmentMap& segments, uint8_t page, uint16_t start, uint16_t end);
    int TakeImageForPage(uint8_t page);
    CodeImage* ImageOfAddress(uint32_t address);
    const CodeImage* ImageOfAddress(uint32_t address) const;
    void ClearImage(CodeImage& image) const;
    void EnsureSlots(CodeImage& image) const;
    // The code of an image slot kind in this build; internal error 36 for a build without one.
    uint8_t SlotCode(isa::Op op) const;

    const Target& target_;
    SelectedPart& part_;
    SegmentMap& segments_;
    const BUILD_CONTROL_RECORD& build_;
    Scanner& scanner_;
    ProcedureStore& procedures_;
    UserNames& userNames_;
    uint32_t pageWords_;
    std::vector<CodeImage> images_;
    std::vector<int> pageMap_;  // page -> image index, -1 none
    std::vector<ProcedureAddressRecord> lineRecords_;
};

}  // namespace zul::compiler
