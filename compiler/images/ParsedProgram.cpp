// The parsed program: its tables, made on the compile's ground.
#include "ParsedProgram.h"

#include "CodeLabels.h"
#include "DataMemory.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "RomData.h"
#include "SegmentMap.h"
#include "Target.h"
#include "Types.h"

namespace zul::compiler {

// Builds the tables from the bottom up, each constructor taking references to tables already on
// the heap. The members' declaration order in the class decides this sequence, not the order
// written here: program memory, for one, dereferences the segment map, the #build record and the
// procedures, so declaring it above them would use pointers not yet set.
ParsedProgram::ParsedProgram(const Target& target, Diagnostics& diagnostics, SourceReader& reader, Scanner& scanner,
                             UserNames& userNames, SelectedPart& part, InterruptSources& interrupts,
                             const ConfigurationWords& configurationWords)
    : labels_(std::make_unique<CodeLabels>()),
      identifiers_(std::make_unique<IdentifierTable>(diagnostics, reader, scanner, userNames, *labels_)),
      types_(std::make_unique<Types>(part, diagnostics, *identifiers_)),
      dataMemory_(std::make_unique<DataMemory>(target, diagnostics, *identifiers_, part, *types_, userNames)),
      segmentMap_(std::make_unique<SegmentMap>(target.constants().pageWords, *labels_, diagnostics)),
      procedures_(std::make_unique<ProcedureStore>(target, diagnostics, scanner, userNames, interrupts, *identifiers_,
                                                   *labels_, *segmentMap_)),
      buildControl_(std::make_unique<BUILD_CONTROL_RECORD>()),
      programMemory_(std::make_unique<ProgramMemory>(target, part, *segmentMap_, *buildControl_, scanner, *procedures_,
                                                     userNames)),
      romData_(std::make_unique<RomData>(target, part, configurationWords, *programMemory_, diagnostics)) {
    // Types needs the identifiers in its constructor, so the identifiers cannot receive the types
    // in theirs; this call closes the circle once both exist.
    identifiers_->setTypes(*types_);
}

// Members are destroyed in reverse order, so a table goes before those it was made from.
ParsedProgram::~ParsedProgram() = default;
ParsedProgram::ParsedProgram(ParsedProgram&&) noexcept = default;
ParsedProgram& ParsedProgram::operator=(ParsedProgram&&) noexcept = default;

}  // namespace zul::compiler
