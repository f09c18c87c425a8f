// The PIC18, 14-bit and 12-bit relocators, as gplink patches the same objects.
#include "CoffRelocation.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// Family numbers as the part record holds them: PartFactsOf copies the field unchanged and
// ApplyCoffRelocation switches on it. A value outside these three, such as 2, ends in NoRelocator.
constexpr uint8_t kFamily12 = 0;
constexpr uint8_t kFamily14 = 1;
constexpr uint8_t kFamily18 = 3;

// The outcome of a refused entry: no register name and no second word.
RelocationOutcome failed(RelocationResult result)
{
    RelocationOutcome outcome;
    outcome.result = result;
    return outcome;
}

// Relative branches: the distance from the word after the branch in bytes, halved into a field of
// `bits` bits.
RelocationOutcome branch(const CoffRelocationSite& s, int64_t low, int64_t high, unsigned bits, uint16_t& w)
{
    // The 2 is the size in bytes of the branch word itself. The range is tested before the parity,
    // so a distance that is both too far and odd answers OutOfRange.
    int64_t d = s.value - (int64_t(s.sectionAddress) + s.place) - 2;
    if (d > high || d < low)
        return failed(RelocationResult::OutOfRange);
    if (d & 1)
        return failed(RelocationResult::NotWordAligned);
    // A negative distance is made two's complement before it is halved: a branch to itself has d =
    // -2, which with 11 bits becomes 4094 and then the field 0x7FF.
    if (d < 0)
        d += int64_t(1) << (bits + 1);
    w |= static_cast<uint16_t>((d / 2) & ((1 << bits) - 1));
    return {};
}

// The field cases OR into w, so they rely on the object holding zeros in the bits to be filled. A
// refused entry leaves w as it was.
RelocationOutcome relocatePic18(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w)
{
    const int64_t v = s.value;
    const int64_t end = v + s.sectionSize - 1;
    auto field = [&](int64_t value, unsigned shift, uint32_t mask) {
        w |= static_cast<uint16_t>((value >> shift) & mask);
        return RelocationOutcome{};
    };
    switch (s.type) {
    case 1:  // CALL
    case 2:  // GOTO
        // Program words lie at even byte addresses, and the instruction holds the word number.
        // Target 0x12344 is word 0x91A2: this entry stores 0xA2, and type 14 stores 0x091 in the
        // word that follows.
        if (v & 1)
            return failed(RelocationResult::NotWordAligned);
        return field(v / 2, 0, 0xFF);
    case 3:
    case 6:
    case 9:
    case 13: return field(v, 8, 0xFF);  // HIGH, BANKSEL (MOVLB), IBANKSEL, MOVLB
    case 4:
    case 10:
    case 18: return field(v, 0, 0xFF);       // LOW, F, LFSR2
    case 8: return field(v, 0, 0xFFFF);      // the whole word
    case 14: return field(v / 2, 8, 0xFFF);  // second word of CALL and GOTO
    case 15: return field(v, 0, 0xFFF);      // MOVFF source
    case 16: {                               // MOVFF destination
        static const std::pair<int64_t, const char*> kForbidden[] = {
            {0xFFF, "TOSU"}, {0xFFE, "TOSH"}, {0xFFD, "TOSL"}, {0xFF9, "PCL"}};
        // MOVFF cannot write these four registers. The name goes back with the result so that the
        // message can say which one was meant.
        for (const auto& [address, name] : kForbidden)
            if (v == address)
                return {RelocationResult::MovffDestination, name, false};
        return field(v, 0, 0xFFF);
    }
    case 17: return field(v, 8, 0xF);               // LFSR first word
    case 19: return branch(s, -2048, 2047, 11, w);  // BRA, RCALL
    case 20: return branch(s, -256, 254, 8, w);     // conditional branches
    case 21: return field(v, 16, 0xFF);             // UPPER
    case 22: {                                      // the access bit
        // With a split of 0x7F, addresses 0 to 0x7F and those above 0xF7F are reached through the
        // access bank and clear bit 8; 0x80 sets it. Unlike the field cases, this one replaces the
        // bit whatever it was before.
        const int64_t split = part.accessSplit;
        const bool access = (v >= 0 && v <= split) || v > 0xF00 + split;
        w = static_cast<uint16_t>(access ? (w & 0xFEFF) : (w | 0x100));
        return {};
    }
    // Types 25 to 27 give the low, high and upper byte of the section's size plus the entry's
    // offset; the symbol value plays no part.
    case 25: return field(int64_t(s.sectionSize) + s.offset, 0, 0xFF);
    case 26: return field(int64_t(s.sectionSize) + s.offset, 8, 0xFF);
    case 27: return field(int64_t(s.sectionSize) + s.offset, 16, 0xFF);
    // Types 28 to 32 work on the last address of a section that starts at v: start 0x200 and size
    // 0x10 give 0x20F.
    case 28:
    case 32: return field(end, 0, 0xFF);
    case 29: return field(end, 8, 0xFF);
    case 30: return field(end, 16, 0xFF);
    case 31: return field(end, 8, 0xF);
    default: return failed(RelocationResult::Unsupported);
    }
}

// BCF or BSF of one bit: BCF when the bit of v is 0. A core's BSF is its BCF plus `set`.
uint16_t bitWord(uint16_t clear, int64_t v, unsigned bit, uint16_t set = 0x400)
{
    return static_cast<uint16_t>(((v >> bit) & 1) ? clear + set : clear);
}

// Bank and page selections replace whole words, while the other types OR into the field.
// secondWord tells the caller that w2 was written as well.
RelocationOutcome relocatePic14(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w, uint16_t& w2)
{
    const int64_t v = s.value;
    RelocationOutcome done;
    switch (s.type) {
    case 1:
    case 2: w |= static_cast<uint16_t>(v & 0x7FF); return done;  // CALL, GOTO
    case 3: w |= static_cast<uint16_t>((v >> 8) & 0xFF); return done;
    case 4: w |= static_cast<uint16_t>(v & 0xFF); return done;
    case 6:  // BANKSEL: BCF/BSF STATUS,RP0 and, with more than two banks, STATUS,RP1
        // For v = 0x120 bit 7 is 0 and bit 8 is 1, so w becomes 0x1283 (BCF) and, on a part with
        // more than two banks, w2 becomes 0x1703 (BSF).
        w = bitWord(0x1283, v, 7);
        if (part.ramBanks > 2) {
            w2 = bitWord(0x1303, v, 8);
            done.secondWord = true;
        }
        return done;
    case 7:
    case 23:  // PAGESEL through W
        // MOVLW with the high byte of the address, then MOVWF PCLATH.
        w = static_cast<uint16_t>(0x3000 + ((v >> 8) & 0xFF));
        w2 = 0x008A;
        done.secondWord = true;
        return done;
    case 8: w |= static_cast<uint16_t>(v); return done;
    case 9: w = bitWord(0x1383, v, 8); return done;  // IBANKSEL: STATUS,IRP
    case 10: w |= static_cast<uint16_t>(v & 0x7F); return done;
    case 24:  // PAGESEL: BCF/BSF PCLATH,3 and PCLATH,4
        // Bits 11 and 12 of the address are the page number. On a part with one page both words
        // stay as assembled, and the entry still counts as done.
        if (part.programPages > 1)
            w = bitWord(0x118A, v, 11);
        if (part.programPages > 2) {
            w2 = bitWord(0x120A, v, 12);
            done.secondWord = true;
        }
        return done;
    default: return failed(RelocationResult::Unsupported);
    }
}

RelocationOutcome relocatePic12(const CoffPartFacts& part, const CoffRelocationSite& s, uint16_t& w, uint16_t& w2)
{
    const int64_t v = s.value;
    RelocationOutcome done;
    // One BCF/BSF word per selection bit the part has: FSR bits 5 and 6 for the bank, STATUS bits 5
    // and 6 (PA0, PA1) for the page.
    auto select = [&](uint16_t clear5, uint16_t clear6, int64_t value, unsigned count) {
        // value arrives shifted down, so bit 0 picks the first word and bit 1 the second. Address
        // 0x60 gives 3 and, with more than two banks, the words 0x5A4 and 0x5C4.
        if (count > 1)
            w = bitWord(clear5, value, 0, 0x100);
        if (count > 2) {
            w2 = bitWord(clear6, value, 1, 0x100);
            done.secondWord = true;
        }
        return done;
    };
    switch (s.type) {
    case 1:
    case 4: w |= static_cast<uint16_t>(v & 0xFF); return done;
    // GOTO holds nine address bits on this core but CALL only eight, hence the narrower mask of
    // type 1.
    case 2: w |= static_cast<uint16_t>(v & 0x1FF); return done;
    case 3: w |= static_cast<uint16_t>((v >> 8) & 0xFF); return done;
    case 8: w |= static_cast<uint16_t>(v); return done;
    case 10: w |= static_cast<uint16_t>(v & 0x1F); return done;
    case 11: w |= static_cast<uint16_t>(v & 7); return done;
    case 6:
    case 9: return select(0x4A4, 0x4C4, (v >> 5) & 3, part.ramBanks);
    case 7:
    case 24: return select(0x4A3, 0x4C3, (v >> 9) & 3, part.programPages);
    default: return failed(RelocationResult::Unsupported);
    }
}

}  // namespace

RelocationOutcome ApplyCoffRelocation(const CoffPartFacts& part, const CoffRelocationSite& site, uint16_t& w,
                                      uint16_t& w2)
{
    // The PIC18 relocator gets no w2: each of its entries patches a single word.
    switch (part.family) {
    case kFamily18: return relocatePic18(part, site, w);
    case kFamily14: return relocatePic14(part, site, w, w2);
    case kFamily12: return relocatePic12(part, site, w, w2);
    default: return failed(RelocationResult::NoRelocator);
    }
}

CoffPartFacts PartFactsOf(const DeviceFileRecord& record)
{
    CoffPartFacts part;
    part.family = record.get(device_field::family);
    part.programPages = ProgramPageCount(part.family, DEVICE_RECORD(record).maxCodeSize());
    part.accessSplit = record.get(device_field::access_split);
    part.addressUnit = part.family == kFamily18 ? 2 : 1;
    // ramBanks keeps its default of 1 for other families; the PIC18 relocator does not read it.
    if (part.family == kFamily14 || part.family == kFamily12) {
        const unsigned bankShift = part.family == kFamily14 ? 7 : 5;
        for (unsigned a = 0; a < 512; ++a)
            if (record.bytes[a] == 0)
                part.ramBanks = std::max(part.ramBanks, (a >> bankShift) + 1);
    }
    return part;
}

unsigned ProgramPageCount(uint8_t family, uint32_t programWords)
{
    uint32_t page = 0;
    unsigned most = 0;
    switch (family) {
    case kFamily18: page = 0x8000, most = 9; break;
    case kFamily14: page = 0x800, most = 4; break;
    case kFamily12: page = 0x200, most = 8; break;
    default: return 0;
    }
    // A started page counts as a whole one: 0x801 words on the 14-bit core are two pages. Size 0
    // still answers 1.
    return std::clamp<unsigned>((programWords + page - 1) / page, 1, most);
}

}  // namespace zul::compiler
