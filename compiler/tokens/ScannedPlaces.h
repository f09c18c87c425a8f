// The places diagnostics report, as the scanner and the source reader know them.
//
// In: the scanner and the source reader. Out: the answers of ReportPlaces.
#pragma once

#include "ReportPlaces.h"

namespace zul::compiler {

class Scanner;
class SourceReader;

class ScannedPlaces final : public ReportPlaces {
public:
    ScannedPlaces(SourceReader& reader, Scanner& scanner) : reader_(reader), scanner_(scanner) {}

    void MarkErrorPosition() override;
    SourcePosition ScannedTokenPosition() override;
    SourcePosition ErrorPosition() const override;
    SourcePosition LastTakenPosition() const override;
    std::string FileName(uint8_t file) const override;
    const std::string& MainSourcePath() const override;
    bool OnSourceLine() const override;
    void TraceIncludeSearch(std::string name, char delimiter, const TraceWriter& trace) override;
    void DropLookAhead(uint8_t code) override;

private:
    SourceReader& reader_;
    Scanner& scanner_;
};

}  // namespace zul::compiler
