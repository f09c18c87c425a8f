// The debugger's instruction texts against the compiler's instruction tables, over every word: every
// 14-bit word against the 14-bit listing disassembler, every PIC18 word (a two-word instruction with a
// second word) against the PIC18 listing disassembler, at two branch positions. The two decode each
// word alike and write the same text, but for the differences listed below, each with its reason. (The
// 12-bit core has one decoder: the IDE's disassembler reads the 12-bit tables themselves.)
#include "PicDisassembler.h"

#include "pic14/isa/Pic14InstructionSet.h"
#include "pic18/isa/Pic18InstructionSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zul::debugger {
namespace {

struct KnownDifference {
    uint16_t first, last;  // the (first) words it covers
    const char* ours;      // the debugger's text: its first characters, or "" for an empty text
    const char* tables;    // the listing's text, the same way
    const char* why;
};

const KnownDifference k14BitDifferences[] = {
    {0x0020, 0x0020, "NOP", "???",
     "the NOP forms with bits 6-5 set: the listing names only 0x0000, the form it writes"},
    {0x0040, 0x0040, "NOP", "???", "as 0x0020"},
    {0x0060, 0x0060, "NOP", "???", "as 0x0020"},
    {0x3100, 0x33FF, "MOVLW", "???", "MOVLW with its free bits 9-8 set: the listing names only the form it writes"},
    {0x3500, 0x37FF, "RETLW", "???", "RETLW with its free bits 9-8 set, as MOVLW"},
    {0x3D00, 0x3DFF, "SUBLW", "???", "SUBLW with its free bit 8 set, as MOVLW"},
    {0x3F00, 0x3FFF, "ADDLW", "???", "ADDLW with its free bit 8 set, as MOVLW"},
};

const KnownDifference kPic18Differences[] = {
    {0x0001, 0x0002, "", "???", "the debugger gives no text for 0x0001 and 0x0002, like a first word alone"},
};

bool startsWith(const std::string& text, const char* start) {
    return start[0] == 0 ? text.empty() : text.rfind(start, 0) == 0;
}

bool known(const KnownDifference* begin, const KnownDifference* end, uint16_t word, const std::string& ours,
           const std::string& tables, std::vector<bool>& seen) {
    for (const KnownDifference* d = begin; d != end; ++d)
        if (word >= d->first && word <= d->last && startsWith(ours, d->ours) && startsWith(tables, d->tables)) {
            seen[static_cast<size_t>(d - begin)] = true;
            return true;
        }
    return false;
}

// A relative branch whose target lies before address 0: the debugger prints the target as a 32-bit
// two's complement (eight digits), the listing within the PIC18's 21-bit address space.
bool negativeBranchTarget(const std::string& ours, const std::string& tables) {
    const size_t a = ours.find_last_of(' '), b = tables.find_last_of(' ');
    if (a == std::string::npos || b == std::string::npos || ours.substr(0, a) != tables.substr(0, b)) return false;
    const std::string o = ours.substr(a + 1), t = tables.substr(b + 1);
    if (o.size() != 8 || o[0] != 'F') return false;
    const unsigned long ov = std::stoul(o, nullptr, 16), tv = std::stoul(t, nullptr, 16);
    return (ov & 0x1FFFFF) == tv;
}

std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04X", v);
    return t;
}

TEST(PicDisassemblerTables, Every14BitWordReadsAsTheTablesReadIt) {
    const pic14::Pic14InstructionSet tables;
    const isa::ListingContext plain;
    std::vector<bool> seen(std::size(k14BitDifferences));
    std::vector<std::string> unexplained;
    for (uint32_t w = 0; w < 0x4000; ++w) {
        const isa::ListedWord word{static_cast<uint16_t>(w), {}};
        const std::string ours = DisassembleWord('M', 0, static_cast<uint16_t>(w));
        const std::string theirs = tables.disassemble({&word, 1}, 0, plain).text;
        if (ours == theirs || known(std::begin(k14BitDifferences), std::end(k14BitDifferences),
                                    static_cast<uint16_t>(w), ours, theirs, seen))
            continue;
        unexplained.push_back(hex4(w) + ": [" + ours + "] against the tables' [" + theirs + "]");
    }
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " words, the first: " << unexplained.front();
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "no longer differs: " << k14BitDifferences[i].why;
}

TEST(PicDisassemblerTables, EveryPic18WordReadsAsTheTablesReadIt) {
    const pic18::Pic18InstructionSet tables;
    const isa::ListingContext plain;
    std::vector<bool> seen(std::size(kPic18Differences));
    std::vector<std::string> unexplained;
    bool negativeTargets = false;
    auto compare = [&](uint16_t first, uint16_t second, uint32_t position) {
        const bool two = IsPic18FirstOfTwoWords(first);
        const isa::ListedWord words[2] = {{first, {}}, {second, {}}};
        const std::string ours =
            DisassembleWord('H', static_cast<int32_t>(position), first, two ? std::optional(second) : std::nullopt);
        const std::string theirs = tables.disassemble({words, two ? 2u : 1u}, position, plain).text;
        if (ours == theirs ||
            known(std::begin(kPic18Differences), std::end(kPic18Differences), first, ours, theirs, seen))
            return;
        if (negativeBranchTarget(ours, theirs)) {
            negativeTargets = true;
            return;
        }
        unexplained.push_back(hex4(first) + " " + hex4(second) + " at " + hex4(position) + ": [" + ours +
                              "] against the tables' [" + theirs + "]");
    };
    // Every word at a low and a high position, a two-word first word with one second word each time.
    for (uint32_t w = 0; w < 0x10000; ++w)
        for (uint32_t position : {0x10u, 0x8000u})
            compare(static_cast<uint16_t>(w), static_cast<uint16_t>(0xF000 | ((w * 37) & 0xFFF)), position);
    // Every second word after one first word of each two-word instruction.
    for (uint16_t first : {0xC025, 0xEC34, 0xED34, 0xEE12, 0xEF56})
        for (uint32_t low = 0; low < 0x1000; ++low) compare(first, static_cast<uint16_t>(0xF000 | low), 0x10);
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " words, the first: " << unexplained.front();
    EXPECT_TRUE(negativeTargets) << "no branch before address 0 was read";
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "no longer differs: " << kPic18Differences[i].why;
}

}  // namespace
}  // namespace zul::debugger
