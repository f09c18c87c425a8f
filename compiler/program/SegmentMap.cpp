// The segment map: the program-memory segments, #org carving and the ROM-usage figures.
#include "SegmentMap.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "HexDigits.h"

#include <algorithm>
#include <cmath>

namespace zul::compiler {

// Divides program memory into ranges that are free, reserved by #org or owned by a procedure, and
// tells the layout where code still fits. Set-up adds the ranges, an #org cuts its part out of one
// free range and makes it current, and binding then hands the current range to a procedure.
// Outside a DEFAULT block, binding also closes the range; inside one it stays current. Splitting
// shifts the numbers of later segments, so a lasting reference must use the segment's id. The
// usage figures are added up from the same table.
unsigned RoundedPercent(uint64_t part, uint64_t whole) {
    if (whole == 0) return 0;
    // Under the default rounding mode, 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives
    // 38.
    return static_cast<unsigned>(std::nearbyint(static_cast<double>(part) * 100.0 / static_cast<double>(whole)));
}

SegmentMap::SegmentMap(uint32_t pageWords, CodeLabels& labels, Diagnostics& diagnostics)
    : labels_(labels), diagnostics_(diagnostics), pageWords_(pageWords) {}

void SegmentMap::Reset() {
    // Entry 0 is kept as the unused slot, so the next segment added is number 1 and SegmentCount()
    // starts from 0.
    segments_.resize(1);
    current_ = 0;
}

// The table grows as needed: a segment is never lost to make room for another.
void SegmentMap::AddSegment(uint8_t page, uint16_t start, uint16_t end) {
    segments_.push_back(NewSegment(page, start, end));
}

ORG_SEGMENT SegmentMap::NewSegment(uint8_t page, uint16_t start, uint16_t end) {
    ORG_SEGMENT segment;
    segment.page = page;
    segment.start = start;
    segment.end = end;
    segment.id = labels_.NewLabel();
    return segment;
}

// --- #org -----------------------------------------------------------------------------------------

bool SegmentMap::FindOrgSegment(uint32_t start, uint32_t end) {
    // Reopening looks for an exact start address and accepts a segment that already has an owner.
    if (end == 0) {
        for (uint16_t n = 1; n <= SegmentCount(); ++n) {
            if (SegmentStartAddress(n) == start) {
                current_ = n;
                return true;
            }
        }
        return false;
    }
    // A range that ends before it starts would leave a segment of negative length.
    if (SegmentCount() >= kMaxOrgSegments || pageOf(start) != pageOf(end) || end < start || pageOf(start) >= kMaxPages)
        return false;
    // The page check above keeps this cast from losing bits.
    const uint8_t page = static_cast<uint8_t>(pageOf(start));
    const uint16_t first = static_cast<uint16_t>(withinPage(start));
    const uint16_t last = static_cast<uint16_t>(withinPage(end));

    auto holds = [](const ORG_SEGMENT& s, uint16_t address) { return address >= s.start && address <= s.end; };
    uint16_t found = 0;
    for (uint16_t n = 1; n <= SegmentCount(); ++n) {
        const ORG_SEGMENT& s = segments_[n];
        if (s.page != page || !(holds(s, first) || holds(s, last))) continue;
        // A second segment touched by either end means the range crosses a boundary, so it is
        // refused before anything is changed.
        if (found != 0) return false;
        found = n;
    }
    if (found == 0 || !holds(segments_[found], first) || !holds(segments_[found], last) || segments_[found].owner != 0)
        return false;

    // This must be a copy: the inserts below can move the vector's storage and shift its entries.
    const ORG_SEGMENT old = segments_[found];
    if (old.start < first) {
        // Carving 256 to 511 out of 0 to 2047 leaves free segments 0 to 255 and 512 to 2047 around
        // the reserved one. The outer pieces get new ids, and the middle keeps the old id.
        // Inserting the lower piece pushes the middle up by one, hence the step of found.
        segments_.insert(segments_.begin() + found, NewSegment(page, old.start, static_cast<uint16_t>(first - 1)));
        ++found;
    }
    if (old.end > last)
        segments_.insert(segments_.begin() + found + 1, NewSegment(page, static_cast<uint16_t>(last + 1), old.end));
    ORG_SEGMENT& reserved = segments_[found];
    reserved.start = first;
    reserved.end = last;
    reserved.used = 0;
    reserved.owner = kOrgReserved;
    current_ = found;
    pendingLocalsBase_ = 0;
    return true;
}

uint8_t SegmentMap::ReportOrgOverlap(uint32_t start, uint32_t end, const std::string& context) {
    Diagnostics& diagnostics = diagnostics_;
    auto infoLine = [&](const std::string& text) {
        diagnostics.SetErrorContext(text);
        diagnostics.ReportError(code::MoreInfo, report::AtErrorPosition);
    };
    for (uint16_t n = 1; n <= SegmentCount(); ++n) {
        const ORG_SEGMENT& s = segments_[n];
        // Addresses and sizes are kept in words and doubled here, so the listing shows bytes.
        infoLine("Segment at " + ToHexDigits(SegmentStartAddress(n) * 2, 5) + "-" +
                 ToHexDigits(SegmentEndAddress(n) * 2, 5) + " (" + ToHexDigits(s.used * 2u, 4) + " used)" +
                 (s.owner != 0 ? "  Priv" : ""));
    }
    infoLine("Attempted to create: " + ToHexDigits(start * 2, 5) + "-" + ToHexDigits(end * 2, 5) + "  " + context);
    return code::InvalidOrgRange;
}

void SegmentMap::CloseOrgSegment() {
    // Inside a DEFAULT block the segment stays current, so that following procedures go into it
    // too.
    if (!defaultBlock_) current_ = 0;
}

void SegmentMap::CloseOrgSegmentFull() {
    if (current_ != 0) {
        ORG_SEGMENT& s = segments_[current_];
        // Marks the whole range as filled; the end address is inclusive, so 256 to 511 counts 256
        // words.
        s.used = static_cast<uint16_t>(s.end - s.start + 1);
    }
    CloseOrgSegment();
}

void SegmentMap::SetOrgDefault(bool open) {
    defaultBlock_ = open;
    if (!open) current_ = 0;
}

OrgBinding SegmentMap::BindCurrentSegment(uint16_t procedure) {
    OrgBinding binding;
    if (current_ == 0) return binding;
    segments_[current_].owner = procedure;
    binding.bound = true;
    binding.segmentId = segments_[current_].id;
    if (defaultBlock_) return binding;
    current_ = 0;
    binding.closed = true;
    // The pending locals base is handed over once and then cleared, so it cannot reach the next
    // #org segment's procedure.
    binding.localsBase = pendingLocalsBase_;
    pendingLocalsBase_ = 0;
    return binding;
}

// --- segments -------------------------------------------------------------------------------------

uint32_t SegmentMap::SegmentStartAddress(uint16_t n) const {
    return fullAddress(segments_.at(n).page, segments_.at(n).start);
}

uint32_t SegmentMap::SegmentEndAddress(uint16_t n) const {
    return fullAddress(segments_.at(n).page, segments_.at(n).end);
}

uint32_t SegmentMap::SegmentNextFree(uint16_t n) const { return SegmentStartAddress(n) + segments_.at(n).used; }

uint32_t SegmentMap::SegmentFreeWords(uint16_t n) const {
    const ORG_SEGMENT& s = segments_.at(n);
    if (s.owner != 0) return 0;
    // Signed arithmetic lets a segment filled past its end come out negative and answer 0 instead
    // of a huge size.
    const int32_t free = static_cast<int32_t>(s.end) - s.start - s.used + 1;
    return free > 0 ? static_cast<uint32_t>(free) : 0;
}

bool SegmentMap::GetSegmentFree(uint16_t n, uint32_t& address, uint32_t& size) const {
    if (n == 0 || n > SegmentCount()) return false;
    address = SegmentNextFree(n);
    size = SegmentFreeWords(n);
    return true;
}

uint16_t SegmentMap::FindSegmentById(uint16_t id) const {
    for (uint16_t n = 1; n <= SegmentCount(); ++n)
        if (segments_[n].id == id) return n;
    return 0;
}

uint16_t SegmentMap::FindFreeSegmentInPage(uint8_t page) const {
    for (uint16_t n = 1; n <= SegmentCount(); ++n)
        if (segments_[n].page == page && segments_[n].owner == 0) return n;
    return static_cast<uint16_t>(SegmentCount() + 1);
}

uint16_t SegmentMap::FindSegmentWithRoom(uint16_t first, uint32_t words) const {
    // Starting at 1 or later skips the unused entry 0. A caller can pass the last answer plus 1 to
    // go on searching.
    for (uint16_t n = std::max<uint16_t>(first, 1); n <= SegmentCount(); ++n)
        if (segments_[n].owner == 0 && SegmentFreeWords(n) >= words) return n;
    return static_cast<uint16_t>(SegmentCount() + 1);
}

uint32_t SegmentMap::FindFreeInPage(uint8_t page, uint32_t& size) const {
    for (uint16_t n = 1; n <= SegmentCount(); ++n) {
        if (segments_[n].page == page && segments_[n].owner == 0 && SegmentFreeWords(n) > 2) {
            size = SegmentEndAddress(n) - SegmentNextFree(n);
            return SegmentNextFree(n);
        }
    }
    size = 0;
    return 0;
}

// --- statistics -----------------------------------------------------------------------------------

RomUsage SegmentMap::ComputeRomUsage() const {
    uint64_t total = 0, used = 0, fragments = 0, largest = 0;
    // Fragments: the room left behind in a segment that holds code once code goes on in a later one.
    uint32_t freeOfLastCodeSegment = 0;
    for (uint16_t n = 1; n <= SegmentCount(); ++n) {
        const ORG_SEGMENT& s = segments_[n];
        const uint32_t size = static_cast<uint32_t>(s.end - s.start + 1);
        total += size;
        used += s.used;
        if (s.used != 0) {
            // Free room counts as a fragment only when a later segment holds code. With 40 words
            // free in the first code segment and 10 in the second, 40 are added and the last 10
            // are not. Owned segments add nothing, as their free size is 0.
            fragments += freeOfLastCodeSegment;
            freeOfLastCodeSegment = SegmentFreeWords(n);
        }
        if (size > s.used) largest = std::max<uint64_t>(largest, size - s.used);
    }
    RomUsage usage;
    usage.usedBytes = static_cast<uint32_t>(used * 2);
    usage.usedBytesWithFragments = static_cast<uint32_t>((used + fragments) * 2);
    usage.percent = RoundedPercent(used, total);
    usage.percentWithFragments = RoundedPercent(used + fragments, total);
    usage.largestFreeFragment = static_cast<uint32_t>(largest);
    return usage;
}

}  // namespace zul::compiler
