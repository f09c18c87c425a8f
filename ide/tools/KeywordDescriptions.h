// The description files of the configuration and interrupt keywords (fuses.txt and ints.txt in the
// compiler folder), and the review texts built from them.
//
// In: a description file, whose lines are a keyword, one blank and a description (one line per
// keyword), and a part record with the keyword list of its database. Out: a keyword's description;
// the lines of the Fuse Review and the Interrupt Review of a part: name, TABs, description.
#pragma once

#include "DeviceDatabase.h"
#include "DeviceRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace zul {

class KeywordDescriptions {
public:
    // Reads a description file; false, with a text naming the file and no descriptions, when it
    // cannot be read.
    bool load(const std::string& path, std::string* errorText);
    // The text after the blank of the first line whose keyword equals `keyword` (case counts);
    // empty when no line has the keyword. Lines without a blank never match.
    std::string describe(const std::string& keyword) const;
    // The description as lists show it: at most 100 characters, leading blanks removed.
    std::string listed(const std::string& keyword) const;
    // The keywords in file order (a keyword given twice appears twice).
    std::vector<std::string> keywords() const;

    std::vector<std::pair<std::string, std::string>> lines;  // keyword, description
};

// The Fuse Review of a part: one line per keyword slot with a mask (RESERVED left out).
std::vector<std::string> FuseReviewLines(const DEVICE_RECORD& record, const DeviceDatabase& keywords,
                                         const KeywordDescriptions& descriptions);
// The Interrupt Review of a part: one line per interrupt source of the part, from its family's list
// (14-bit, PIC18 and SX parts; other families list nothing).
std::vector<std::string> InterruptReviewLines(const DEVICE_RECORD& record, const KeywordDescriptions& descriptions);

}  // namespace zul
