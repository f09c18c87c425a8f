// The start-up routine: initial values into moves, the collecting records, the free list of dynamic
// memory, the RAM clear and the assembly of "@cinit".
#include "StartupCode.h"

#include "BuiltinLibrary.h"

#include "DataMemory.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "Target.h"
#include "TargetSequences.h"
#include "Types.h"
#include "UserNames.h"

namespace zul::compiler {

namespace {

// An initialisation move carries its declaration's source line in C only until it is grouped: stored
// with it, the translator would read the line as a byte count and copy that many bytes.
void dropInitialisationLines(EXPR_RECORD& record) {
    // Items count from 1 to top inclusive. Items of other kinds keep their c operand.
    for (uint16_t i = 1; i <= record.top; ++i)
        if (record.item(i).kind == pr_kind::Move) record.item(i).c = NewNoneOperand();
}

// A never-used run of at least this many bytes becomes a free block of dynamic memory.
constexpr uint32_t kSmallestFreeBlock = 8;

// Operand of the InitBlock item that closes the global initial values; the opening item carries 0
// or 1 instead, so the two can be told apart.
constexpr int32_t kInitBlockEnd = 254;
constexpr uint8_t kGeneratedInline = 0xF4;
constexpr uint8_t kDynamicMemoryState = 1;

}  // namespace

// Leaves the three records empty but usable. InitGlobalAllocation must still run before
// BuildCinitRoutine, which expects an opening item in globalInit_.
StartupCode::StartupCode(const StartupTables& tables) : tables_(tables) {
    InitExprRecord(localInit_);
    InitExprRecord(collected_);
    InitExprRecord(globalInit_);
}

// Brings identifiers, types, data memory and the three records back to their starting state. The
// resets come first because the declaration at the end would otherwise be wiped with the old
// identifiers.
void StartupCode::InitGlobalAllocation() {
    IdentifierTable& ids = tables_.identifiers;
    ids.Reset();
    tables_.types.Reset();
    tables_.dataMemory.Reset();
    dynamicMemory_ = false;
    image_.Clear();

    // The handler holds this object's address, so the object must live as long as the built-ins
    // may call it.
    tables_.builtins.SetDynamicMemoryHandler([this] { DeclareDynamicHead(); });
    InitExprRecord(localInit_);
    InitExprRecord(collected_);
    // First in the collected record, so the pointer register is set to 0 before any other
    // collected item runs.
    PushAssign(collected_, NewRegOperand(tables_.target.constants().pointerRegister), NewConstOperand(0));
    InitExprRecord(globalInit_);
    // Opens the block of global initial values. Its line and operand are filled in by
    // BuildCinitRoutine, which finds it as item 1, so nothing may be pushed ahead of it.
    PushExprItem(globalInit_);
    globalInit_.topItem().kind = pr_kind::InitBlock;

    const uint16_t name = tables_.userNames.InternUserId("_RETURN_");
    ids.DeclareFileLevelIdentifier(name, id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::Al));
}

// Throws where RuntimeRoutineCalls would set a status: the callers here get a reference and have
// no null case to handle.
const TargetSequences& StartupCode::targetSequences() const {
    const TargetSequences* sequences = tables_.target.sequences();
    if (sequences == nullptr)
        throw Ecerror(code::InternalError,
                      std::string("start-up code without an instruction in ") + tables_.target.constants().productName);
    return *sequences;
}

// A target without an instruction set and a set that lacks this operation both end as an empty
// optional, and so in the same error.
uint8_t StartupCode::code(isa::Op op, isa::Dest dest) const {
    const isa::InstructionSet* set = tables_.target.instructionSet();
    const std::optional<uint8_t> found = set != nullptr ? set->code(op, dest) : std::nullopt;
    if (!found)
        throw Ecerror(code::InternalError,
                      std::string("start-up code without an instruction in ") + tables_.target.constants().productName);
    return *found;
}

// --- initial values ---------------------------------------------------------------------------------

void StartupCode::SizeOpenArrayFromInitializer(uint16_t id) {
    IdentifierTable& ids = tables_.identifiers;
    if (!ids.IdHasAttribute(id_attr::OpenArray, id)) return;
    ID_ENTRY& e = ids.entry(id);
    // The size comes from the initial image, so the image must be complete by now. For example, 12
    // image bytes are 96 bits, which makes 6 entries of 16 bits.
    const uint32_t bits = image_.InitialImageLength() * 8;
    // At least 1, so an element type that reports no size cannot cause a division by zero.
    const uint32_t element = std::max<uint32_t>(tables_.types.ElementBitSize(id), 1);
    e.entries = static_cast<uint16_t>(bits / element);
    e.bits = static_cast<uint16_t>(bits);
    // The bit size is split: the low 16 bits go in the entry and the next 8 in the side record.
    // 10000 bytes are 80000 bits, 0x13880, stored as 0x3880 and 1.
    ids.side(id).bitsHigh = static_cast<uint8_t>(bits >> 16);
    // With the open mark gone, a second call for the same identifier returns at once and the size
    // stays fixed.
    e.attributes &= ~AttributeBit(id_attr::OpenArray);
    e.attributes |= AttributeBit(id_attr::Array);
}

// Turns the current image into moves, one per image entry that needs one. Scope 0 adds to the
// global block that "@cinit" stores; any other scope adds to localInit_, which waits for
// FlushPendingInitCode.
void StartupCode::GenerateVariableInit(uint16_t id) {
    IdentifierTable& ids = tables_.identifiers;
    EXPR_RECORD& record = ids.GetCurrentScope() == 0 ? globalInit_ : localInit_;
    const uint32_t bits = ids.GetIdBitSize(id);
    // A variable of up to 8 bits takes one move in its own resolved type, so a type narrower than
    // a byte is not widened here.
    if (bits <= 8) {
        PushInitialByteMove(record, id, 0, tables_.types.ResolveTypeChain(id), image_.entry(1));
        return;
    }
    // Image entries count from 1 and byte offsets from 0. The size is rounded up: 20 bits give 3
    // moves, entries 1 to 3 to offsets 0 to 2.
    for (uint32_t k = 1; k <= (bits + 7) / 8; ++k)
        PushInitialByteMove(record, id, static_cast<int16_t>(k - 1), type_code::Byte, image_.entry(k));
}

void StartupCode::PushInitialByteMove(EXPR_RECORD& record, uint16_t id, int16_t offset, uint16_t type,
                                      const ImageEntry& entry) {
    // The entry that began the address has already pushed a pointer-typed move, so its following
    // entries add none.
    if (entry.id == kContinuesAddress) return;
    // One image entry stands for one byte, so a void or wider type falls back to Byte.
    if (type == type_code::Void || tables_.types.TypeByteSize(type) > 1) type = type_code::Byte;
    OPERAND_RECORD source;
    if (entry.id == 0) {
        source = NewConstOperandTyped(entry.value, type);
    } else {
        // For an address entry, value is the offset from the identifier, not a byte to store.
        source = NewVarAddressOperand(entry.id, static_cast<int16_t>(entry.value));
        type = type_code::PointerToByteType;
    }
    // The line travels in the third operand so that storeGroupedByLine can split by it;
    // dropInitialisationLines takes it out before the move is stored.
    OPERAND_RECORD line = NewConstOperand(tables_.scanner.CurrentLineIndex());
    PushOp3(record, pr_kind::Move, NewVarOperand(id, offset, type), source, line);
}

// Copies the items to the end in their order. The argument must not be collected_ itself: its top
// would grow with each copy and the loop would not reach it.
void StartupCode::AppendToGlobalExprRecord(const EXPR_RECORD& record) {
    for (uint16_t i = 1; i <= record.top; ++i) collected_.item(PushExprItem(collected_)) = record.item(i);
}

void StartupCode::AddImportedInitByte(uint16_t address, uint8_t value) {
    PushAssign(collected_, NewRegOperand(address), NewConstOperand(value));
}

// Items go to the procedure in groups: each group ends before the first move whose source line
// differs from the group's first item.
void StartupCode::FlushGlobalExprRecord(EXPR_RECORD& record, int16_t defaultLine, uint8_t& status) {
    // The third operands are kept, since in this record they are not known to be only source
    // lines.
    storeGroupedByLine(record, defaultLine, status, false);
}

void StartupCode::storeGroupedByLine(EXPR_RECORD& record, int16_t defaultLine, uint8_t& status, bool initialisations) {
    ProcedureStore& store = tables_.procedures;
    uint16_t first = 1;
    while (first <= record.top && status == code::NoErrors) {
        const int32_t groupLine = record.item(first).c.value;
        uint16_t end = static_cast<uint16_t>(first + 1);
        while (end <= record.top && !(record.item(end).kind == pr_kind::Move && record.item(end).c.value != groupLine))
            ++end;
        EXPR_RECORD group;
        InitExprRecordLarge(group, static_cast<uint16_t>(end - first));
        for (uint16_t i = first; i < end; ++i) group.item(PushExprItem(group)) = record.item(i);
        group.max = record.max;
        // Done on the copy, after the group's end has been found, because the grouping reads these
        // same operands.
        if (initialisations) dropInitialisationLines(group);
        // A line of 0 means none was recorded, so the group takes the caller's default line.
        store.StoreProcedurePr(group, static_cast<int16_t>(groupLine != 0 ? groupLine : defaultLine));
        first = end;
    }
}

void StartupCode::FlushPendingInitCode(int16_t defaultLine, uint8_t& status) {
    if (localInit_.top == 0) return;
    storeGroupedByLine(localInit_, defaultLine, status, true);
    // Emptied even when status holds an error, so moves of one procedure cannot leak into the
    // next.
    InitExprRecord(localInit_);
}

// --- dynamic memory ---------------------------------------------------------------------------------

void StartupCode::DeclareDynamicHead() {
    // May run any number of times: the head variable is declared only if it is not found yet, with
    // a width that follows the target's link size. The flag makes BuildCinitRoutine write the free
    // list.
    IdentifierTable& ids = tables_.identifiers;
    const uint16_t name = tables_.userNames.InternUserId("__DYNAMIC_HEAD");
    if (ids.FindIdentifierForward(name, true) == 0) {
        const bool byteLinks = tables_.target.constants().heapLinkBytes == 1;
        ids.DeclareFileLevelIdentifier(name, id_kind::Var, byteLinks ? type_code::Byte : type_code::Word,
                                       byteLinks ? 8 : 16, 0);
    }
    dynamicMemory_ = true;
}

// The value passes through W, so whatever W held before is lost.
void StartupCode::pushLiteralToFile(EXPR_RECORD& record, uint8_t value, uint16_t file) {
    PushPrInsn(record, code(isa::Op::MovLW), operand_kind::Const, 0, value);
    PushPrInsn(record, code(isa::Op::MovWF), operand_kind::Addr, 0, file);
}

// Every run of at least 8 bytes that no allocation ever used becomes a free block; each block's
// header holds its length less the header and the address of the next block (0 for the last).
void StartupCode::PushDynamicMemoryInit(EXPR_RECORD& record) {
    // The head variable must already be declared, as DeclareDynamicHead does, because its
    // identifier is looked up here and not created.
    IdentifierTable& ids = tables_.identifiers;
    const std::vector<uint8_t>& map = tables_.dataMemory.everUsedMap();
    const uint16_t head = ids.FindIdentifierForward(tables_.userNames.InternUserId("__DYNAMIC_HEAD"), true);
    struct Block {
        uint32_t address;
        uint32_t length;
    };
    std::vector<Block> blocks;
    for (uint32_t i = 0; i < map.size();) {
        if (map[i] != 0) {
            ++i;
            continue;
        }
        // j ends on the last unused byte of the run, inclusive. Unused bytes 32 to 39 give length
        // 8 and are kept; 32 to 38 give 7 and are passed over.
        uint32_t j = i;
        while (j + 1 < map.size() && map[j + 1] == 0) ++j;
        if (j - i + 1 >= kSmallestFreeBlock) blocks.push_back({i, j - i + 1});
        i = j + 1;
    }
    const TargetConstants& constants = tables_.target.constants();
    const uint8_t headType = constants.heapLinkBytes == 1 ? type_code::Byte : type_code::Word;
    // Without a single block the head becomes 0, the same value that ends the list.
    const uint32_t firstAddress = blocks.empty() ? 0 : blocks.front().address;
    PushAssign(record, NewVarOperand(head, 0, headType),
               NewConstOperandTyped(static_cast<int32_t>(firstAddress), headType));
    for (size_t k = 0; k < blocks.size(); ++k) {
        const uint32_t next = k + 1 < blocks.size() ? blocks[k + 1].address : 0;
        // Cannot wrap below zero as long as the smallest block is no shorter than the header. Keep
        // that in mind when changing kSmallestFreeBlock or the header sizes.
        const uint32_t size = blocks[k].length - constants.heapSizeBytes - constants.heapLinkBytes;
        // Size bytes come first, then link bytes, each low byte first. With one byte of each, a
        // 20-byte block at 0x40 followed by a block at 0xA0 gets 18 at 0x40 and 0xA0 at 0x41.
        uint16_t header = static_cast<uint16_t>(blocks[k].address);
        for (uint8_t b = 0; b < constants.heapSizeBytes; ++b)
            pushLiteralToFile(record, static_cast<uint8_t>(size >> (8 * b)), header++);
        for (uint8_t b = 0; b < constants.heapLinkBytes; ++b)
            pushLiteralToFile(record, static_cast<uint8_t>(next >> (8 * b)), header++);
    }
    PushCodeGenState(record, kDynamicMemoryState, 0);
    record.topItem().a = NewWOperand();
}

// --- the routine ------------------------------------------------------------------------------------

// Every maximal run of RAM the part has, less the two counter bytes of the clear itself.
void StartupCode::pushZeroRam(const TargetSequences& sequences, EXPR_RECORD& record) {
    const std::vector<uint8_t>& map = tables_.part.RamMap();
    const uint32_t counter = tables_.part.ScratchAddress();
    // The clear names its counter bytes where they lie: they stay reserved.
    tables_.part.NeedScratchBytes(0x3);
    // A map value of 0 marks a byte to clear. The counter bytes split a run: RAM from 0x20 to 0x7F
    // with the counter at 0x70 is cleared as 0x20 to 0x6F and 0x72 to 0x7F.
    auto clearable = [&](uint32_t a) { return map[a] == 0 && a != counter && a != counter + 1; };
    for (uint32_t i = 0; i < map.size();) {
        if (!clearable(i)) {
            ++i;
            continue;
        }
        uint32_t j = i;
        while (j + 1 < map.size() && clearable(j + 1)) ++j;
        // Both bounds are inclusive, so a run of one byte passes the same address twice.
        sequences.PushClearRamRange(tables_.builtins.tables(), record, static_cast<uint16_t>(i),
                                    static_cast<uint16_t>(j));
        i = j + 1;
    }
}

// Stores the parts in the order they will run: settings, RAM clear, save area flag, free list,
// collected items, global initial values. Whatever writes RAM has to follow the clear. Call it
// once after InitGlobalAllocation, since the collected and global records are not emptied here.
void StartupCode::BuildCinitRoutine(int16_t line) {
    uint8_t status = code::NoErrors;
    IdentifierTable& ids = tables_.identifiers;
    ProcedureStore& store = tables_.procedures;
    const uint16_t name = tables_.userNames.InternUserId("@cinit");
    // An existing function of this name is kept; only otherwise is one declared.
    if (!ids.IsFunctionId(ids.FindIdentifierForward(name, true)))
        ids.DeclareGeneratedFunction(name, kGeneratedInline, 0, type_code::Byte);
    store.BeginProcedure(name, 0, 0, status, false, 0);

    const TargetSequences& sequences = targetSequences();
    EXPR_RECORD record;
    InitExprRecord(record);
    // Dynamic memory counts here like a requested RAM clear, though only the request itself leads
    // to the clear below.
    sequences.PushStartupSettings(tables_.builtins.tables(), record,
                                  tables_.directives.ZeroRamRequested() || dynamicMemoryUsed());
    store.StoreProcedurePr(record, line);

    const bool zeroRam = tables_.directives.ZeroRamRequested();
    if (zeroRam) {
        InitExprRecord(record);
        pushZeroRam(sequences, record);
        store.StoreProcedurePr(record, line);
    }

    // The save area's flag, after the RAM clear that would wipe it; without a save area there is no
    // flag to set.
    const DataMemory& memory = tables_.dataMemory;
    if (memory.interruptAreaSize() > 0 && tables_.interrupts.AnyInterruptHandler(true, false, true)) {
        InitExprRecord(record);
        sequences.PushSaveAreaFlag(tables_.builtins.tables(), record,
                                   static_cast<uint16_t>(memory.interruptAreaAddress()));
        store.StoreProcedurePr(record, line);
    }

    // The free blocks are taken from the map as it stands now, so all data memory must be
    // allocated before this point, or a later variable could lie inside a free block.
    if (dynamicMemory_) {
        InitExprRecord(record);
        PushDynamicMemoryInit(record);
        store.StoreProcedurePr(record, line);
    }
    // Appended last, so the built-ins' settings run after every item collected earlier.
    AppendToGlobalExprRecord(tables_.builtins.StartupSettings());
    FlushGlobalExprRecord(collected_, line, status);

    globalInit_.item(1).line = line;
    // Tells the reader of the block whether RAM has been cleared: 1 after a clear, 0 without.
    globalInit_.item(1).a = NewConstOperand(zeroRam ? 1 : 0);
    PushExprItem(globalInit_);
    globalInit_.topItem().kind = pr_kind::InitBlock;
    globalInit_.topItem().a = NewConstOperand(kInitBlockEnd);
    // This record is stored whole under one line, not through storeGroupedByLine, so the lines
    // kept in its moves have to be dropped here.
    dropInitialisationLines(globalInit_);
    store.StoreProcedurePr(globalInit_, line);

    // An error from the earlier steps skips the end of the procedure, and one from EndProcedure
    // itself reaches the same report. A missing instruction or sequence throws instead and does
    // not come here.
    if (status == code::NoErrors) store.EndProcedure(0, status);
    if (status != code::NoErrors) tables_.diagnostics.ReportError(status, report::AtErrorPosition);
}

}  // namespace zul::compiler
