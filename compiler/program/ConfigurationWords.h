// The configuration fuse words and the ID words that #fuses and #id choose.
//
// In: the #fuses and #id lists, and the selected part's fuse keywords. Out: the fuse words (from 1,
// one per configuration word of the part), the fuses-given, SWAP and PAR flags, the ID mode and the
// four ID values, which the output stage turns into the image's configuration and ID bytes; and the
// answers GETENV gives about them ("FUSE_SET:", "FUSE_VALID:", "ID").
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zul::compiler {

class SelectedPart;
class SourceReader;
class Target;

// How the ID words are made.
enum class IdMode : uint8_t { Checksum = 0, ChecksumProgram = 1, Numbers = 2, FromFile = 3, None = 4 };

inline constexpr size_t kMaxFuseWords = 10;

class ConfigurationWords {
public:
    // The part's fuse keywords and defaults; the reader's source folder for an ID file.
    ConfigurationWords(const Target& target, const SelectedPart& part, const SourceReader& reader)
        : target_(target), part_(part), reader_(reader) {}

    // #device selected a part: every fuse word takes the part's default; no ID words, no flags.
    void InitFuseWords();
    // The #fuses list. Unknown keywords give status 97; the list goes on after them.
    void ParseFusesDirective(const std::string& list, uint8_t& status);
    // The #id list: CHECKSUM, CHECKSUM_PROGRAM, a quoted file holding a number, one number split
    // into four digits, or up to four numbers.
    void ParseIdDirective(const std::string& list, uint8_t& status);
    // 0 not a keyword of the part (or of a word outside 1 to 10), 2 set in the fuse words, 1 not set.
    uint8_t FuseKeywordState(const std::string& keyword) const;
    // ID 1 * 0x1000 + ID 2 * 0x100 + ID 3 * 0x10 + ID 4.
    uint16_t IdWordValue() const;

    uint16_t fuseWord(size_t k) const { return fuseWords_.at(k - 1); }
    bool fusesGiven() const { return fusesGiven_; }
    bool swapBytes() const { return swap_; }
    bool parWord() const { return par_; }
    IdMode idMode() const { return idMode_; }
    uint16_t idValue(size_t k) const { return ids_.at(k - 1); }

private:
    void forceDebugFuse();
    void applyKeyword(uint16_t mask, uint16_t value, uint8_t word);
    void splitIntoDigits(int32_t number);

    const Target& target_;
    const SelectedPart& part_;
    const SourceReader& reader_;
    std::array<uint16_t, kMaxFuseWords> fuseWords_{};
    bool fusesGiven_ = false;
    bool swap_ = false;
    bool par_ = false;
    IdMode idMode_ = IdMode::None;
    std::array<uint16_t, 4> ids_{};
};

// The next item of a #fuses or #id list: leading characters up to code 32 are dropped; the item runs
// to the next comma, which is removed too; its characters "!" to "~" are kept, upper-cased. False
// when the text is empty.
bool NextListItem(std::string& item, std::string& text);
// A decimal number, or hexadecimal after "0X" (the item is upper-cased); false when the text is not
// a whole number in the signed 32-bit range.
bool ParseNumberText(const std::string& text, int32_t& value);

}  // namespace zul::compiler
