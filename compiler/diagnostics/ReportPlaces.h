// What a report needs of the source being read: the places it may point at, the files they name,
// where an include file was looked for, and the look-ahead token a directive's error drops.
//
// In: nothing. Out: the answers the scanner and the source reader give (ScannedPlaces), so that
// diagnostics never reach into the stages that report to them.
#pragma once

#include "SourcePosition.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zul::compiler {

// Receives the lines that a traced include search writes.
using TraceWriter = std::function<void(const std::string&)>;

class ReportPlaces {
public:
    virtual ~ReportPlaces() = default;

    // The token being scanned becomes the error position.
    virtual void MarkErrorPosition() = 0;
    // The token being scanned, its length closed off now.
    virtual SourcePosition ScannedTokenPosition() = 0;
    virtual SourcePosition ErrorPosition() const = 0;
    virtual SourcePosition LastTakenPosition() const = 0;

    // The path of source file n (0 the main source); empty past the last file.
    virtual std::string FileName(uint8_t file) const = 0;
    virtual const std::string& MainSourcePath() const = 0;
    // False until the reader has a line to point at.
    virtual bool OnSourceLine() const = 0;
    // Writes every folder the include file was looked for in.
    virtual void TraceIncludeSearch(std::string name, char delimiter, const TraceWriter& trace) = 0;

    // The look-ahead token becomes "nothing" with the code as its value.
    virtual void DropLookAhead(uint8_t code) = 0;
};

}  // namespace zul::compiler
