// The procedure store: opening, filling and closing procedures, whole routines and constant tables.
#include "ProcedureStore.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ItemCodes.h"
#include "Scanner.h"
#include "SegmentMap.h"
#include "UserNames.h"

#include <algorithm>
#include <array>

namespace zul::compiler {

namespace {

// Indexed by the proc_kind value, so the order must follow the constants in the header: kind 4
// prints "Const-BT". A new kind needs its name here at the same place.
constexpr std::array<const char*, 9> kProcKindNames = {
    "Unknown", "Inline", "Separate", "Const", "Const-BT", "Root", "Main", "Separate/asm", "Not Used",
};

// Both kinds have to count, because CallTree::PrepareConstTables can turn a Const record into
// Const-BT after it was defined.
bool isTable(const PROC_RECORD& record) { return record.kind == proc_kind::Const || record.kind == proc_kind::ConstBT; }

// A trailing item that the statement does not need: a plain item, or one that only leaves a value in
// W (conditions, call ends, machine code, returns and code-generation settings stay).
bool isDiscardedTail(const PR_ITEM& item) {
    if (item.kind == pr_kind::Nop) return true;
    // An item whose A operand is not W leaves its result somewhere that lasts, so trimming must
    // stop at it.
    if (item.a.kind != operand_kind::W) return false;
    switch (item.kind) {
    case pr_kind::BitTest:
    case pr_kind::NotBitTest:
    case pr_kind::EndFunc:
    case pr_kind::MachCode:
    case pr_kind::Return:
    case pr_kind::CodeGenState:
        return false;
    default:
        return true;
    }
}

// Works back from the last item and stops at the first one the statement needs. With items 4 and 5
// discardable and item 3 a store to a variable, only 4 and 5 are trimmed, even if item 2 would
// also qualify.
void trimTail(EXPR_RECORD& record) {
    for (uint16_t i = record.top; i >= 1; --i) {
        PR_ITEM& item = record.item(i);
        if (!isDiscardedTail(item)) return;
        if (item.label != 0) {
            // A jump may aim at this label, so the item is blanked rather than removed. The label
            // is saved first because the assignment clears it.
            const uint16_t label = item.label;
            item = PR_ITEM{};
            item.label = label;
        } else {
            RemoveItem(record, i);
        }
    }
}

}  // namespace

const char* ProcKindName(uint8_t kind) { return kind < kProcKindNames.size() ? kProcKindNames[kind] : "?"; }

// Examples on both sides of the range limits: 64 gives 64, 65 gives 4, 128 gives 256, 129 gives 2
// and 255 gives 254.
uint16_t ParameterBytesOfCode(uint8_t code) {
    if (code <= 64) return code;
    if (code <= 128) return static_cast<uint16_t>((code - 64) * 4);
    return static_cast<uint16_t>((code - 128) * 2);
}

ProcedureStore::ProcedureStore(const Target& target, Diagnostics& diagnostics, Scanner& scanner, UserNames& userNames,
                               InterruptSources& interrupts, IdentifierTable& identifiers, CodeLabels& labels,
                               SegmentMap& segments)
    : target_(target),
      diagnostics_(diagnostics),
      scanner_(scanner),
      userNames_(userNames),
      interrupts_(interrupts),
      identifiers_(identifiers),
      labels_(labels),
      segments_(segments) {
    ResetPrState();
}

void ProcedureStore::ResetPrState() {
    // One blank record fills index 0, so that real procedures start at 1 and count() is the size
    // less one.
    procedures_.assign(1, PROC_RECORD{});
    currentList_ = PR_TYPE{};
    store_ = PR_TYPE{};
    current_ = 0;
    // Handlers are recorded as indexes into procedures_, so they must go together with the records
    // they point at.
    interrupts_.ClearInterruptHandlers();
}

// Reports a duplicate through both the result and status. An error already in status is kept, so
// the first one found is the one reported.
bool ProcedureStore::hasRecordFor(uint16_t name, uint8_t& status) const {
    if (FindProcedure(name) == 0) return false;
    if (status == code::NoErrors) status = code::DuplicateFunction;
    return true;
}

void ProcedureStore::BeginProcedure(uint16_t name, uint16_t localBytes, uint16_t parameterBytes, uint8_t& status,
                                    bool tableFlag, uint8_t interruptSlotCode) {
    // The result is not needed here: a duplicate shows in status, which the check below reads. An
    // open body replaces that status with its own error.
    hasRecordFor(name, status);
    if (current_ != 0) {
        // The open body keeps its items: only a new body starts an empty list.
        status = code::ImproperFunctionUse;
        return;
    }
    if (status != code::NoErrors) return;
    currentList_ = PR_TYPE{};
    // The body opens even if this call leaves an error in status, for instance a second handler
    // for one interrupt, since the record exists by then.
    CreateProcedureRecord(name, localBytes, parameterBytes, status, tableFlag, interruptSlotCode);
    current_ = count();
}

void ProcedureStore::CreateProcedureRecord(uint16_t name, uint16_t localBytes, uint16_t parameterBytes, uint8_t& status,
                                           bool tableFlag, uint8_t interruptSlotCode) {
    // Indexes are 16 bits wide and 0 means none. One more record after 65535 would make count()
    // wrap to 0.
    if (count() == 0xFFFF) throw Ecerror(code::CompilerLimitReached, "too many procedures");
    IdentifierTable& ids = identifiers_;
    PROC_RECORD record;
    record.identifier = name;
    bool isBit = false;
    record.entryLabel = ids.GetIdAddress(ids.FindFunctionOrError(name, status), isBit);
    // A table has two labels: the entry label, like any procedure, and this one for its data
    // words, which FindProcedureTable returns.
    if (tableFlag) record.tableDataLabel = labels_.NewLabel();

    // The order of the tests decides when several apply: Inline wins over the table flag, and the
    // Al attribute wins over Separate. Unknown leaves the choice to
    // CallTree::AssignProcedureClasses.
    const uint32_t attributes = ids.GetIdAttributesByName(name);
    if (attributes & AttributeBit(id_attr::Inline))
        record.kind = proc_kind::Inline;
    else if (tableFlag)
        record.kind = proc_kind::Const;
    else if (attributes & AttributeBit(id_attr::Al))
        record.kind = proc_kind::SeparateAsm;
    else if (attributes & AttributeBit(id_attr::Separate))
        record.kind = proc_kind::Separate;
    else
        record.kind = proc_kind::Unknown;

    // Growing the vector can move the records, so a PROC_RECORD reference taken before this line
    // must not be used after it.
    procedures_.push_back(record);
    const uint16_t index = count();
    // Code 255 becomes slot 0, 254 becomes slot -1, and a code such as 7 stays slot 7. Root
    // replaces whatever kind the attributes gave.
    if (interruptSlotCode > 0) {
        const int slot = interruptSlotCode == kGlobalInterruptCode    ? 0
                         : interruptSlotCode == kDefaultInterruptCode ? -1
                                                                      : interruptSlotCode;
        procedures_[index].kind = proc_kind::Root;
        InterruptSources& interrupts = interrupts_;
        // The first handler keeps the slot. The later procedure still gets its record, with the
        // error in status.
        if (interrupts.GetInterruptHandler(slot) != 0) {
            if (status == code::NoErrors) status = code::DuplicateInterruptFunction;
        } else {
            interrupts.SetInterruptHandler(slot, index);
        }
    }
    PROC_RECORD& stored = procedures_[index];
    // Copied after the Root override. The link step changes kind but reads firstKind to tell which
    // procedures started undecided.
    stored.firstKind = stored.kind;
    stored.localBytes = localBytes;
    stored.parameterBytes = parameterBytes;
}

// Scratch bytes are a maximum, not a sum, because statements share the same positions: records
// needing 3, 5 and 2 bytes leave 5. Procedure 0, meaning no open body, is ignored.
void ProcedureStore::updateScratchBytes(uint16_t procedure, uint8_t recordMax) {
    if (procedure == 0 || procedure > count()) return;
    PROC_RECORD& record = procedures_[procedure];
    record.scratchBytes = std::max<uint16_t>(record.scratchBytes, recordMax);
    record.totalBytes = static_cast<uint16_t>(record.localBytes + record.parameterBytes + record.scratchBytes);
}

void ProcedureStore::AppendExprItems(EXPR_RECORD& record, int16_t line, PR_TYPE& list, uint16_t procedure) {
    // Temporaries not laid out within the dialect's limit (FitScratchPositions) are too many.
    if (record.max > kScratchPositions) throw Ecerror(code::ExpressionTooComplex);
    // Must come before the loop, as it can shorten the record. The caller's record is changed too,
    // and DefineProcedure relies on its reduced top.
    trimTail(record);
    for (uint16_t i = 1; i <= record.top; ++i) {
        list.items.push_back(record.item(i));
        list.items.back().line = line;
    }
    updateScratchBytes(procedure, record.max);
}

void ProcedureStore::StoreProcedurePr(EXPR_RECORD& record, int16_t line) {
    AppendExprItems(record, line, currentList_, current_);
}

// Unlike StoreProcedurePr, this trims nothing and reports too many temporaries through status
// instead of throwing. Items from position onward move up, so indexes noted earlier for them no
// longer fit.
void ProcedureStore::InsertExprIntoCurrentPr(const EXPR_RECORD& record, uint32_t position, uint8_t& status,
                                             int16_t line) {
    if (current_ == 0) return;
    // With 4 items in the list, positions 1 to 5 are valid, and 5 appends.
    if (position < 1 || position > currentList_.count() + 1) {
        status = code::CompilerLimitReached;
        return;
    }
    if (record.max > kScratchPositions) {
        status = code::ExpressionTooComplex;
        return;
    }
    // Record items also start at 1, so this copies 1 to top. The copy lets the line be set without
    // touching the const record.
    std::vector<PR_ITEM> inserted(record.items.begin() + 1, record.items.begin() + record.top + 1);
    for (PR_ITEM& item : inserted) item.line = line;
    currentList_.items.insert(currentList_.items.begin() + position, inserted.begin(), inserted.end());
    updateScratchBytes(current_, record.max);
}

// Changes only the label an item carries, and only in the open procedure. Operands and items
// already moved to the global store stay as they are.
void ProcedureStore::RenameItemLabel(uint16_t oldLabel, uint16_t newLabel) {
    for (uint32_t i = 1; i <= currentList_.count(); ++i)
        if (currentList_.at(i).label == oldLabel) currentList_.at(i).label = newLabel;
}

void ProcedureStore::EndProcedure(uint16_t localBytes, uint8_t& status) {
    if (current_ == 0) {
        diagnostics_.SetErrorContext("CLF");
        status = code::InternalError;
        return;
    }
    PROC_RECORD& record = procedures_[current_];
    // The size given at opening is replaced by the final one, so the total has to be worked out
    // again.
    record.localBytes = localBytes;
    record.totalBytes = static_cast<uint16_t>(record.localBytes + record.parameterBytes + record.scratchBytes);
    // Must be read before the items are appended. With 10 items in the store and 4 in the list,
    // the procedure gets items 11 to 14.
    record.firstItem = store_.count() + 1;
    record.itemCount = currentList_.count();
    store_.items.insert(store_.items.end(), currentList_.items.begin() + 1, currentList_.items.end());
    currentList_ = PR_TYPE{};
    current_ = 0;
}

// Can run while another body is open: its items go straight to the global store, while the open
// body's wait in currentList_ until EndProcedure. That keeps each procedure's items contiguous.
void ProcedureStore::DefineProcedure(uint16_t name, uint16_t localBytes, uint8_t parameterCode, int16_t line,
                                     EXPR_RECORD& record, uint8_t& status, uint8_t tableKind,
                                     uint8_t interruptSlotCode) {
    if (hasRecordFor(name, status) || status != code::NoErrors) return;
    CreateProcedureRecord(name, localBytes, ParameterBytesOfCode(parameterCode), status,
                          tableKind != table_kind::Procedure, interruptSlotCode);
    const uint16_t index = count();
    // The owner is the procedure whose body is open, or 0 if there is none. The owned-table
    // methods below match tables by this index.
    if (tableKind == table_kind::OwnedTable) {
        if (current_ != 0) procedures_[current_].ownsTables = 1;
        procedures_[index].owner = current_;
        procedures_[index].ownedTable = 1;
    }
    // A record made while an #org ... DEFAULT block is open belongs to that block's segment.
    if (segments_.OrgDefaultOpen()) AttachProcedureToOrg(index);
    if (line == 0) line = static_cast<int16_t>(scanner_.CurrentLineIndex());
    const uint32_t first = store_.count() + 1;
    AppendExprItems(record, line, store_, index);
    PROC_RECORD& stored = procedures_[index];
    stored.firstItem = first;
    // Read after AppendExprItems has trimmed the record, so it equals the number of items stored.
    stored.itemCount = record.top;
    if (tableKind != table_kind::Procedure) {
        const uint8_t retlw = ItemCodesOf(target_).retlw;
        // Looks at the last item but one: with first 11 and 4 items, that is item 13 of 11 to 14.
        // The count test keeps the index from falling before the table's own items.
        const bool endsInRetlw = stored.itemCount >= 2 && store_.at(first + stored.itemCount - 2).b.value == retlw;
        if (!endsInRetlw) stored.returnLabel = 1;
    }
}

void ProcedureStore::AttachProcedureToOrg(uint16_t n) {
    const OrgBinding binding = segments_.BindCurrentSegment(n);
    if (!binding.bound) return;
    PROC_RECORD& record = procedure(n);
    record.orgSegment = binding.segmentId;
    // Otherwise the base stays 0, which CallTree::WalkCallTree takes as having no fixed start for
    // the locals.
    if (binding.closed) record.orgLocalsBase = binding.localsBase;
}

// Zero is also proc_kind::Unknown, so the result alone cannot tell an undecided procedure from no
// open body.
uint8_t ProcedureStore::CurrentProcedureKind() const { return current_ == 0 ? 0 : procedures_[current_].kind; }

void ProcedureStore::SetCurrentProcedureKind(uint8_t kind) {
    if (current_ != 0) procedures_[current_].kind = kind;
}

uint16_t ProcedureStore::CurrentProcedureId() const { return current_ == 0 ? 0 : procedures_[current_].identifier; }

uint16_t ProcedureStore::FindProcedure(uint16_t name) const {
    for (uint16_t i = 1; i <= count(); ++i)
        if (procedures_[i].identifier == name) return i;
    return 0;
}

// The result has two meanings: a code label for a table, a procedure index for anything else, and
// 0 when the name has no record.
uint16_t ProcedureStore::FindProcedureTable(uint16_t name) const {
    const uint16_t index = FindProcedure(name);
    return index != 0 && isTable(procedures_[index]) ? procedures_[index].tableDataLabel : index;
}

bool ProcedureStore::GetProcedureEntry(uint16_t n, ProcedureEntry& entry) const {
    if (n == 0 || n > count()) return false;
    const PROC_RECORD& record = procedures_[n];
    entry.identifier = record.identifier;
    // Slots 1 to 32 of the record become 0 to 31 of the entry.
    std::copy(record.scratchSlots.begin() + 1, record.scratchSlots.end(), entry.scratchSlots.begin());
    entry.callers = record.callsFromMain + record.callsFromInterrupts;
    const bool neverCalled = static_cast<uint16_t>(record.callsFromMain + record.callsFromInterrupts) == 0;
    // A Separate procedure that nothing calls reports no scratch bytes. Other kinds keep their
    // figure, as a Root is entered without a call.
    entry.scratchBytes = record.kind == proc_kind::Separate && neverCalled ? 0 : record.scratchBytes;
    return true;
}

// --- constant tables ---

uint16_t ProcedureStore::constTable(uint32_t n) const {
    const uint16_t name = userNames_.FindUserId(false, "@const" + std::to_string(n));
    return name == 0 ? 0 : FindProcedure(name);
}

const OPERAND_RECORD* ProcedureStore::constTableElement(uint32_t n, uint32_t i) const {
    const uint16_t table = constTable(n);
    if (table == 0) return nullptr;
    const PROC_RECORD& record = procedures_[table];
    // Item 0 of a table is not an element, so 5 items hold elements 0 to 3. Zero items are tested
    // first because the unsigned subtraction would wrap.
    if (record.itemCount == 0 || i >= record.itemCount - 1) return nullptr;
    return &store_.at(record.firstItem + 1 + i).c;
}

uint16_t ProcedureStore::GetConstTableValue(uint32_t n, uint32_t i) const {
    const OPERAND_RECORD* element = constTableElement(n, i);
    // Zero stands both for a missing element and for an element of value 0; ConstTableLength tells
    // them apart.
    return element == nullptr ? 0 : static_cast<uint16_t>(element->value);
}

uint8_t ProcedureStore::GetConstTableElementKind(uint32_t n, uint32_t i) const {
    const OPERAND_RECORD* element = constTableElement(n, i);
    return element == nullptr ? 0 : element->kind;
}

uint32_t ProcedureStore::ConstTableLength(uint32_t n) const {
    const uint16_t table = constTable(n);
    return table == 0 || procedures_[table].itemCount == 0 ? 0 : procedures_[table].itemCount - 1;
}

bool ProcedureStore::IsConstTableBT(uint32_t n) const {
    const uint16_t table = constTable(n);
    return table != 0 && procedures_[table].kind == proc_kind::ConstBT;
}

// Here first counts items, not elements: 1 is element 0, and 0 is refused so that the leading item
// stays.
void ProcedureStore::DeleteConstTableItems(uint32_t n, uint32_t first, uint32_t count) {
    const uint16_t table = constTable(n);
    if (table == 0 || first == 0) return;
    PROC_RECORD& record = procedures_[table];
    if (first >= record.itemCount) return;
    count = std::min(count, record.itemCount - first);
    const auto begin = store_.items.begin() + record.firstItem;
    // With 6 items, first 2 and count 2, items 4 and 5 move down to 2 and 3 and the count becomes
    // 4. The store itself is not shortened, so the firstItem of other procedures stays right.
    std::move(begin + first + count, begin + record.itemCount, begin + first);
    record.itemCount -= count;
}

// Two owned tables of 5 and 9 items with an overhead of 2 give 7 + 11 = 18 words.
uint32_t ProcedureStore::OwnedConstTablesSize(uint16_t procedure, uint32_t overhead) const {
    uint32_t words = 0;
    for (uint16_t i = 1; i <= count(); ++i)
        if (isTable(procedures_[i]) && procedures_[i].owner == procedure) words += procedures_[i].itemCount + overhead;
    return words;
}

void ProcedureStore::SetOwnedConstTablesFlag(uint16_t procedure, uint8_t imageIndex) {
    for (uint16_t i = 1; i <= count(); ++i)
        if (isTable(procedures_[i]) && procedures_[i].owner == procedure) procedures_[i].imageIndex = imageIndex;
}

// --- the debug dump ---

void ProcedureStore::DumpProcedureTable(std::ostream& out, const CalledProcedures& calledProcedures) const {
    const UserNames& names = userNames_;
    for (uint16_t i = 1; i <= count(); ++i) {
        const PROC_RECORD& r = procedures_[i];
        out << names.GetUserIdName(r.identifier) << " (" << i << ")  L=" << r.entryLabel << "  PR=" << r.firstItem
            << "  PRn=" << r.itemCount << "  Class=" << ProcKindName(r.kind);
        if (r.kind == proc_kind::Root) out << "\n";
        out << "    Local=" << r.localBytes << "  Total=" << r.totalBytes << "   Params=" << r.parameterBytes
            << "   Dyn=" << r.scratchBytes << "  Mem@=" << r.localsStart << " Dyn@=" << r.scratchSlots[1] << "\n";
        out << "   " << r.callsFromMain << "+" << r.callsFromInterrupts << " Callers,  Calls=>  ";
        // The default argument is an empty function, and calling that would throw.
        if (calledProcedures)
            for (uint16_t called : calledProcedures(r))
                out << (called == 0 || called > count() ? "??" : names.GetUserIdName(procedures_[called].identifier))
                    << " ";
        out << "\n";
        if (r.ownsTables) out << "Needs CONST table\n";
        if (r.ownedTable) out << "Only used for function " << r.owner << "\n";
        if (r.orgSegment) out << "ORG at segment: " << r.orgSegment << "\n";
        out << "\n";
    }
}

}  // namespace zul::compiler
