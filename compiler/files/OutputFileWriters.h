// The output writers of the compiler: the files of phases L to Q and the reports, each written by
// its own unit.
//
// In: the compile session after a clean link (the symbol map also after error 63). Out: the HEX or
// binary image, the symbol map, the listing, the project file, the call-tree and statistics
// reports, and the COD, MAP or COFF debug file.
#pragma once

#include "OutputWriters.h"

namespace zul::compiler {

class CompileSession;

class OutputFileWriters : public OutputWriters {
public:
    explicit OutputFileWriters(CompileSession& session) : session_(session) {}

    void WriteHexOutput(const std::string& hexPath, uint16_t hexKind) override;
    void WriteSymbolFile(const std::string& symbolPath, bool oldStyle) override;
    void WriteListingFile(const std::string& listingPath, const std::string& symbolPath, uint16_t listingFormat,
                          const std::string& productName, const std::string& version) override;
    void WriteDebugFile(const std::string& outputBasePath, const std::string& sourceExtension,
                        uint8_t debugKind) override;
    void WriteProjectFile(const std::string& sourceBasePath, const std::string& sourceExtension,
                          const std::string& version, uint8_t debugKind, const std::string& productName) override;
    void WriteTreeOrStatsFile(const std::string& path, bool statistics) override;

private:
    CompileSession& session_;
};

}  // namespace zul::compiler
