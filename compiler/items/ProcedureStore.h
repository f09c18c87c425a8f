// The procedure store: one record per procedure, run-time routine and constant table, and the
// intermediate items of all of them.
//
// In: from the parsers, a procedure opened, the items of each statement (an EXPR_RECORD) and the
// procedure closed; from the built-in library and the expression parser, whole routines and constant
// tables defined at once. Out: PROC_RECORDs (index from 1; 0 means no procedure) and one global item
// store in which each procedure's items are contiguous, read at link time by the call tree, the
// layout, the translator and the reports; the elements of the "@const<n>" tables.
//
// Records are found by the user-name number of their function or table. A statement's trailing items
// that only compute a value into W and throw it away are trimmed before the items are stored.
#pragma once

#include "ExprRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class Scanner;
class SegmentMap;
class Target;
class UserNames;

// PROC_KIND.
namespace proc_kind {
inline constexpr uint8_t Unknown = 0;
inline constexpr uint8_t Inline = 1;
inline constexpr uint8_t Separate = 2;
inline constexpr uint8_t Const = 3;
inline constexpr uint8_t ConstBT = 4;  // a table of code addresses, read by a computed jump
inline constexpr uint8_t Root = 5;     // interrupt handlers and other procedures entered without a call
inline constexpr uint8_t Main = 6;
inline constexpr uint8_t SeparateAsm = 7;
inline constexpr uint8_t NotUsed = 8;
}  // namespace proc_kind

const char* ProcKindName(uint8_t kind);

struct PROC_RECORD {
    uint16_t identifier = 0;  // user-name number of the function or table
    uint16_t entryLabel = 0;  // code label of the first instruction ("L=")
    uint8_t firstKind = 0;
    uint8_t kind = 0;
    uint16_t localsStart = 0;                 // "Mem@"
    std::array<uint16_t, 33> scratchSlots{};  // slots 1..32: data addresses of the scratch positions
    uint16_t scratchBytes = 0;                // "Dyn="
    uint16_t localBytes = 0;                  // "Local="
    uint16_t totalBytes = 0;                  // local + parameter + scratch bytes ("Total=")
    uint16_t parameterBytes = 0;              // "Params="
    uint32_t firstItem = 0;                   // index in the global store ("PR=")
    uint32_t itemCount = 0;                   // "PRn="
    uint16_t callsFromMain = 0;
    uint16_t callsFromInterrupts = 0;
    uint16_t entriesFromMain = 0;
    uint16_t entriesFromInterrupts = 0;
    uint8_t shared = 0;
    uint8_t visited = 0;
    uint8_t placed = 0;
    uint16_t callList = 0;
    uint8_t imageIndex = 0;  // 255 when it did not fit
    uint16_t codeWords = 0;
    uint16_t sharedTable = 0;
    uint16_t returnLabel = 0;
    uint16_t jumpedFrom = 0;
    uint16_t orgSegment = 0;
    uint16_t orgLocalsBase = 0;
    int32_t owner = -1;  // the procedure a constant table belongs to, -1 none
    uint8_t ownsTables = 0;
    uint8_t ownedTable = 0;
    uint8_t argumentFlag = 0;
    uint8_t rtosTask = 0;
    uint16_t tableDataLabel = 0;  // code label of a constant table's data words
    uint16_t orderSlot = 0;
    // Every call takes the core's fixed-cost form (TargetLayout::EmitFixedCostCall): the procedure
    // is never entered by a jump, and reaches no RAM but the compiler's scratch bytes.
    uint8_t fixedCostCalls = 0;
};

// A constant table (of values, or of code addresses).
inline bool IsConstTable(const PROC_RECORD& p) { return p.kind == proc_kind::Const || p.kind == proc_kind::ConstBT; }
// The completed call-tree visits from main-line and from interrupt code together.
inline uint32_t TotalCalls(const PROC_RECORD& p) { return uint32_t{p.callsFromMain} + p.callsFromInterrupts; }

// Items from index 1; index 0 is never used.
struct PR_TYPE {
    std::vector<PR_ITEM> items = std::vector<PR_ITEM>(1);
    uint32_t count() const { return static_cast<uint32_t>(items.size() - 1); }
    PR_ITEM& at(uint32_t index) { return items.at(index); }
    const PR_ITEM& at(uint32_t index) const { return items.at(index); }
};

// What the symbol map reads of a procedure.
struct ProcedureEntry {
    uint16_t identifier = 0;
    std::array<uint16_t, 32> scratchSlots{};
    uint32_t callers = 0;
    uint16_t scratchBytes = 0;
};

// Table kinds of DefineProcedure.
namespace table_kind {
inline constexpr uint8_t Procedure = 0;
inline constexpr uint8_t ConstTable = 1;
inline constexpr uint8_t OwnedTable = 2;  // a table that belongs to the open procedure (a jump table)
}  // namespace table_kind

// Interrupt slot codes: 0 none, 255 #INT_GLOBAL (slot 0), 254 #INT_DEFAULT (slot -1), else the slot.
inline constexpr uint8_t kGlobalInterruptCode = 255;
inline constexpr uint8_t kDefaultInterruptCode = 254;

// The parameter bytes a generated routine's parameter code stands for: p up to 64, (p - 64) * 4 for
// 65 to 128, (p - 128) * 2 above.
uint16_t ParameterBytesOfCode(uint8_t code);

class ProcedureStore {
public:
    // The scanner gives the line of a procedure opened as the source is read, the segment map the
    // #org segment it is bound to, the interrupt sources the handlers it records.
    ProcedureStore(const Target& target, Diagnostics& diagnostics, Scanner& scanner, UserNames& userNames,
                   InterruptSources& interrupts, IdentifierTable& identifiers, CodeLabels& labels,
                   SegmentMap& segments);

    // Per compile: no procedures, no items, no interrupt handlers.
    void ResetPrState();

    // Opens a function body. Status 57 when the name has a record already, 103 when a body is open.
    void BeginProcedure(uint16_t name, uint16_t localBytes, uint16_t parameterBytes, uint8_t& status, bool tableFlag,
                        uint8_t interruptSlotCode);
    void StoreProcedurePr(EXPR_RECORD& record, int16_t line);
    // Inserts the record's items before position (1 .. count + 1) of the open procedure's list.
    void InsertExprIntoCurrentPr(const EXPR_RECORD& record, uint32_t position, uint8_t& status, int16_t line);
    void RenameItemLabel(uint16_t oldLabel, uint16_t newLabel);
    // Closes the open body. Status 36 "CLF" when none is open.
    void EndProcedure(uint16_t localBytes, uint8_t& status);
    // Defines a whole procedure or table from a record (a line of 0 takes the current line).
    void DefineProcedure(uint16_t name, uint16_t localBytes, uint8_t parameterCode, int16_t line, EXPR_RECORD& record,
                         uint8_t& status, uint8_t tableKind, uint8_t interruptSlotCode);

    // Binds procedure n to the current #org segment (nothing when none is open): the record takes
    // the segment's id and, when the segment closes, the locals base of its #org line.
    void AttachProcedureToOrg(uint16_t n);

    uint8_t CurrentProcedureKind() const;
    void SetCurrentProcedureKind(uint8_t kind);
    uint16_t CurrentProcedureId() const;
    uint16_t currentProcedure() const { return current_; }
    // The index the next item of the open procedure gets.
    uint32_t GetNextPrIndex() const { return currentList_.count() + 1; }

    uint16_t FindProcedure(uint16_t name) const;
    // FindProcedure, except that a Const or Const-BT record answers its table data label.
    uint16_t FindProcedureTable(uint16_t name) const;
    bool GetProcedureEntry(uint16_t n, ProcedureEntry& entry) const;

    // The "@const<n>" tables: element i (from 0) is the C operand of the table's item 1 + i.
    uint16_t GetConstTableValue(uint32_t n, uint32_t i) const;
    uint8_t GetConstTableElementKind(uint32_t n, uint32_t i) const;
    uint32_t ConstTableLength(uint32_t n) const;
    bool IsConstTableBT(uint32_t n) const;
    void DeleteConstTableItems(uint32_t n, uint32_t first, uint32_t count);
    // Words of the tables the procedure owns: each one word an item and `overhead` more.
    uint32_t OwnedConstTablesSize(uint16_t procedure, uint32_t overhead) const;
    void SetOwnedConstTablesFlag(uint16_t procedure, uint8_t imageIndex);

    // The debug dump; calledProcedures gives the procedures a record's call list names (the call
    // tree supplies it; none before the call tree is built).
    using CalledProcedures = std::function<std::vector<uint16_t>(const PROC_RECORD&)>;
    void DumpProcedureTable(std::ostream& out, const CalledProcedures& calledProcedures = {}) const;

    uint16_t count() const { return static_cast<uint16_t>(procedures_.size() - 1); }
    PROC_RECORD& procedure(uint16_t index) { return procedures_.at(index); }
    const PROC_RECORD& procedure(uint16_t index) const { return procedures_.at(index); }
    PR_TYPE& store() { return store_; }
    const PR_TYPE& store() const { return store_; }
    const PR_TYPE& currentList() const { return currentList_; }

private:
    void CreateProcedureRecord(uint16_t name, uint16_t localBytes, uint16_t parameterBytes, uint8_t& status,
                               bool tableFlag, uint8_t interruptSlotCode);
    void AppendExprItems(EXPR_RECORD& record, int16_t line, PR_TYPE& list, uint16_t procedure);
    void updateScratchBytes(uint16_t procedure, uint8_t recordMax);
    bool hasRecordFor(uint16_t name, uint8_t& status) const;
    // The record of "@const<n>", 0 when there is none.
    uint16_t constTable(uint32_t n) const;
    const OPERAND_RECORD* constTableElement(uint32_t n, uint32_t i) const;

    const Target& target_;
    Diagnostics& diagnostics_;
    Scanner& scanner_;
    UserNames& userNames_;
    InterruptSources& interrupts_;
    IdentifierTable& identifiers_;
    CodeLabels& labels_;
    SegmentMap& segments_;
    std::vector<PROC_RECORD> procedures_;  // index 0 unused
    PR_TYPE currentList_;
    PR_TYPE store_;
    uint16_t current_ = 0;
};

}  // namespace zul::compiler
