/*
 * Answers the PC's request characters one by one, joining the answers in request order. Each digit
 * picks a table by group and looks up the unit's signal-state block at that moment, so the block
 * must be set before the request arrives.
 */
#include "TestFixture.h"

#include <map>

namespace zul::emu {

namespace {
using Block = std::array<uint8_t, 6>;

// What the fixture reads for each signal-state block: one table for groups 0, 1, 2 and 4, one for
// groups 3 and 5 (their boards route the pins differently); groups 6 and 7 have none.
const std::map<Block, std::string>& tableOf(int group) {
    static const std::map<Block, std::string> a{{{0x2F, 0x00, 0x81, 0x00, 0x06, 0x30}, "HLUL"},
                                                {{0x2F, 0x00, 0x81, 0x00, 0x04, 0x0A}, "LHDP"},
                                                {{0x0B, 0x02, 0x98, 0x04, 0x04, 0x01}, "DUHH"},
                                                {{0x2F, 0x02, 0x80, 0x00, 0x04, 0x1B}, "HHHP"},
                                                {{0x0B, 0x02, 0x98, 0x20, 0x04, 0x20}, "UDLL"}};
    static const std::map<Block, std::string> b{{{0x0B, 0x00, 0x99, 0x24, 0x06, 0x02}, "UUUP"},
                                                {{0x0F, 0x00, 0x91, 0x20, 0x06, 0x20}, "ULUL"},
                                                {{0x2B, 0x02, 0x88, 0x04, 0x04, 0x00}, "LULH"},
                                                {{0x2F, 0x02, 0x80, 0x00, 0x04, 0x20}, "LLLL"}};
    static const std::map<Block, std::string> none;
    if (group == 3 || group == 5) return b;
    return group >= 0 && group <= 4 ? a : none;
}
}  // namespace

std::string TestFixture::pinLetters(int group) const {
    const auto& table = tableOf(group);
    auto it = table.find(unit_.SignalStates());
    if (it == table.end()) return "????";
    std::string letters = it->second;
    if (wrongLetters) letters.back() = letters.back() == 'L' ? 'H' : 'L';
    return letters;
}

Bytes TestFixture::FromPc(const Bytes& bytes) {
    Bytes answer;
    for (char c : bytes) {
        // Recorded before the silent test, so heard fills even when nothing is answered.
        heard += c;
        if (silent) continue;
        if (c == 'C')
            answer += currentReading + "\r\n";
        else if (c >= '0' && c <= '7')
            answer += "*" + pinLetters(c - '0');
    }
    return answer;
}

}  // namespace zul::emu
