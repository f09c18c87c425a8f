// Comment information of an Intel HEX file.
//
// In: a HEX file whose leading lines may be comments (";"): a header message ended by a ";$" line, a
// key block of KEY=VALUE lines, a burn-time ID line (";BURNTIME start,end BINARY|STRING [EEPROM]
// NEXT=n|NEXTFILE=file|LISTFILE=file [PROMPT=text] [LOG=file]") and, as the last line, the part the
// code was built for. Out: those fields; the burn-time ID of the next download (`LoadCurrentId`), the
// check that an ID fits its range (`IdFits`) and the record that an ID was used (`CommitId`).
//
// A burn-time line is valid only with hexadecimal addresses, an end not below the start and a range
// of at most 256 bytes; NEXT= values are decimal. Counter and list file names that are not absolute
// are taken from the HEX file's folder. Every file the commit changes is rewritten through a
// temporary file and a rename.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The text after the first lower-case "x" (the whole text without one), upper-cased and trimmed, as
// hexadecimal digits; -1 when it is empty or holds a character that is no hexadecimal digit.
long long ParseHexNumber(const std::string& text);

enum BurnSourceKind : uint8_t { kBurnNext = 0, kBurnNextFile = 1, kBurnListFile = 2 };

class THexCommentInfo {
public:
    THexCommentInfo() { ClearBurnTime(); }

    bool LoadFromFile(const std::string& fileName);
    const std::string& GetTargetName() const { return TargetName; }
    const std::string& GetHeaderMessage() const { return HeaderMessage; }
    // The value of a key of the key block (name compared without regard to case); nullopt when absent.
    std::optional<std::string> KeyValue(const std::string& name) const;

    void ClearBurnTime();
    bool LoadCurrentId();
    bool IdFits(const std::string& value) const;
    // Records that `value` (or, when empty, the current source value) was used: the next ID follows it.
    bool CommitId(const std::string& value);

    std::string TargetName;
    std::string HeaderMessage;
    std::vector<std::string> Keys;
    uint32_t BurnStart = 0;
    uint32_t BurnEnd = 0;
    bool BurnBinary = false;
    uint8_t BurnSourceKind = kBurnNext;
    std::string BurnSource;
    std::string BurnPrompt;
    std::string BurnLog;
    bool HasBurnTime = false;
    std::string CurrentId;
    bool BurnEeprom = false;
    std::string FileName;

private:
    bool ParseBurnTimeLine(const std::string& line);
    bool ValidateBurnTime();
    std::string SourcePath() const;
    std::string sourceToken_;
};

// Helpers shared with the download road.
std::string TrimBlanks(const std::string& text);
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
// A decimal integer, or a hexadecimal one after "$", as an unsigned 32-bit value; nullopt otherwise.
std::optional<uint32_t> ParseIdNumber(const std::string& text);
// A decimal integer (optional sign) within 64 bits; nullopt otherwise.
std::optional<long long> ParseDecimal(const std::string& text);

}  // namespace zul
