/*
 * Reads the comment lines of a HEX file: a header message, KEY=VALUE entries, a burn-time ID
 * definition and a closing target name. LoadFromFile fills the object and passes a burn-time line
 * first to ParseBurnTimeLine and then to ValidateBurnTime, which works on the source token that
 * the first one stored. After a successful load, LoadCurrentId fetches the ID to burn, IdFits
 * tests a value against the address range, and CommitId advances the counter or list in the file
 * that holds it. The trimming, case and hexadecimal helpers also serve the firmware finder.
 */
#include "HexCommentInfo.h"

#include "IniFile.h"
#include "TextFileLines.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zul {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line is a burn-time line when it starts with ";" and its characters 2..9, trimmed and upper-cased,
// are "BURNTIME".
bool IsBurnTimeLine(const std::string& line) {
    if (line.empty() || line[0] != ';') return false;
    return UpperAscii(TrimBlanks(line.substr(1, 8))) == "BURNTIME";
}

// Blank-separated tokens; a double quote starts and ends a part in which blanks do not separate (the
// quotes stay in the token); runs of blanks count as one separator.
std::vector<std::string> Tokens(const std::string& line) {
    // The text PROMPT="Serial number" LOG=a gives two tokens, the first with its quotes and inner
    // blank. After an unclosed quote the rest of the line is one token.
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (any) tokens.push_back(current);
            current.clear();
            any = false;
            continue;
        }
        current += c;
        any = true;
    }
    if (any) tokens.push_back(current);
    return tokens;
}

// The value of KEY=VALUE when the token's key (upper-cased) is `key`; empty otherwise.
std::string TokenValue(const std::string& token, const std::string& key) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) return {};
    // The caller must pass the key in upper case. The whole key is compared, so NEXT does not
    // match a NEXTFILE= token.
    if (UpperAscii(TrimBlanks(token.substr(0, eq))) != key) return {};
    return token.substr(eq + 1);
}

// Quotes become blanks, the text is trimmed.
std::string CleanText(std::string text) {
    for (char& c : text)
        if (c == '"') c = ' ';
    return TrimBlanks(text);
}

std::string RemoveSemicolons(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ';') out += c;
    return TrimBlanks(out);
}

// Binary mode keeps the line ends exactly as stored, which CommitId needs because it writes the
// whole text back.
std::string ReadWholeFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream s;
    if (ok) s << in.rdbuf();
    return s.str();
}

// Each line is ended with a newline, the last one included; no lines give an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace

// Control characters are trimmed along with blanks. The cast matters: where char is signed, bytes
// above 0x7F would be negative and would be trimmed too.
std::string TrimBlanks(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

// The cast is needed because toupper is undefined for negative values other than EOF.
std::string UpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Text up to and including the first "x" is skipped, so "0x1F" and "1F" both give 1 * 16 + 15 =
// 31. Failure is reported as -1, which no valid text can produce.
long long ParseHexNumber(const std::string& text) {
    const size_t x = text.find('x');
    const std::string digits = UpperAscii(TrimBlanks(x == std::string::npos ? text : text.substr(x + 1)));
    // Fifteen digits are 60 bits, so the sum below cannot overflow a signed 64-bit value.
    if (digits.empty() || digits.size() > 15) return -1;
    long long value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
        value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

std::optional<long long> ParseDecimal(const std::string& text) {
    const std::string t = TrimBlanks(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // A lone sign is refused. Eighteen digits always fit in 64 bits, so the loop needs no overflow
    // check.
    if (i >= t.size() || t.size() - i > 18) return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        value = value * 10 + (t[i] - '0');
    }
    return negative ? -value : value;
}

// A leading "$" marks hexadecimal: "$1F" and "31" both give 31. Negative numbers and those above
// 32 bits give no value.
std::optional<uint32_t> ParseIdNumber(const std::string& text) {
    const std::string t = TrimBlanks(text);
    long long value;
    if (!t.empty() && t[0] == '$') {
        value = ParseHexNumber(t.substr(1));
        if (value < 0) return std::nullopt;
    } else {
        auto d = ParseDecimal(t);
        if (!d) return std::nullopt;
        value = *d;
    }
    if (value < 0 || value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// ParseBurnTimeLine sets fields before it has checked the whole line, so LoadFromFile calls this
// after a failure to leave no half-read definition behind.
void THexCommentInfo::ClearBurnTime() {
    BurnStart = 0;
    BurnEnd = 0;
    BurnBinary = false;
    BurnSourceKind = kBurnNext;
    BurnSource.clear();
    BurnPrompt.clear();
    BurnLog.clear();
    HasBurnTime = false;
    BurnEeprom = false;
    sourceToken_.clear();
}

// The first of several equal keys wins. An entry without "=" returns an empty string, not nullopt,
// so callers can tell a key without a value from a missing key.
std::optional<std::string> THexCommentInfo::KeyValue(const std::string& name) const {
    for (const std::string& entry : Keys) {
        const size_t eq = entry.find('=');
        if (equalsNoCase(entry.substr(0, eq), name))
            return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    }
    return std::nullopt;
}

// An unreadable file leaves the object as it was. A bad burn-time line returns false with Keys
// filled but HeaderMessage and TargetName empty.
bool THexCommentInfo::LoadFromFile(const std::string& fileName) {
    auto read = ReadTextFileLines(fileName);
    if (!read) return false;
    const std::vector<std::string>& lines = *read;
    FileName = fileName;
    ClearBurnTime();
    HeaderMessage.clear();
    TargetName.clear();
    Keys.clear();

    size_t i = 0;
    std::string header;
    bool firstHeaderLine = true;
    // The header ends at a ";$" line or at the first line that is not a comment. That line is
    // consumed too, so the key entries start right after it.
    while (i < lines.size()) {
        const std::string line = TrimBlanks(lines[i++]);
        if (line.empty() || line[0] != ';') break;
        if (TrimBlanks(line.substr(1)) == "$") break;
        if (!firstHeaderLine) header += '\r';
        header += line.substr(1);
        firstHeaderLine = false;
    }
    while (i < lines.size()) {
        const std::string line = TrimBlanks(lines[i++]);
        if (line.empty() || line[0] != ';') break;
        std::string entry;
        // Blanks are dropped inside the entry as well: "; TARGET_TYPES = 01, 02" is stored as
        // "TARGET_TYPES=01,02".
        for (char c : line.substr(1))
            if (!IsBlank(c)) entry += c;
        Keys.push_back(entry);
    }
    // When the key lines run to the end of the file, the last of them must not be taken for the
    // target line.
    const bool restLeft = i < lines.size();
    for (; i < lines.size(); ++i) {
        if (!IsBurnTimeLine(lines[i])) continue;
        if (!ParseBurnTimeLine(lines[i]) || !ValidateBurnTime()) {
            ClearBurnTime();
            return false;
        }
        HasBurnTime = true;
    }
    // The target line is the file's last line that is not empty (trailing empty lines are skipped).
    if (restLeft) {
        size_t last = lines.size();
        while (last > 0 && TrimBlanks(lines[last - 1]).empty()) --last;
        if (last > 0) {
            const std::string line = TrimBlanks(lines[last - 1]);
            if (!line.empty() && line[0] == ';' && !IsBurnTimeLine(line)) TargetName = RemoveSemicolons(line);
        }
    }
    HeaderMessage = RemoveSemicolons(header);
    return true;
}

// In ";BURNTIME 2100,2107 STRING EEPROM NEXT=5 LOG=a.txt" the range is 0x2100 to 0x2107, 8 bytes;
// EEPROM, PROMPT= and LOG= are optional.
bool THexCommentInfo::ParseBurnTimeLine(const std::string& line) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() < 4 || UpperAscii(tokens[0]) != ";BURNTIME") return false;
    const size_t comma = tokens[1].find(',');
    if (comma == std::string::npos) return false;
    const long long start = ParseHexNumber(tokens[1].substr(0, comma));
    const long long end = ParseHexNumber(tokens[1].substr(comma + 1));
    // Addresses that are not hexadecimal, an end below the start or a range beyond 256 bytes make no ID.
    if (start < 0 || end < 0 || start > 0xFFFFFFFFLL || end > 0xFFFFFFFFLL || end < start || end - start + 1 > 256)
        return false;
    BurnStart = static_cast<uint32_t>(start);
    BurnEnd = static_cast<uint32_t>(end);
    const std::string form = UpperAscii(tokens[2]);
    if (form != "BINARY" && form != "STRING") return false;
    BurnBinary = form == "BINARY";
    size_t next = 3;
    BurnEeprom = UpperAscii(tokens[3]) == "EEPROM";
    // EEPROM moves the source one token further, so the count of four checked above no longer
    // guarantees that it exists.
    if (BurnEeprom) ++next;
    if (next >= tokens.size()) return false;
    const std::string source = TrimBlanks(tokens[next++]);
    if (source.empty() || (TokenValue(source, "NEXT").empty() && TokenValue(source, "NEXTFILE").empty() &&
                           TokenValue(source, "LISTFILE").empty()))
        return false;
    sourceToken_ = source;
    // At most two tokens after the source are looked at, in either order; one that is neither
    // PROMPT= nor LOG= is passed over.
    for (int k = 0; k < 2 && next < tokens.size(); ++k, ++next) {
        if (const std::string p = TokenValue(tokens[next], "PROMPT"); !p.empty())
            BurnPrompt = p;
        else if (const std::string l = TokenValue(tokens[next], "LOG"); !l.empty())
            BurnLog = l;
    }
    return true;
}

bool THexCommentInfo::ValidateBurnTime() {
    const std::string upper = UpperAscii(sourceToken_);
    // The "=" in each prefix keeps NEXT and NEXTFILE apart.
    if (upper.rfind("NEXTFILE=", 0) == 0)
        BurnSourceKind = kBurnNextFile;
    else if (upper.rfind("NEXT=", 0) == 0)
        BurnSourceKind = kBurnNext;
    else if (upper.rfind("LISTFILE=", 0) == 0)
        BurnSourceKind = kBurnListFile;
    else
        return false;
    // BurnSource must be set before the file check below, because SourcePath builds its result
    // from it.
    BurnSource = CleanText(sourceToken_.substr(sourceToken_.find('=') + 1));
    if (BurnSourceKind == kBurnNext) {
        // The counter kept in the line is decimal, as the commit reads and writes it.
        if (!ParseDecimal(BurnSource) || *ParseDecimal(BurnSource) < 0) return false;
    } else {
        std::error_code ec;
        if (BurnSource.empty() || !std::filesystem::is_regular_file(SourcePath(), ec)) return false;
    }
    // A missing prompt is allowed, but one that holds nothing except quotes and blanks makes the
    // line invalid. The log name follows the same rule.
    if (!BurnPrompt.empty()) {
        BurnPrompt = CleanText(BurnPrompt);
        if (BurnPrompt.empty()) return false;
    }
    if (!BurnLog.empty()) {
        BurnLog = CleanText(BurnLog);
        if (BurnLog.empty()) return false;
    }
    return true;
}

// A relative name is taken from the folder of the HEX file, not from the working directory, so
// FileName must be set first.
std::string THexCommentInfo::SourcePath() const {
    std::string name = BurnSource;
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name[0] == '/') return name;
    return (std::filesystem::path(FileName).parent_path() / name).string();
}

// For both file kinds the current ID is the first line of the source file. On failure CurrentId
// keeps its former value.
bool THexCommentInfo::LoadCurrentId() {
    if (!HasBurnTime) return false;
    if (BurnSourceKind == kBurnNext) {
        CurrentId = BurnSource;
        return true;
    }
    auto lines = ReadTextFileLines(SourcePath());
    if (!lines || lines->empty()) return false;
    CurrentId = TrimBlanks(lines->front());
    return true;
}

bool THexCommentInfo::IdFits(const std::string& value) const {
    const uint64_t width = uint64_t(BurnEnd) - BurnStart + 1;
    if (BurnBinary) {
        auto number = ParseIdNumber(value);
        if (!number) return false;
        // With 2 bytes the number must be below 65536. From 4 bytes on every 32-bit number fits,
        // and testing that first avoids a shift by 64 bits or more.
        return width >= 4 || *number < (uint64_t(1) << (8 * width));
    }
    return value.size() <= width;
}

// Advances the source past the ID just used. For the two counters an empty or blank value means
// the current number was used; otherwise counting goes on from the given one, so 41 with value
// "100" becomes 101. For a list file the value plays no part.
bool THexCommentInfo::CommitId(const std::string& value) {
    if (!HasBurnTime) return false;
    const std::string used = value.empty() ? std::string() : TrimBlanks(value);
    switch (BurnSourceKind) {
    case kBurnNext: {
        auto current = ParseDecimal(BurnSource);
        if (!current) return false;
        auto base = used.empty() ? current : ParseDecimal(used);
        if (!base) return false;
        const std::string next = std::to_string(*base + 1);
        bool ok = false;
        std::string text = ReadWholeFile(FileName, ok);
        if (!ok) return false;
        // Only the burn-time line's NEXT= value changes; every other byte of the file stays.
        size_t lineStart = 0;
        bool changed = false;
        while (lineStart < text.size()) {
            size_t lineEnd = text.find_first_of("\r\n", lineStart);
            if (lineEnd == std::string::npos) lineEnd = text.size();
            const std::string line = text.substr(lineStart, lineEnd - lineStart);
            const std::string upper = UpperAscii(line);
            // Upper-casing keeps the length, so a position found in the copy is valid in the line
            // itself.
            const size_t at = upper.find("NEXT=");
            if (IsBurnTimeLine(line) && at != std::string::npos) {
                const size_t from = at + 5;
                size_t to = line.find_first_of(" \t", from);
                if (to == std::string::npos) to = line.size();
                text.replace(lineStart + from, to - from, next);
                // The line end moves with the change in length. When the new number is shorter the
                // unsigned difference wraps, yet the sum still comes out right.
                lineEnd += next.size() - (to - from);
                changed = true;
            }
            lineStart = lineEnd;
            while (lineStart < text.size() && (text[lineStart] == '\r' || text[lineStart] == '\n')) ++lineStart;
        }
        if (!changed || !writeFileAtomically(FileName, text)) return false;
        // The counter in memory follows only after the write has succeeded, so it does not run
        // ahead of the file.
        BurnSource = next;
        return true;
    }
    case kBurnNextFile: {
        auto lines = ReadTextFileLines(SourcePath());
        if (!lines || lines->empty()) return false;
        auto current = ParseDecimal(lines->front());
        if (!current) return false;
        auto base = used.empty() ? current : ParseDecimal(used);
        if (!base) return false;
        (*lines)[0] = std::to_string(*base + 1);
        return writeFileAtomically(SourcePath(), JoinLines(*lines));
    }
    case kBurnListFile: {
        auto lines = ReadTextFileLines(SourcePath());
        if (!lines) return false;
        // A list that is already used up counts as success and is not written.
        if (lines->empty()) return true;
        lines->erase(lines->begin());
        return writeFileAtomically(SourcePath(), JoinLines(*lines));
    }
    }
    return false;
}

}  // namespace zul
