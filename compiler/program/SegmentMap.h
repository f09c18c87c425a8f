// The segment map: the ranges of program memory that code may fill, and the #org ranges carved out
// of them.
//
// In: the pages of the selected part's program memory and of the #build memory range (from the code
// images' set-up at part selection), the #org ranges of the source, the procedures bound to them
// and the words the layout fills. Out: the segment table (ranges of word addresses, free or
// reserved, filled first-fit by the layout), the current #org segment and DEFAULT block, and the
// ROM-usage figures.
//
// Addresses here are word addresses. A full word address is page * page size + the address within
// the page; the page size is the target's (32768 words on PIC18, 2048 on the 14-bit core, 512 on
// the 12-bit core). Segments are numbered from 1 in creation order; a split inserts its new entries
// next to the one split.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class Diagnostics;

// The owner of a segment reserved by an #org range; 0 is a free segment, any other value the
// procedure bound to it.
inline constexpr uint16_t kOrgReserved = 0xFFFF;
// #org refuses a new range once this many segments exist.
inline constexpr uint16_t kMaxOrgSegments = 100;
// Pages a segment can name (its page field is one byte).
inline constexpr uint32_t kMaxPages = 256;

struct ORG_SEGMENT {
    uint8_t page = 0;
    uint16_t start = 0;  // first word address within the page
    uint16_t end = 0;    // last word address within the page
    uint16_t used = 0;   // words filled from start upward
    uint16_t owner = 0;  // 0 free, kOrgReserved, or the procedure bound to it
    uint16_t id = 0;     // a code label taken when the segment was made
};

// What binding a procedure to the current #org segment gives its record.
struct OrgBinding {
    bool bound = false;      // false: no segment was open
    uint16_t segmentId = 0;  // the segment's id
    bool closed = false;     // outside a DEFAULT block the segment closes and gives the locals base
    uint16_t localsBase = 0;
};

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

class SegmentMap {
public:
    // Segments are numbered by new code labels; pageWords is the size of a code page.
    SegmentMap(uint32_t pageWords, CodeLabels& labels, Diagnostics& diagnostics);

    // --- set-up: the code images' set-up empties the map and adds each page's range ---

    void Reset();
    void AddSegment(uint8_t page, uint16_t start, uint16_t end);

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
    // The current segment becomes the procedure's; outside a DEFAULT block it closes.
    OrgBinding BindCurrentSegment(uint16_t procedure);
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

    // --- statistics ---

    RomUsage ComputeRomUsage() const;

    uint32_t pageOf(uint32_t address) const { return address / pageWords_; }
    uint32_t withinPage(uint32_t address) const { return address % pageWords_; }
    uint32_t fullAddress(uint32_t page, uint32_t within) const { return page * pageWords_ + within; }

private:
    ORG_SEGMENT NewSegment(uint8_t page, uint16_t start, uint16_t end);

    CodeLabels& labels_;
    Diagnostics& diagnostics_;
    uint32_t pageWords_;
    std::vector<ORG_SEGMENT> segments_ = std::vector<ORG_SEGMENT>(1);  // index 0 unused
    uint16_t current_ = 0;
    bool defaultBlock_ = false;
    uint16_t pendingLocalsBase_ = 0;
};

}  // namespace zul::compiler
