// The line compare of two text files behind the "Compare Files" dialog.
//
// In: two files, the output path and the options (ignore case; for compiler listings: ignore MOVLB
// lines, neutralise RAM addresses, ROM addresses). Out: the output file: "Comparing <file 1> and
// <file 2>", then every line of file 1 with two blanks in front, a deleted line as "D <! " + the
// line and an inserted line of file 2 as "I !> " + the line, in their places. Lines compare by
// their normalised text (upper case with ignore case; listing address columns blanked out or cut
// away); lines with equal normalised texts are equal, whatever their 32-bit hashes. The shortest
// edit script is found by LineDiff.
#pragma once

#include <string>

namespace zul {

struct CompareOptions {
    bool ignoreCase = false;
    bool ignoreMovlb = false;
    bool ramAddresses = false;
    bool romAddresses = false;
};

// The listing kinds the address options understand, from the first line of each file.
enum class ListingDialect { None = 0, Zul = 2, Mpasm = 3, Pic = 4 };

struct CompareResult {
    bool written = false;  // the output file was written
    std::string error;     // the message to show; empty when none
    size_t deleted = 0, inserted = 0;
};

// The normalised text of one line, the text the comparison sees.
std::string NormaliseCompareLine(std::string line, const CompareOptions& options, ListingDialect dialect);
// 256 + the sum of i * 256 * (code of character i) over the characters i = 1.., wrapping at 32 bits.
uint32_t CompareLineHash(const std::string& normalised);

CompareResult CompareFiles(const std::string& file1, const std::string& file2, const std::string& output,
                           const CompareOptions& options);

}  // namespace zul
