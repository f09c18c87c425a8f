// The places diagnostics report, as the scanner and the source reader know them.
//
// In: the compile session's scanner and reader. Out: the answers of ReportPlaces.
#pragma once

#include "ReportPlaces.h"

namespace zul::compiler {

class CompileSession;

class ScannedPlaces final : public ReportPlaces {
public:
    explicit ScannedPlaces(CompileSession& session) : session_(session) {}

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
    CompileSession& session_;
};

}  // namespace zul::compiler
