/*
 * Compares two text files line by line and writes a merged listing with the deletions and
 * insertions marked. Each line is first normalised, which can remove case and listing addresses,
 * and the result is mapped to an integer key; the diff then works on the two key arrays alone. The
 * output is built from the lines as they were read, found through pointers kept beside the keys.
 * The address options need a listing kind recognised in both files, so that check comes before any
 * line is normalised.
 */
#include "FileCompare.h"

#include "AsciiCase.h"
#include "LineDiff.h"
#include "ToolFiles.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zul {

namespace {

// 1-based character access that reads nothing past the end.
char at(const std::string& s, size_t position) {
    return position >= 1 && position <= s.size() ? s[position - 1] : '\0';
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The length of the run of hexadecimal digits the line begins with when a blank or the end follows
// it; 0 when the line has no such start.
size_t hexStart(const std::string& s) {
    size_t n = 0;
    while (n < s.size() && isHexDigit(s[n])) ++n;
    return n > 0 && (n == s.size() || s[n] == ' ') ? n : 0;
}

void cutFront(std::string& s, size_t count) { s.erase(0, std::min(count, s.size())); }

// Both columns are 1-based and included. Blanking keeps the line's length, so later columns stay
// where operandStep expects them.
void blankOut(std::string& s, size_t from, size_t to) {
    for (size_t p = from; p <= to && p <= s.size(); ++p) s[p - 1] = ' ';
}

void eraseAt(std::string& s, size_t position) {
    if (position >= 1 && position <= s.size()) s.erase(position - 1, 1);
}

// The position does not advance, because each erase moves the next character into it. The dot
// belongs to the run, so 03.5 disappears whole, bit number included.
void eraseNumberRun(std::string& s, size_t position) {
    while (position <= s.size() && (at(s, position) == '.' || isHexDigit(at(s, position)))) eraseAt(s, position);
}

// The operand of a file-register instruction at column p: its address is dropped.
void operandStep(std::string& s, size_t p) {
    // Column p is the third letter of the mnemonic. RETFIE has an F in the tested columns but no
    // register operand, so it is left out.
    if (s.find("RETFIE") != std::string::npos || s.size() <= p + 2) return;
    if (at(s, p) != 'F' && at(s, p + 1) != 'F' && at(s, p + 2) != 'F') return;
    if (at(s, p + 5) == 'X' || at(s, p + 5) == 'x') eraseAt(s, p + 5);
    eraseNumberRun(s, p + 5);
    // Two Fs in a row mean two addresses. With p = 3, "MOVFF  20,30" first loses 20, then the
    // comma and 30; "MOVF   20,W" loses just the 20 and keeps ",W".
    if (at(s, p + 1) == 'F' && at(s, p + 2) == 'F') {
        eraseAt(s, p + 5);
        eraseNumberRun(s, p + 5);
    }
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The words are matched in capitals and in this order, so first lines that both hold ZUL and PIC
// count as Zul. A word found in one file alone decides nothing.
ListingDialect findDialect(const std::vector<std::string>& lines1, const std::vector<std::string>& lines2) {
    if (lines1.empty() || lines2.empty() || lines1[0].size() < 5 || lines2[0].size() < 5) return ListingDialect::None;
    const auto both = [&](const char* word) {
        return lines1[0].find(word) != std::string::npos && lines2[0].find(word) != std::string::npos;
    };
    if (both("ZUL")) return ListingDialect::Zul;
    if (both("MPASM")) return ListingDialect::Mpasm;
    if (both("PIC")) return ListingDialect::Pic;
    return ListingDialect::None;
}

// Equal normalised lines get equal keys. The table is looked up with the library's string hash:
// CompareLineHash gives many lines of a listing the same value (it is a weighted sum of the
// characters), which would make the table's buckets long.
class LineKeys {
public:
    explicit LineKeys(size_t lines) { keys_.reserve(lines); }
    // A new text gets the table's current size as its key, giving 0, 1, 2 and so on; a known text
    // keeps its first key. Both files must share one table, or equal keys would not mean equal
    // lines.
    int key(const std::string& normalised) { return keys_.try_emplace(normalised, int(keys_.size())).first->second; }

private:
    std::unordered_map<std::string, int> keys_;
};

// Both vectors run in parallel. The pointers refer to the caller's line vector, which must stay
// alive and unchanged while they are used.
struct KeptLines {
    std::vector<const std::string*> lines;  // as read
    std::vector<int> keys;
};

KeptLines keep(const std::vector<std::string>& lines, const CompareOptions& options, ListingDialect dialect,
               LineKeys& keys) {
    KeptLines kept;
    kept.lines.reserve(lines.size());
    kept.keys.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::string normalised = NormaliseCompareLine(line, options, dialect);
        // A skipped line enters neither vector, so it is missing from the output as well as from
        // the comparison.
        if (options.ignoreMovlb && normalised.find("MOVLB") != std::string::npos) continue;
        kept.lines.push_back(&line);
        kept.keys.push_back(keys.key(normalised));
    }
    return kept;
}

}  // namespace

std::string NormaliseCompareLine(std::string s, const CompareOptions& options, ListingDialect dialect) {
    if (options.ignoreCase) s = UpperCaseAscii(std::move(s));
    if (options.romAddresses && s.size() >= 5) {
        const size_t hex = hexStart(s);
        bool cut = true;
        // The mnemonic is moved to column 1: "0004:  MOVF   20,W" has its first blank at index 5,
        // so 7 characters go and "MOVF   20,W" remains. Without a blank the count exceeds the
        // length and cutFront empties the line.
        if (dialect == ListingDialect::Zul && (at(s, 5) == ':' || at(s, 6) == ':'))
            cutFront(s, std::min(s.find(' '), s.size()) + 2);
        else if (dialect == ListingDialect::Mpasm && hex > 0)
            cutFront(s, hex + 22);
        else if (dialect == ListingDialect::Pic && hex > 0)
            cutFront(s, 20);
        else
            cut = false;
        if (cut) {
            // Jump targets move with the code, so only the mnemonic is kept. The minimum stops
            // resize from padding a shorter line with null characters.
            if (startsWith(s, "GOTO") || startsWith(s, "CALL") || startsWith(s, "BRA"))
                s.resize(std::min<size_t>(s.size(), 4));
            else if (options.ramAddresses)
                operandStep(s, 3);
        }
    } else if (options.ramAddresses && s.size() >= 17) {
        const bool hex = hexStart(s) > 0;
        if (dialect == ListingDialect::Zul) {
            operandStep(s, 10);
        } else if (dialect == ListingDialect::Mpasm && hex) {
            blankOut(s, 6, 9);
            blankOut(s, 21, 25);
            operandStep(s, 29);
        } else if (dialect == ListingDialect::Pic && hex) {
            blankOut(s, 1, 4);
            blankOut(s, 15, 18);
            operandStep(s, 23);
        }
    }
    return s;
}

uint32_t CompareLineHash(const std::string& normalised) {
    uint32_t hash = 256;
    // The cast keeps character codes above 127 positive. Different texts can collide: "AC" and
    // "CB" both weigh 199 (65 + 2 * 67 and 67 + 2 * 66) and give 51200.
    for (size_t i = 0; i < normalised.size(); ++i) hash += uint32_t(i + 1) * 256u * static_cast<uint8_t>(normalised[i]);
    return hash;
}

CompareResult CompareFiles(const std::string& file1, const std::string& file2, const std::string& output,
                           const CompareOptions& options) {
    CompareResult result;
    const auto text1 = ReadToolInput(file1, nullptr);
    if (!text1) return {false, file1 + ": Error reading the file"};
    const auto text2 = ReadToolInput(file2, nullptr);
    if (!text2) return {false, file2 + ": Error reading the file"};
    const std::vector<std::string> lines1 = SplitTextLines(*text1), lines2 = SplitTextLines(*text2);

    const auto write = [&](const std::string& text) {
        if (WriteToolOutput(output, text, nullptr)) {
            result.written = true;
        } else {
            result.error = output + ": Error creating the file";
        }
    };
    ListingDialect dialect = ListingDialect::None;
    if (options.ramAddresses || options.romAddresses) {
        dialect = findDialect(lines1, lines2);
        if (dialect == ListingDialect::None) {
            // The note goes to the output file, so the result can have both written and error set.
            // A write failure keeps its own message.
            write("Files are not list file\n");
            if (result.error.empty()) result.error = "Error! One of the file is not a compatible list file.";
            return result;
        }
    }

    LineKeys keys(lines1.size() + lines2.size());
    const KeptLines a = keep(lines1, options, dialect, keys);
    const KeptLines b = keep(lines2, options, dialect, keys);
    std::string text = "Comparing " + file1 + " and " + file2 + "\n";
    // Six more bytes per line cover the longest mark, five characters, and the line end.
    text.reserve(text.size() + text1->size() + text2->size() + 6 * (lines1.size() + lines2.size()));
    const auto put = [&text](const char* mark, const std::string& line) {
        text.append(mark);
        text.append(line);
        text.push_back('\n');
    };
    size_t written = 0;  // lines of file 1 written so far
    const auto copyUpTo = [&](size_t line) {
        for (; written < line; ++written) put("  ", *a.lines[written]);
    };
    // Entry positions are 1-based, and the entries must come in ascending order of file 1 lines.
    // For A B C against A X C, a delete at a = 2 writes A and the marked B; an insert at a = 2, b
    // = 2 then adds X, and the copy after the loop writes C.
    for (const EditEntry& entry : IntArrayDiff(a.keys, b.keys)) {
        if (entry.kind == EditEntry::Delete) {
            copyUpTo(entry.a - 1);
            put("D <! ", *a.lines[entry.a - 1]);
            written = entry.a;
            ++result.deleted;
        } else {
            copyUpTo(entry.a);
            put("I !> ", *b.lines[entry.b - 1]);
            ++result.inserted;
        }
    }
    copyUpTo(a.lines.size());
    write(text);
    return result;
}

}  // namespace zul
