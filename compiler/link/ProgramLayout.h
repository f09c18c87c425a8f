// Program layout (link phase G) and label resolution (phase K).
//
// In: the procedure store after the call tree and data memory are done (every procedure's kind,
// calls and frame), the call tree itself, the program-memory segments, the interrupt handlers and the build's reset and
// interrupt addresses. Out: the reset vector and the interrupt entry placed at their addresses,
// every procedure translated at the address where it will live and copied into the image of its
// page, callees before their callers, constant tables after the procedure that owns them; the
// procedure address records; then, in phase K, every label operand in the images resolved.
//
// Placement is first fit: a procedure goes into the current segment; when an earlier segment has
// room it moves there (once), and when the current one has no room the next one with room is
// tried, the procedure being generated again for its new address. A procedure nothing fits is error
// 60, with every segment tried written to the error file first.
//
// What is written in the core's own instructions (vectors, context save, table readers, endings,
// the final jump forms) comes from the target's TargetLayout.
#pragma once

#include "InsnList.h"
#include "InterruptLayout.h"
#include "ProgramMemory.h"
#include "TargetLayout.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zul::compiler {

class BuiltinLibrary;
class CallTree;
class CodeLabels;
class ConfigurationWords;
class DataMemory;
class DebugLog;
class IdentifierTable;
class InstructionSink;
class InterruptSources;
class SizeOptimizer;
class SourceReader;
class Target;
class TargetLayout;
class Translator;
class UserNames;
struct PROC_RECORD;

// What the layout and the target's layout hooks (through ProgramLayout::tables()) read and fill:
// the target and the part, the interrupt handlers, the fuses (a 12-bit part's calibration word),
// the built-ins (whether FSR1 survives calls), the procedures, identifiers and data memory the
// procedure passes read, the labels the hooks make, the segment map, program memory and ROM data
// the procedures are placed in, the build's reset and interrupt addresses, the diagnostics with
// the intermediate file's name (an error's statement line) and the debug log of the placement.
struct LayoutTables {
    const Target& target;
    Diagnostics& diagnostics;
    const SourceReader& reader;
    const UserNames& userNames;
    const SelectedPart& part;
    const InterruptSources& interrupts;
    const ConfigurationWords& configurationWords;
    const BuiltinLibrary& builtins;
    DebugLog& debugLog;
    IdentifierTable& identifiers;
    DataMemory& dataMemory;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
    RomData& romData;
    const BUILD_CONTROL_RECORD& buildControl;
};

// What the procedure address list and the placed addresses read: the procedures, where the images
// hold them and their names.
struct PlacedAddressTables {
    const ProcedureStore& procedures;
    const ProgramMemory& programMemory;
    const UserNames& userNames;
};

// The reset address that places no vectors.
inline constexpr uint32_t kNoVectors = 0xFFFFFFFF;

class ProgramLayout final : public InterruptLayout {
public:
    ProgramLayout(const LayoutTables& tables, const CallTree& tree, InstructionSink& sink, Translator& translator);
    ~ProgramLayout() override;

    // Phase G. Errors are reported here.
    void LayoutProgram();
    // Phase K. The last failing status is reported after every slot was looked at.
    void ResolveCodeLabels();
    // A label's full word address from the images, else from the list being generated; -1 when
    // neither holds it.
    int64_t GetLabelAddress(uint16_t label) const;

    // --- what the target's code and the call generators read ---

    const LayoutTables& tables() const { return tables_; }
    InstructionSink& sink() { return sink_; }
    Translator& translator() { return translator_; }
    // The interrupt save area (S) and the interrupt-enable save byte of protected calls.
    uint16_t SaveArea() const;
    uint16_t InterruptEnableSaveByte() const override;
    uint32_t InterruptAddress() const;
    uint32_t InterruptExitAddress() const { return interruptExit_; }
    void SetInterruptExitAddress(uint32_t address) { interruptExit_ = address; }
    // The start-up code that the reset vector jumps to before main (0: none).
    uint16_t StartupLabel() const { return startupLabel_; }
    void SetStartupLabel(uint16_t label) { startupLabel_ = label; }
    // Full word address where the procedure being generated starts.
    uint32_t ProcedureStart() const { return procedureStart_; }
    // The procedure whose code is being generated.
    uint16_t ProcedureBeingGenerated() const { return generating_; }
    bool InterruptsHandledByGlobalRoutine() const override;
    uint32_t CurrentPage() const override { return memory_.pageOf(procedureStart_); }
    bool AnyInterruptHandler() const override;
    // True when the deepest main-line use of the return stack and the deepest interrupt use on top
    // of it fit the part's stack, with `extraLevels[n]` more levels for procedure n.
    bool FitsReturnStack(const std::vector<uint8_t>& extraLevels) const;

private:
    // Whether every interrupt that can arrive keeps FSR1 (the general entry saves it).
    bool SecondPointerFree() const;
    void GenerateStartupCode(uint8_t& status);
    void PlaceVectorCode(uint32_t address, const std::string& context, uint8_t& status);
    void BindGlobalInterruptHandler(uint8_t& status);
    void PlaceInsnsInImage(uint16_t segment);
    void PlaceOwnedConstTables(int32_t owner, uint8_t& status);
    void PlaceProcedureTree(uint16_t n, uint8_t& status);
    void PlaceProcedure(uint16_t n, uint8_t& status);
    bool FitProcedureInSegment(uint16_t n, uint8_t& status, std::string& segmentsTried);
    void StoreProcedureInImage(uint16_t n);
    void GenerateProcedureCode(uint16_t n, uint32_t start, uint8_t& status);
    // The core's whole-procedure passes over the list of procedure p, generated without an error.
    void RunProcedurePasses(const PROC_RECORD& p);
    void reportLayoutError(uint8_t status);
    // GenerateProcedureCode, except for the #INT_GLOBAL handler at the vector: its code is the one
    // generated to bind the range, so that it fills the range exactly.
    void ProduceProcedureCode(uint16_t n, uint32_t start, uint8_t& status);
    void FinishImagePlacement();
    uint32_t NeededWords(uint16_t n) const;
    // The page a jump table of GOTOs must stand in, its owner's (a GOTO reaches its own page only);
    // -1 for every other procedure.
    int32_t PageOfGotoTable(uint16_t n) const;
    // `segment` when the constant table can stand where it goes on, else the first that can take it.
    uint16_t SegmentWhereTableFits(uint16_t n, uint16_t segment) const;
    uint16_t MainProcedure() const;
    std::string ProcedureName(uint16_t n) const;

    const LayoutTables tables_;
    // What the target's hooks that keep program words and place constant tables read.
    const ProgramWordsTables programWords_;
    const CallTree& tree_;
    InstructionSink& sink_;
    Translator& translator_;
    SegmentMap& segments_;
    ProgramMemory& memory_;
    const TargetLayout& target_;
    uint16_t currentSegment_ = 0;
    int currentImage_ = 0;
    uint32_t procedureStart_ = 0;
    uint16_t generating_ = 0;
    // The line index of the statement whose code could not be made; 0 for none.
    int16_t failedStatement_ = 0;
    uint32_t interruptExit_ = 0;
    uint16_t startupLabel_ = 0;
    std::set<uint16_t> movedOnce_;
    // The #INT_GLOBAL handler's code as generated at the vector, with the address records of the
    // inline expansions it made.
    struct BoundHandler {
        uint16_t procedure = 0;
        uint32_t start = 0;
        InsnList code;
        std::vector<ProcedureAddressRecord> records;
    } boundHandler_;
    bool movedDown_ = false;  // the last FitProcedureInSegment moved the procedure to a lower segment
    std::unique_ptr<SizeOptimizer> optimizer_;
};

// The procedure address list of the symbol map: with column, name, blanks to column 60, " ADDR   "
// and the byte address; without, an empty line first, then address, two blanks, name.
void WriteProcedureAddressList(const PlacedAddressTables& tables, std::ostream& out, bool column);

}  // namespace zul::compiler
