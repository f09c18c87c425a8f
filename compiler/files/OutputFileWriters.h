// The output writers of the compiler: the files of phases L to Q and the reports, each written by
// its own unit.
//
// In: the linked program after a clean link (the symbol map also after error 63), the output-file
// list and diagnostics, COMPILE's arguments, the compiler's paths, the call tree and the imported
// COFF objects. Out: the HEX or binary image, the symbol map, the listing, the project file, the
// call-tree and statistics reports, and the COD, MAP or COFF debug file.
#pragma once

#include "OutputWriters.h"
#include "WrittenFile.h"

namespace zul::compiler {

class CallTree;
class CoffImport;
class CompilerPaths;
struct CompileArguments;

class OutputFileWriters : public OutputWriters {
public:
    OutputFileWriters(const FileOutput& output, const CompileArguments& arguments, const CompilerPaths& paths,
                      const CallTree& tree, const CoffImport& import)
        : output_(output), arguments_(arguments), paths_(paths), tree_(tree), import_(import) {}

    void WriteHexOutput(const LinkedProgram& program, const std::string& hexPath, uint16_t hexKind) override;
    void WriteSymbolFile(const LinkedProgram& program, const std::string& symbolPath, bool oldStyle) override;
    void WriteListingFile(const LinkedProgram& program, const std::string& listingPath, const std::string& symbolPath,
                          uint16_t listingFormat, const std::string& productName, const std::string& version) override;
    void WriteDebugFile(const LinkedProgram& program, const std::string& outputBasePath,
                        const std::string& sourceExtension, uint8_t debugKind) override;
    void WriteProjectFile(const LinkedProgram& program, const std::string& sourceBasePath,
                          const std::string& sourceExtension, const std::string& version, uint8_t debugKind,
                          const std::string& productName) override;
    void WriteTreeOrStatsFile(const LinkedProgram& program, const std::string& path, bool statistics) override;

private:
    FileOutput output_;
    const CompileArguments& arguments_;
    const CompilerPaths& paths_;
    const CallTree& tree_;
    const CoffImport& import_;
};

}  // namespace zul::compiler
