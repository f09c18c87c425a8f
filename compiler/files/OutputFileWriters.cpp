// The output writers, each handing its phase to the unit that writes the file.
#include "OutputFileWriters.h"

#include "CodFile.h"
#include "CoffFile.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "HexOutput.h"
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
class SessionListingNames : public isa::ListingNames {
public:
    explicit SessionListingNames(CompileSession& session) : session_(session) {}

    std::string identifierOperand(uint16_t id, uint16_t address, unsigned bit) const override
    {
        return SymbolMap(session_).FormatIdOperand(id, address, static_cast<uint8_t>(std::min(bit, 8u)));
    }
    std::string procedureName(uint16_t procedure) const override
    {
        const ProcedureStore& store = session_.procedures();
        if (procedure == 0 || procedure > store.count())
            return "??" + std::to_string(procedure) + "??";
        return session_.userNames().GetUserIdName(store.procedure(procedure).identifier);
    }

private:
    CompileSession& session_;
};

}  // namespace

void OutputFileWriters::WriteHexOutput(const std::string& hexPath, uint16_t hexKind)
{
    const SymbolMap symbols(session_);
    zul::compiler::WriteHexOutput(session_, hexPath, hexKind,
                                  [&](uint16_t table) { return symbols.ConstTableRomRangeText(table); });
}

void OutputFileWriters::WriteSymbolFile(const std::string& symbolPath, bool oldStyle)
{
    SymbolMap(session_).WriteSymbolFile(symbolPath, oldStyle);
}

void OutputFileWriters::WriteListingFile(const std::string& listingPath, const std::string& symbolPath,
                                         uint16_t listingFormat, const std::string& productName,
                                         const std::string& version)
{
    const SessionListingNames names(session_);
    zul::compiler::WriteListingFile(session_, listingPath, symbolPath, listingFormat, productName, version, names);
}

// Kinds 1 and 3 the COD file (3 with its extended records), 2 the MAP file, 4 the COFF file; any
// other kind none.
void OutputFileWriters::WriteDebugFile(const std::string& outputBasePath, const std::string& sourceExtension,
                                       uint8_t debugKind)
{
    switch (debugKind) {
    case 1:
    case 3:
        WriteCodFile(session_, outputBasePath, sourceExtension, debugKind);
        break;
    case 2:
        WriteMapFile(session_, outputBasePath);
        break;
    case 4:
        WriteCoffFile(session_, outputBasePath);
        break;
    default:
        break;
    }
}

void OutputFileWriters::WriteProjectFile(const std::string& sourceBasePath, const std::string& sourceExtension,
                                         const std::string& version, uint8_t debugKind,
                                         const std::string& productName)
{
    ProjectFile(session_).WriteProjectFile(sourceBasePath, sourceExtension);
}

void OutputFileWriters::WriteTreeOrStatsFile(const std::string& path, bool statistics)
{
    zul::compiler::WriteTreeOrStatsFile(session_, path, statistics);
}

}  // namespace zul::compiler
