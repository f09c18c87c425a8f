// The output writers, each handing its phase to the unit that writes the file.
#include "OutputFileWriters.h"

#include "CodFile.h"
#include "CoffFile.h"
#include "CompileArguments.h"
#include "HexOutput.h"
#include "LinkedProgram.h"
#include "ListingFile.h"
#include "MapFile.h"
#include "ProcedureStore.h"
#include "ProjectFile.h"
#include "ReportFiles.h"
#include "SymbolMap.h"
#include "UserNames.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// The names "List/Sym" shows for operands.
class ProgramListingNames : public isa::ListingNames {
public:
    // Keeps references to both arguments, so the program and the output must outlive this object;
    // WriteListingFile meets that with a local that ends when its call returns.
    ProgramListingNames(const LinkedProgram& program, const FileOutput& output) : program_(program), output_(output) {}

    std::string identifierOperand(uint16_t id, uint16_t address, unsigned bit) const override {
        // The bit is capped at 8 before it is narrowed to a byte. Without the cap a value such as
        // 256 would wrap to 0 and read as bit 0; with it, 256 is passed on as 8.
        return SymbolMap(program_, output_).FormatIdOperand(id, address, static_cast<uint8_t>(std::min(bit, 8u)));
    }
    std::string procedureName(uint16_t procedure) const override {
        const ProcedureStore& store = program_.procedures();
        if (procedure == 0 || procedure > store.count()) return "??" + std::to_string(procedure) + "??";
        return program_.userNames().GetUserIdName(store.procedure(procedure).identifier);
    }

private:
    const LinkedProgram& program_;
    const FileOutput& output_;
};

}  // namespace

void OutputFileWriters::WriteHexOutput(const LinkedProgram& program, const std::string& hexPath, uint16_t hexKind) {
    // The lambda below captures this local by reference, so the callback may be run only until the
    // HEX writer returns.
    const SymbolMap symbols(program, output_);
    // The namespace must be spelled out: inside the class the bare name finds this method, which
    // hides the free function that writes the file.
    zul::compiler::WriteHexOutput(program, output_, hexPath, hexKind,
                                  [&](uint16_t table) { return symbols.ConstTableRomRangeText(table); });
}

void OutputFileWriters::WriteSymbolFile(const LinkedProgram& program, const std::string& symbolPath, bool oldStyle) {
    // The flag is handed on as it comes; the base class declares the same parameter as
    // debugKindIsMap.
    SymbolMap(program, output_).WriteSymbolFile(symbolPath, oldStyle);
}

void OutputFileWriters::WriteListingFile(const LinkedProgram& program, const std::string& listingPath,
                                         const std::string& symbolPath, uint16_t listingFormat,
                                         const std::string& productName, const std::string& version) {
    const ProgramListingNames names(program, output_);
    // Qualified for the same reason as in WriteHexOutput. The call tree comes from the member, the
    // operand names from the local adapter above.
    zul::compiler::WriteListingFile(program, output_, tree_, listingPath, symbolPath, listingFormat, productName,
                                    version, names);
}

// Kinds 1 and 3 the COD file (3 with its extended records), 2 the MAP file, 4 the COFF file; any
// other kind none.
void OutputFileWriters::WriteDebugFile(const LinkedProgram& program, const std::string& outputBasePath,
                                       const std::string& sourceExtension, uint8_t debugKind) {
    switch (debugKind) {
    case 1:
    case 3:
        // One writer serves both kinds, so the kind itself goes along to tell them apart.
        WriteCodFile(program, output_, outputBasePath, sourceExtension, debugKind);
        break;
    case 2:
        // The last argument is false for listing format 255 and true for any other format.
        WriteMapFile(program, output_, outputBasePath, arguments_.listingFormat != 255);
        break;
    case 4:
        WriteCoffFile(program, output_, import_, outputBasePath);
        break;
    default:
        break;
    }
}

void OutputFileWriters::WriteProjectFile(const LinkedProgram& program, const std::string& sourceBasePath,
                                         const std::string& sourceExtension, const std::string& version,
                                         uint8_t debugKind, const std::string& productName) {
    // The ProjectFile lives for this one statement, so the references it keeps cannot outlast
    // their objects.
    ProjectFile(program, output_, paths_).WriteProjectFile(sourceBasePath, sourceExtension);
}

void OutputFileWriters::WriteTreeOrStatsFile(const LinkedProgram& program, const std::string& path, bool statistics) {
    // The statistics flag picks the report; the free function derives the file's own path from the
    // main source.
    zul::compiler::WriteTreeOrStatsFile(program, output_, tree_, path, statistics);
}

}  // namespace zul::compiler
