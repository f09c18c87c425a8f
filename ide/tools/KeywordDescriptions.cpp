/*
 * Reads keyword descriptions from a text file and joins them to the keywords that a part record
 * holds. The lines stay in file order in one vector, which the lookups scan from the front. The
 * two review functions walk the record's fuse slots or interrupt bits, turn each into a name and
 * append its description after a number of TABs chosen from the name's length and letters.
 */
#include "KeywordDescriptions.h"

#include "InterruptLists.h"
#include "IniFile.h"

#include <fstream>

namespace zul {

namespace {

bool shortOrShortWithI(const std::string& name) {
    return name.size() < 7 || (name.size() < 9 && name.find('I') != std::string::npos);
}

std::string withoutTrailingNul(std::string name) {
    if (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

}  // namespace

bool KeywordDescriptions::load(const std::string& path, std::string* errorText) {
    // Cleared before the file is opened, so a failed load also drops the descriptions of an
    // earlier one.
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errorText) *errorText = "Cannot open file " + path;
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the CR of a CR LF line end, which would otherwise become part of the
        // description.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        lines.emplace_back(line.substr(0, blank), line.substr(blank + 1));
    }
    return true;
}

std::string KeywordDescriptions::describe(const std::string& keyword) const {
    for (const auto& [name, text] : lines)
        if (name == keyword) return text;
    return {};
}

std::string KeywordDescriptions::listed(const std::string& keyword) const {
    // The cut comes before the blanks are removed, so a long text with 3 leading blanks shows 97
    // characters.
    std::string text = describe(keyword).substr(0, 100);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> KeywordDescriptions::keywords() const {
    std::vector<std::string> names;
    for (const auto& line : lines) names.push_back(line.first);
    return names;
}

std::vector<std::string> FuseReviewLines(const DEVICE_RECORD& record, const DeviceDatabase& keywords,
                                         const KeywordDescriptions& descriptions) {
    std::vector<std::string> lines;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.mask == 0) continue;
        const std::string name = withoutTrailingNul(keywords.GetKeywordName(slot.keyword));
        if (equalsNoCase(name, "RESERVED")) continue;
        lines.push_back(name + (shortOrShortWithI(name) ? "\t" : "") + "\t" + descriptions.listed(name));
    }
    return lines;
}

std::vector<std::string> InterruptReviewLines(const DEVICE_RECORD& record, const KeywordDescriptions& descriptions) {
    // A family without a list names nothing; never the names of a list chosen for another part.
    const char letter = InterruptTableLetter(record.family());
    if (letter != 'M' && letter != 'H' && letter != 'S') return {};
    const uint64_t sources = record.interruptSources();
    std::vector<std::string> lines;
    for (int n = 1; n <= kLastMatchablePosition; ++n) {
        // Bit n of the mask stands for list position n, so a mask of 0x6 lists positions 1 and 2;
        // bit 0 is not looked at.
        if (!(sources >> n & 1)) continue;
        std::string name = GetInterruptName(letter, n);
        name = withoutTrailingNul(name.substr(0, name.find(' ')));
        if (name.empty()) continue;
        std::string tabs;
        if (name.size() > 6 && name.find('W') == std::string::npos) tabs += '\t';
        if (shortOrShortWithI(name)) tabs += '\t';
        lines.push_back(name + tabs + "\t" + descriptions.listed(name));
    }
    return lines;
}

}  // namespace zul
