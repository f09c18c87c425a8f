// Program memory: code images, image labels and procedure address records.
#include "ProgramMemory.h"

#include "BuildControl.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetLayout.h"
#include "UserNames.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// Holds program words as instruction entries in per-page images and finds them again by word
// address, label or procedure. pageMap_ leads from a page to an index in images_ and the image's
// page field leads back, so the two must change together. InitCodeImages has to run first: until
// then the pages map to -1, reads give empty entries and stored words are dropped. Procedure
// look-ups go through the entry label to the images' label tables, and line records stay in word
// addresses until GetLineAddressRange scales a copy.
constexpr uint16_t kNoSourceLine = 0xFFFF;

}  // namespace

// The collaborators are kept by reference and must outlive this object. The page size is read from
// the target once, and every later split of an address into page and offset uses that copy.
ProgramMemory::ProgramMemory(const Target& target, SelectedPart& part, SegmentMap& segments,
                             const BUILD_CONTROL_RECORD& build, Scanner& scanner, ProcedureStore& procedures,
                             UserNames& userNames)
    : target_(target),
      part_(part),
      segments_(segments),
      build_(build),
      scanner_(scanner),
      procedures_(procedures),
      userNames_(userNames),
      pageWords_(target.constants().pageWords),
      pageMap_(kMaxPages, -1) {}

// A target without an instruction set and a set without this op end in the same internal error, so
// a caller gets either a usable code or an exception.
uint8_t ProgramMemory::SlotCode(isa::Op op) const {
    const isa::InstructionSet* isa = target_.instructionSet();
    const std::optional<uint8_t> code = isa ? isa->code(op) : std::nullopt;
    if (!code) throw Ecerror(code::InternalError, "no instruction code for a program-memory slot");
    return *code;
}

isa::InsnEntry ProgramMemory::EmptyEntry() const {
    isa::InsnEntry entry;
    entry.code = target_.constants().emptyWordCode;
    entry.sourceLine = kNoSourceLine;
    return entry;
}

// --- set-up ---------------------------------------------------------------------------------------

void ProgramMemory::InitCodeImages() {
    SelectedPart& part = part_;
    SegmentMap& segments = segments_;
    segments.Reset();
    // MakeSegment takes an image only for a page mapped to -1, so an index left from an earlier
    // set-up would leave that page without an image of its own.
    std::fill(pageMap_.begin(), pageMap_.end(), -1);
    // Reset before RomSize is read, because the external-memory part below may have set an
    // override in an earlier call.
    part.SetRomOverride(0);

    const uint32_t romSize = part.RomSize();
    // Rounds up so that a partly filled last page counts: with 2048-word pages, 5000 words give
    // 7047 / 2048 = 3 pages.
    const uint32_t pages = std::min(kMaxPages, (romSize + pageWords_ - 1) / pageWords_);
    // The list grows here but never shrinks; images beyond the page count are cleared too and wait
    // as free ones for TakeImageForPage.
    if (images_.size() < pages) images_.resize(pages);
    for (CodeImage& image : images_) ClearImage(image);

    const uint16_t lastWord = static_cast<uint16_t>(pageWords_ - 1);
    for (uint32_t p = 0; p < pages; ++p) {
        // The last page's segment stops at the last real word: for 5000 words in 2048-word pages,
        // word 4999 lies in page 2 at offset 903, so that segment ends at 903.
        const bool holdsLastWord = p == (romSize - 1) / pageWords_;
        MakeSegment(segments, static_cast<uint8_t>(p), 0,
                    holdsLastWord ? static_cast<uint16_t>(withinPage(romSize - 1)) : lastWord);
    }

    // External program memory: the #build range's pages above the internal ones.
    const BUILD_CONTROL_RECORD& build = build_;
    if (part.record().get(device_field::has_extmem) == 0 || build.memoryEnd == 0x0FFFFFFF ||
        build.memoryEnd < build.memoryStart)
        return;
    // Pages that already have an internal segment are skipped. With internal pages 0 to 2 and a
    // range starting in page 1, the loop begins at page 3 and at offset 0, since only the range's
    // own first page uses its start offset.
    const uint32_t firstPage = std::max(pageOf(build.memoryStart), pages);
    const uint32_t lastPage = std::min(pageOf(build.memoryEnd), kMaxPages - 1);
    uint32_t highest = 0;
    for (uint32_t p = firstPage; p <= lastPage; ++p) {
        const uint16_t start =
            p == pageOf(build.memoryStart) ? static_cast<uint16_t>(withinPage(build.memoryStart)) : 0;
        const uint16_t end =
            p == pageOf(build.memoryEnd) ? static_cast<uint16_t>(withinPage(build.memoryEnd)) : lastWord;
        MakeSegment(segments, static_cast<uint8_t>(p), start, end);
        highest = fullAddress(p, end);
    }
    // The override is a size, hence the highest address plus one. When the range lies wholly
    // within the internal pages the loop did not run and the override stays 0.
    if (firstPage <= lastPage) part.SetRomOverride(highest + 1);
}

// Each page with a segment has an image.
void ProgramMemory::MakeSegment(SegmentMap& segments, uint8_t page, uint16_t start, uint16_t end) {
    segments.AddSegment(page, start, end);
    if (pageMap_[page] < 0) pageMap_[page] = TakeImageForPage(page);
}

// Marks a free image as holding the page and returns its index; the caller must enter it in
// pageMap_. An index is returned because emplace_back may move the images, which also invalidates
// pointers from ImageOfAddress.
int ProgramMemory::TakeImageForPage(uint8_t page) {
    auto free = std::find_if(images_.begin(), images_.end(), [](const CodeImage& image) { return image.page < 0; });
    if (free == images_.end()) {
        images_.emplace_back();
        free = images_.end() - 1;
        ClearImage(*free);
    }
    free->page = page;
    EnsureSlots(*free);
    return static_cast<int>(free - images_.begin());
}

// Keeps the slot buffer and overwrites its entries; an image that has no slots yet stays without
// them until EnsureSlots.
void ProgramMemory::ClearImage(CodeImage& image) const {
    image.used = 0;
    image.page = -1;
    image.labels.clear();
    image.callVectors.clear();
    image.vectorBlockWords = 0;
    image.vectorWordsReserved = 0;
    std::fill(image.slots.begin(), image.slots.end(), EmptyEntry());
}

void ProgramMemory::EnsureSlots(CodeImage& image) const {
    // Slots of the right size are left as they are, so emptying a reused image rests on ClearImage
    // having run before.
    if (image.slots.size() != pageWords_) image.slots.assign(pageWords_, EmptyEntry());
}

// --- images ---------------------------------------------------------------------------------------

int ProgramMemory::ImageOfPage(uint32_t page) const { return page < kMaxPages ? pageMap_[page] : -1; }

CodeImage* ProgramMemory::ImageOfAddress(uint32_t address) {
    const int index = ImageOfPage(pageOf(address));
    return index < 0 ? nullptr : &images_[static_cast<size_t>(index)];
}

const CodeImage* ProgramMemory::ImageOfAddress(uint32_t address) const {
    const int index = ImageOfPage(pageOf(address));
    return index < 0 ? nullptr : &images_[static_cast<size_t>(index)];
}

isa::InsnEntry ProgramMemory::GetCodeImageEntry(uint32_t address) const {
    const CodeImage* image = ImageOfAddress(address);
    // used is the limit, not the slot count: a slot at or past it reads as empty whatever it
    // holds.
    if (!image || withinPage(address) >= image->used) return EmptyEntry();
    return image->slots[withinPage(address)];
}

void ProgramMemory::PutCodeImageEntry(const isa::InsnEntry& entry, uint32_t address) {
    CodeImage* image = ImageOfAddress(address);
    // A word for a page without an image is dropped without a report.
    if (!image) return;
    const uint32_t within = withinPage(address);
    image->slots[within] = entry;
    // A write past the used part takes in the gap: with used at 10, a write at offset 20 raises it
    // to 21, and slots 10 to 19 count as they stand.
    image->used = std::max(image->used, within + 1);
}

// The segment's used count grows to cover a word written past its next free address, so the words
// are counted as used and nothing else is placed over them.
void ProgramMemory::PutDataWordInImage(uint16_t segment, uint32_t address, uint16_t word) {
    isa::InsnEntry entry;
    entry.code = SlotCode(isa::Op::DataWord);
    entry.flags = isa::InsnFlag::RawWord;
    entry.operand = word;
    entry.sourceLine = scanner_.CurrentLineIndex();
    PutCodeImageEntry(entry, address);
    SegmentMap& segments = segments_;
    // Segments are numbered from 1. With 0 or an unknown number the word is still stored, but no
    // segment's count changes.
    if (segment == 0 || segment > segments.SegmentCount()) return;
    ORG_SEGMENT& s = segments.Segment(segment);
    // For a segment starting at 100 with next free address 110, a word at 115 makes used 16. A
    // word below the next free address, or past the segment's end, leaves the count alone.
    if (address >= segments.SegmentNextFree(segment) && address <= segments.SegmentEndAddress(segment))
        s.used = static_cast<uint16_t>(address - segments.SegmentStartAddress(segment) + 1);
}

int32_t ProgramMemory::GetCodeLineAt(uint32_t address) const {
    const CodeImage* image = ImageOfAddress(address);
    // -1 means past the used part or no image; an empty slot below used gives the line mark of
    // EmptyEntry instead.
    if (!image || withinPage(address) >= image->used) return -1;
    return image->slots[withinPage(address)].sourceLine;
}

int ProgramMemory::LastUsedImage() const {
    for (int i = ImageCount() - 1; i >= 0; --i)
        if (images_[static_cast<size_t>(i)].used != 0) return i;
    return -1;
}

void ProgramMemory::StoreInsnsInImage(int index, uint32_t start, std::span<const isa::InsnEntry> entries,
                                      std::span<const ListLabel> listLabels) {
    CodeImage& image = images_.at(static_cast<size_t>(index));
    // Checked before the first slot is written, so a run that does not fit leaves the image
    // unchanged.
    if (start + entries.size() > image.slots.size())
        throw Ecerror(code::InternalError, "code past the end of its page");
    // Once used rises over the gap its slots are read as real content, so they must hold empty
    // entries first.
    for (uint32_t slot = image.used; slot < start; ++slot) image.slots[slot] = EmptyEntry();
    std::copy(entries.begin(), entries.end(), image.slots.begin() + start);
    // List indexes count from 1: with start 40, index 1 becomes address 40 and index 3 becomes 42.
    for (const ListLabel& label : listLabels)
        image.labels.push_back({label.label, static_cast<uint16_t>(start + label.index - 1)});
    // Taking the larger value keeps later words counted when a run is stored below the current
    // end.
    image.used = std::max<uint32_t>(image.used, start + static_cast<uint32_t>(entries.size()));
}

// --- labels ---------------------------------------------------------------------------------------

void ProgramMemory::AddImageLabel(uint16_t label, uint32_t address) {
    // Duplicates are not checked; a search takes the first match it meets. A label on a page
    // without an image is not recorded.
    if (CodeImage* image = ImageOfAddress(address))
        image->labels.push_back({label, static_cast<uint16_t>(withinPage(address))});
}

bool ProgramMemory::FindImageOfLabel(uint16_t label, int firstImage, uint32_t& page, uint32_t& address) const {
    const int count = ImageCount();
    for (int k = 0; k < count; ++k) {
        // A negative firstImage counts as 0. With four images and firstImage 2 the order is 2, 3,
        // 0, 1; with no images the loop never reaches the modulo.
        const CodeImage& image = images_[static_cast<size_t>((std::max(firstImage, 0) + k) % count)];
        if (image.page < 0) continue;
        for (const ImageLabel& pair : image.labels) {
            if (pair.label == label) {
                page = static_cast<uint32_t>(image.page);
                address = pair.address;
                return true;
            }
        }
    }
    return false;
}

// The signed 64-bit result keeps -1 apart from every 32-bit word address.
int64_t ProgramMemory::LabelImageAddress(uint16_t label) const {
    uint32_t page = 0, address = 0;
    if (!FindImageOfLabel(label, 0, page, address)) return -1;
    return fullAddress(page, address);
}

// Duplicates stay in the list. PlacedAddresses::AddLabel keeps the first address it is given, so
// feeding it in this order agrees with LabelImageAddress.
std::vector<std::pair<uint16_t, uint32_t>> ProgramMemory::ImageLabelAddresses() const {
    std::vector<std::pair<uint16_t, uint32_t>> labels;
    for (const CodeImage& image : images_) {
        if (image.page < 0) continue;
        for (const ImageLabel& pair : image.labels)
            labels.emplace_back(pair.label, fullAddress(static_cast<uint32_t>(image.page), pair.address));
    }
    return labels;
}

// --- procedures -----------------------------------------------------------------------------------

// The whole address: parts with external memory reach past 16 bits of word address.
uint32_t ProgramMemory::ProcedureImageAddress(uint16_t procedure) const {
    const int64_t address = LabelImageAddress(procedures_.procedure(procedure).entryLabel);
    return address < 0 ? kNoImageAddress : static_cast<uint32_t>(address);
}

ProcedurePlacement ProgramMemory::GetProcedureAddress(uint16_t function) const {
    const ProcedureStore& store = procedures_;
    const uint16_t n = store.FindProcedure(function);
    if (n == 0) return {};
    const PROC_RECORD& record = store.procedure(n);
    const uint32_t address = ProcedureImageAddress(n);
    // An entry label in an image is not enough: the record must also be marked placed and have an
    // image index. Otherwise the default answer is address -1 and 0 words.
    if (record.placed == 0 || record.imageIndex == kNoImage || address == kNoImageAddress) return {};
    return {address, record.codeWords};
}

// Unlike GetProcedureAddress this asks only for the entry label's address, not for the placed mark
// or image index.
int64_t ProgramMemory::GetProcedureAddressByName(const std::string& name) const {
    const uint16_t number = userNames_.FindUserId(true, name);
    const uint16_t n = number == 0 ? 0 : procedures_.FindProcedure(number);
    if (n == 0) return -1;
    const uint32_t address = ProcedureImageAddress(n);
    return address == kNoImageAddress ? -1 : static_cast<int64_t>(address);
}

// --- procedure address records --------------------------------------------------------------------

void ProgramMemory::AddLineRecord(uint16_t function, uint16_t reference, uint32_t start, uint32_t end) {
    lineRecords_.push_back({function, reference, start, end});
}

bool ProgramMemory::GetLineAddressRange(uint32_t n, ProcedureAddressRecord& record) const {
    if (n == 0 || n > LineRecordCount()) return false;
    // Works on the caller's copy, so the stored record keeps its word addresses or labels and can
    // be asked for again.
    record = LineRecord(n);
    const uint32_t unit = target_.constants().programAddressUnit();
    if ((record.reference & kLabelRangeReference) != 0) {
        const int64_t start = LabelImageAddress(static_cast<uint16_t>(record.start));
        const int64_t end = LabelImageAddress(static_cast<uint16_t>(record.end));
        record.start = start < 0 ? 0 : static_cast<uint32_t>(start * unit);
        // The end label stands just after the range, hence the minus one: labels at 100 and 110
        // with a unit of 2 give 200 and 218. A label found in no image gives 0.
        record.end = end < 0 ? 0 : static_cast<uint32_t>((end - 1) * unit);
        return true;
    }
    // The range ends at the core's last instruction word.
    const TargetLayout* layout = target_.layout();
    // Must come before the scaling below, since the layout is given the unscaled start and end;
    // without a layout the recorded end stands.
    const uint32_t end = layout ? layout->LastInstructionWord(*this, record.start, record.end) : record.end;
    record.start *= unit;
    record.end = end * unit;
    return true;
}

}  // namespace zul::compiler
