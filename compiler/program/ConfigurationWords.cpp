// The #fuses and #id lists and the fuse and ID words they set.
#include "ConfigurationWords.h"

#include "ErrorTable.h"
#include "FilePaths.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"

#include "AsciiCase.h"

#include <charconv>
#include <fstream>

namespace zul::compiler {

// Consumes text from the front, so a caller loops until it returns false. "A,,B" gives "A", an
// empty item and "B", while "A," gives only "A", because nothing is left after the comma.
bool NextListItem(std::string& item, std::string& text) {
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
    text.erase(0, start);
    if (text.empty()) return false;
    const size_t comma = text.find(',');
    const std::string raw = text.substr(0, comma);
    text.erase(0, comma == std::string::npos ? std::string::npos : comma + 1);
    item.clear();
    // Blanks inside an item vanish as well as those around it: "no wdt" comes out as "NOWDT".
    for (char c : raw)
        if (c >= '!' && c <= '~') item += c;
    item = zul::UpperCaseAscii(item);
    return true;
}

// The end == last tests refuse trailing characters such as "12A". The value may already have been
// changed when the result is false, so it counts only on true.
bool ParseNumberText(const std::string& text, int32_t& value) {
    const bool hex = text.size() > 2 && (text.rfind("0X", 0) == 0 || text.rfind("0x", 0) == 0);
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    if (first == last) return false;
    if (hex) {
        // Hex is read as unsigned so that all 32 bits can be written: 0xFFFFFFFF is accepted and
        // becomes -1, where a signed read would report overflow.
        uint32_t unsignedValue = 0;
        auto [end, error] = std::from_chars(first, last, unsignedValue, 16);
        if (error != std::errc() || end != last) return false;
        value = static_cast<int32_t>(unsignedValue);
        return true;
    }
    auto [end, error] = std::from_chars(first, last, value, 10);
    return error == std::errc() && end == last;
}

void ConfigurationWords::InitFuseWords() {
    const SelectedPart& part = part_;
    idMode_ = IdMode::None;
    // Words past the part's count stay 0. Keywords number words from 1, the array from 0.
    fuseWords_.fill(0);
    const uint8_t count = part.FuseWordCount();
    for (uint8_t k = 1; k <= count && k <= kMaxFuseWords; ++k)
        fuseWords_[k - 1] =
            target_.constants().fuseWordsStart.value_or(part.FuseWordDefault(k, target_.constants().erasedFuseBits));
    fusesGiven_ = swap_ = par_ = false;
}

// Replaces only the bits under mask: 0x3FFF with mask 0x0003 and value 0x0001 becomes 0x3FFC + 1 =
// 0x3FFD. Masking value keeps the addition from carrying into neighbouring fuses.
void ConfigurationWords::applyKeyword(uint16_t mask, uint16_t value, uint8_t word) {
    if (word < 1 || word > kMaxFuseWords) return;
    uint16_t& fuse = fuseWords_[word - 1];
    fuse = static_cast<uint16_t>((fuse & ~mask) + (value & mask));
}

// A part with a debugger has its DEBUG fuse forced: clear in debugger mode (debugging on), set
// otherwise. Before a #fuses list either way; after it too in debugger mode.
void ConfigurationWords::forceDebugFuse() {
    const SelectedPart& part = part_;
    const TargetConstants& target = target_.constants();
    uint16_t mask = target.debugFuseBit;
    uint16_t value = target.debugFuseBit;
    uint8_t word = target.debugFuseWord;
    // The target's constants serve as the fallback; a DEBUG keyword of the part itself, in a
    // usable word, replaces all three.
    if (FuseKeywordState("DEBUG") > 0) part.FindFuseKeyword("DEBUG", mask, value, word);
    if (word < 1 || word > kMaxFuseWords) return;
    uint16_t& fuse = fuseWords_[word - 1];
    if (part.IcdMode())
        fuse = static_cast<uint16_t>(fuse & ~mask);
    else
        fuse = static_cast<uint16_t>(fuse | value);
}

// Works on the words as they stand, so successive lists add up, and for the same fuse the later
// item wins.
void ConfigurationWords::ParseFusesDirective(const std::string& list, uint8_t& status) {
    const SelectedPart& part = part_;
    fusesGiven_ = true;
    if (part.PartHasIcd()) forceDebugFuse();
    std::string text = list;
    std::string item;
    while (NextListItem(item, text)) {
        uint16_t mask, value;
        uint8_t word;
        // The part's keywords are tried first, so SWAP and PAR act as flags only where the part
        // has no fuse of that name.
        if (part.FindFuseKeyword(item, mask, value, word))
            applyKeyword(mask, value, word);
        else if (item == "SWAP")
            swap_ = true;
        else if (item == "PAR")
            par_ = true;
        else
            status = code::UnknownFuseKeyword;
    }
    // In debugger mode the DEBUG fuse stays on whatever the list says: a NODEBUG in it would give an
    // image the debugger cannot halt.
    if (part.PartHasIcd() && part.IcdMode()) forceDebugFuse();
}

// The range test must come before the array access; the lookup must succeed before mask, value and
// word are read.
uint8_t ConfigurationWords::FuseKeywordState(const std::string& keyword) const {
    uint16_t mask, value;
    uint8_t word;
    if (!part_.FindFuseKeyword(keyword, mask, value, word) || word < 1 || word > kMaxFuseWords) return 0;
    return (fuseWords_[word - 1] & mask) == (value & mask) ? 2 : 1;
}

// Values are not cut to four bits, so large ones carry upward and the sum wraps to 16 bits: a
// first value of 0x12 with zeros after it gives 0x2000.
uint16_t ConfigurationWords::IdWordValue() const {
    return static_cast<uint16_t>(ids_[0] * 0x1000 + ids_[1] * 0x100 + ids_[2] * 0x10 + ids_[3]);
}

// Keeps the low 16 bits, highest digit first: 0x12345 gives 2, 3, 4, 5. The unsigned copy makes -1
// give four 0xF digits.
void ConfigurationWords::splitIntoDigits(int32_t number) {
    const uint32_t v = static_cast<uint32_t>(number);
    ids_ = {static_cast<uint16_t>((v >> 12) & 0xF), static_cast<uint16_t>((v >> 8) & 0xF),
            static_cast<uint16_t>((v >> 4) & 0xF), static_cast<uint16_t>(v & 0xF)};
}

// The first item decides the form. An empty list changes nothing; otherwise the mode is set before
// any number is read, so it stays set after an error.
void ConfigurationWords::ParseIdDirective(const std::string& list, uint8_t& status) {
    std::string text = list;
    std::string item;
    if (!NextListItem(item, text)) return;
    if (item == "CHECKSUM_PROGRAM") {
        idMode_ = IdMode::ChecksumProgram;
        return;
    }
    if (item == "CHECKSUM") {
        idMode_ = IdMode::Checksum;
        return;
    }
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
        idMode_ = IdMode::FromFile;
        // The name as written (the item is upper-cased); found against the source's folder.
        std::string name = list.substr(list.find('"') + 1);
        name = name.substr(0, name.find('"'));
        std::string path = AbsoluteAgainst(reader_.sourceFolder(), ToInternalPath(name));
        ResolveExistingFile(path);
        std::ifstream file(path);
        if (!file) {
            status = code::FileCannotBeOpened;
            return;
        }
        // Read in 64 bits so that a number outside the 32-bit range is seen and refused instead of
        // wrapping.
        int64_t number = 0;
        if (!(file >> number) || number < INT32_MIN || number > INT32_MAX) {
            status = code::NumericExpressionExpected;
            return;
        }
        splitIntoDigits(static_cast<int32_t>(number));
        return;
    }
    idMode_ = IdMode::Numbers;
    int32_t number = 0;
    // Nothing after the first item means one number to split: "1234" is 0x04D2 and gives 0, 4, 13,
    // 2, whereas "1,2,3,4" stores each value as written.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (!ParseNumberText(item, number)) {
            status = code::NumericExpressionExpected;
            return;
        }
        splitIntoDigits(number);
        return;
    }
    for (size_t k = 0; k < ids_.size(); ++k) {
        // The first item is already in hand, so fetching starts with the second. A short list
        // leaves the remaining values as they were, and items after the fourth are not read.
        if (k > 0 && !NextListItem(item, text)) break;
        if (!ParseNumberText(item, number)) {
            status = code::NumericExpressionExpected;
            continue;
        }
        ids_[k] = static_cast<uint16_t>(number);
    }
}

}  // namespace zul::compiler
