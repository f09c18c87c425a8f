// Data-memory allocation: first-fit placement of bits and bytes on the working map, the file-level
// and per-procedure passes, fixed addresses and aliases, and the #TYPEMOD memory types.
#include "DataMemory.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>

namespace zul::compiler {

namespace {

constexpr uint8_t kFree = 0;
constexpr uint8_t kUsedByte = 255;
// An allocation that starts exactly here never raises the high mark (the 14-bit core's Bank1
// variables, which must not move the start of the locals).
constexpr uint16_t kNoMarkStart = 0x80;

// The large parts of a core that keeps bank ends keep the last byte of each of the first four banks
// for the compiler.
constexpr uint16_t kLargeCore14Reserved[] = {0x7F, 0xFF, 0x17F, 0x1FF};

bool has(const ID_ENTRY& e, int bit) { return (e.attributes & AttributeBit(bit)) != 0; }

unsigned countFree(const std::vector<uint8_t>& map) {
    return static_cast<unsigned>(std::count(map.begin(), map.end(), kFree));
}

}  // namespace

DataMemory::DataMemory(const Target& target, Diagnostics& diagnostics, IdentifierTable& identifiers, SelectedPart& part,
                       const Types& types, const UserNames& userNames)
    : target_(target),
      diagnostics_(diagnostics),
      identifiers_(identifiers),
      part_(part),
      types_(types),
      userNames_(userNames) {
    Reset();
}

void DataMemory::Reset() {
    const size_t size = UsedRamExtent();
    working_.assign(size, kUsedByte);
    committed_ = working_;
    saved_ = working_;
    everUsed_.assign(size, kFree);
    top_ = 0;
    highMark_ = 0;
    committedMark_ = 0;
    savedMark_ = 0;
    interruptAddress_ = 0;
    interruptSize_ = 0;
    banked_.clear();
    pointerReachEnd_ = 0;
    pointerReached_.clear();
    scratchAddressTaken_ = false;
    pointerReachKnown_ = false;
}

uint16_t DataMemory::UsedRamExtent() const { return target_.constants().dataAddressLimit; }

uint16_t DataMemory::bank1Start() const { return target_.constants().bank1Start; }

// --- first fit -------------------------------------------------------------------------------------

// Bytes beyond the pointers' reach never raise it either: the locals start where the pointers still
// reach, and their first-fit search comes to those banks after the free bytes below.
void DataMemory::raiseHighMark(uint16_t address, uint16_t start) {
    if (start != kNoMarkStart && address > highMark_ && !isBanked(address)) highMark_ = address;
}

uint32_t DataMemory::AllocateBit(uint16_t start, uint16_t end, uint8_t& status) {
    const uint32_t last = std::min<uint32_t>(end, static_cast<uint32_t>(working_.size()) - 1);
    uint32_t address = start;
    while (address <= last && working_[address] == kUsedByte) ++address;
    if (address > last) {
        status = code::NotEnoughRam;
        return 0;
    }
    uint8_t& byte = working_[address];
    int bit = 0;
    while ((byte >> bit & 1) != 0) ++bit;
    byte = static_cast<uint8_t>(byte | 1u << bit);
    if (address > highMark_ && !isBanked(address)) highMark_ = static_cast<uint16_t>(address);
    return address * 8 + static_cast<uint32_t>(bit);
}

// Candidates from start upward; each candidate that has some free bytes but not enough counts as one
// skip. After a run of n free bytes that was too short, the n candidates inside it fail as well and
// count n skips, so the search goes on past the run at once.
uint16_t DataMemory::AllocateBytes(uint16_t start, uint16_t end, uint16_t count, uint8_t& status, uint16_t& skips) {
    if (count == 0) return 0;
    const uint32_t last = std::min<uint32_t>(end, static_cast<uint32_t>(working_.size()) - 1);
    uint32_t localSkips = 0;
    uint32_t found = UINT32_MAX;
    for (uint32_t i = start; i <= last && found == UINT32_MAX; ++i) {
        uint32_t run = 0;
        while (run < count && i + run <= last && working_[i + run] == kFree) ++run;
        if (run == count) {
            found = i;
        } else {
            localSkips += run;
            i += run;
        }
    }
    skips = static_cast<uint16_t>(std::max<uint32_t>(skips, std::min<uint32_t>(localSkips, 0xFFFF)));
    if (found == UINT32_MAX) {
        status = code::NotEnoughRam;
        return 0;
    }
    std::fill_n(working_.begin() + found, count, kUsedByte);
    raiseHighMark(static_cast<uint16_t>(found + count - 1u), start);
    return static_cast<uint16_t>(found);
}

void DataMemory::CommitRamMap() {
    committed_ = working_;
    committedMark_ = highMark_;
    UnionUsedMap();
}

void DataMemory::UnionUsedMap() {
    for (size_t a = 0; a < everUsed_.size() && a < working_.size(); ++a)
        everUsed_[a] = static_cast<uint8_t>(everUsed_[a] | working_[a]);
}

// One variable at the first place from start: a bit when it is one bit wide, else whole bytes.
// A variable without room is marked so; the status keeps the failure, but the variables after it
// are placed on their own merits.
void DataMemory::placeVariable(uint16_t id, uint16_t start, uint8_t& status, uint16_t& skips, bool report) {
    IdentifierTable& ids = identifiers_;
    const uint32_t bits = ids.GetIdBitSize(id);
    const uint16_t end = lastAddressFor(mustStayInPointerReach(id));
    uint8_t placed = code::NoErrors;
    uint32_t location;
    if (bits == 1)
        location = AllocateBit(start, end, placed);
    else
        location =
            AllocateBytes(start, end, static_cast<uint16_t>(std::min<uint32_t>((bits + 7) / 8, 0xFFFF)), placed, skips);
    ID_ENTRY& e = ids.entry(id);
    if (placed != code::NoErrors) {
        e.attributes |= AttributeBit(id_attr::NoRoom);
        e.location = 0;
        if (status == code::NoErrors) {
            status = placed;
            if (!report) return;
            // The error names the first variable that found no room, as the symbol map names it.
            const UserNames& names = userNames_;
            const std::string name = e.name != kNoName ? ids.ScopePrefixOfId(e.scope) + names.GetUserIdName(e.name)
                                     : e.kind == id_kind::Para
                                         ? "a parameter of " + names.GetUserIdName(ids.ParameterOwnerName(id))
                                         : std::string("?");
            const uint32_t bytes = (bits + 7) / 8;
            diagnostics_.SetErrorContext(
                name + " (" +
                (bits == 1 ? std::string("1 bit") : std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes")) + ")");
        }
        return;
    }
    e.location = static_cast<uint16_t>(location);
}

// The variables in id order, each at the first place from its start. Where banks lie beyond the
// pointers' reach and that order leaves some variable without room, the variables start over: first
// those the pointers must reach, where they reach, then the rest wherever there is room.
void DataMemory::placeAll(const std::vector<Placement>& list, uint8_t& status, uint16_t& skips) {
    if (banked_.empty() || !pointerReachKnown_) {
        for (const Placement& p : list) placeVariable(p.id, p.start, status, skips);
        return;
    }
    const std::vector<uint8_t> before = working_;
    const uint16_t markBefore = highMark_, skipsBefore = skips;
    uint8_t trial = code::NoErrors;
    for (const Placement& p : list) placeVariable(p.id, p.start, trial, skips, false);
    if (trial == code::NoErrors) return;
    working_ = before;
    highMark_ = markBefore;
    skips = skipsBefore;
    IdentifierTable& ids = identifiers_;
    for (const Placement& p : list) ids.entry(p.id).attributes &= ~AttributeBit(id_attr::NoRoom);
    for (const bool reached : {true, false})
        for (const Placement& p : list)
            if (mustStayInPointerReach(p.id) == reached) placeVariable(p.id, p.start, status, skips);
}

// --- the file-level pass ---------------------------------------------------------------------------

// File-level and static variables, and Bank1 ones wherever declared. Variables placed by the
// directives, aliases, constants and variables of a #TYPEMOD memory type with access functions (whose
// LOCATION is an address in that memory) are not placed here.
bool DataMemory::allocatedByGlobals(uint16_t id) const {
    const ID_ENTRY& e = identifiers_.entry(id);
    if (e.kind != id_kind::Var || has(e, id_attr::All) || has(e, id_attr::Al) || has(e, id_attr::Const) ||
        has(e, id_attr::TypeM))
        return false;
    return e.scope == 0 || has(e, id_attr::Static) || has(e, id_attr::Bank1);
}

uint16_t DataMemory::AllocateGlobalVariables(uint16_t interruptSize, uint8_t& status) {
    SelectedPart& part = part_;
    interruptAddress_ = 0;
    interruptSize_ = 0;
    working_ = part.RamMap();
    working_.resize(UsedRamExtent(), kUsedByte);
    // The banks beyond the pointers' reach hold what the code only reaches directly: they come
    // after the banks the pointers reach in every first-fit search, so a program that fits below
    // them is placed as if they were not there.
    banked_.clear();
    const std::vector<uint8_t>& banked = part.BankedRamMap();
    for (uint32_t a = 0; a < working_.size() && a < banked.size(); ++a) {
        if (working_[a] != kUsedByte || banked[a] != kFree || !part.BeyondBytePointerReach(a)) continue;
        if (banked_.empty()) {
            banked_.assign(working_.size(), false);
            pointerReachEnd_ = static_cast<uint16_t>(a - 1);
            while (pointerReachEnd_ > 0 && part.BeyondBytePointerReach(pointerReachEnd_)) --pointerReachEnd_;
        }
        banked_[a] = true;
        working_[a] = kFree;
    }

    top_ = static_cast<uint16_t>(working_.size() - 1);
    while (top_ > 0 && working_[top_] == kUsedByte) --top_;
    for (uint32_t k = 0; k < part.ScratchSize() && part.ScratchAddress() + k < working_.size(); ++k)
        if (part.ScratchByteReserved(k)) working_[part.ScratchAddress() + k] = kUsedByte;
    // The interrupt entry of a part of three or more pages, with special registers in 0x100..0x1FF
    // or with RAM that every bank shares keeps W in 0x7F (0xFF, 0x17F and 0x1FF in the other
    // banks): no variable and no save area may lie there.
    const bool wKeptAtBankEnds =
        interruptSize > 0 && (part.record().get(device_field::has_high_sfr) != 0 || part.HasSharedBankRam() != 0);
    if (part.KeepsBankEnds() || (target_.constants().largePartsKeepBankEnds && wKeptAtBankEnds))
        for (uint16_t a : kLargeCore14Reserved)
            if (a < working_.size()) working_[a] = kUsedByte;
    PlaceImportedRam(true);

    highMark_ = top_;
    for (size_t a = 0; a + 2 < working_.size(); ++a) {
        if (working_[a] == kFree && working_[a + 1] == kFree && working_[a + 2] == kFree) {
            highMark_ = static_cast<uint16_t>(a);
            break;
        }
    }

    uint16_t result = kNoInterruptArea;
    if (interruptSize > 0) {
        uint16_t skips = 0;
        uint8_t placed = code::NoErrors;
        result = AllocateBytes(0, lastAddressFor(true), interruptSize, placed, skips);
        if (placed == code::NoErrors) {
            interruptAddress_ = result;
            interruptSize_ = interruptSize;
        } else if (status == code::NoErrors) {
            status = placed;
        }
    }
    saved_ = working_;
    savedMark_ = highMark_;

    IdentifierTable& ids = identifiers_;
    std::vector<Placement> globals;
    for (uint16_t id = kFirstId; id <= ids.count(); ++id)
        if (allocatedByGlobals(id))
            globals.push_back({id, ids.IdHasAttribute(id_attr::Bank1, id) ? bank1Start() : uint16_t{0}});
    uint16_t skips = 0;
    placeAll(globals, status, skips);

    CommitRamMap();
    return result;
}

// --- the per-procedure pass ------------------------------------------------------------------------

// The function's own locals and parameters that get memory here (not static, Bank1, placed, aliased,
// constant or of an accessed memory type; no reference parameter without memory).
bool DataMemory::allocatedWithLocals(uint16_t id, uint16_t function) const {
    const IdentifierTable& ids = identifiers_;
    const ID_ENTRY& e = ids.entry(id);
    if (e.kind != id_kind::Var && e.kind != id_kind::Para) return false;
    const uint16_t owner = ids.entry(function).entries;
    const bool ownScope = (e.scope & ~(kInnerBlockScope | kClosedBlockScope)) == owner;
    if (!ownScope && !(e.parent == function && e.scope == 0)) return false;
    for (int bit : {id_attr::Static, id_attr::Bank1, id_attr::All, id_attr::Al, id_attr::Const, id_attr::TypeM})
        if (has(e, bit)) return false;
    return !(e.kind == id_kind::Para && has(e, id_attr::Refi));
}

bool DataMemory::PrivateLocal(uint16_t id, uint16_t function) const {
    const IdentifierTable& ids = identifiers_;
    if (!pointerReachKnown_ || !ids.IsDeclaredId(id) || !ids.IsDeclaredId(function)) return false;
    if (id >= pointerReached_.size() || pointerReached_[id]) return false;
    return allocatedWithLocals(id, function) && !has(ids.entry(id), id_attr::Vol);
}

void DataMemory::AllocateFunctionLocals(uint16_t function, uint16_t skipCount, uint8_t& status, uint16_t& skips,
                                        std::vector<uint16_t>& scratch, uint8_t n) {
    skips = 0;
    uint16_t start;
    if (skipCount == kLocalsFromSavedMap) {
        working_ = saved_;
        start = static_cast<uint16_t>(savedMark_ + 1);
    } else {
        working_ = committed_;
        start = static_cast<uint16_t>(committedMark_ + 1);
        // The bytes of the procedures active while this one runs.
        uint16_t last = start;
        bool taken = false;
        for (uint16_t k = 0; k < skipCount; ++k) {
            uint16_t unreported = 0;
            uint8_t placed = code::NoErrors;
            const uint16_t address = AllocateBytes(start, top_, 1, placed, unreported);
            if (placed != code::NoErrors) {
                if (status == code::NoErrors) status = placed;
                break;
            }
            last = address;
            taken = true;
        }
        if (taken) start = static_cast<uint16_t>(last + 1);
    }

    IdentifierTable& ids = identifiers_;
    const bool clean = status == code::NoErrors;
    std::vector<Placement> locals;
    for (uint16_t id = kFirstId; id <= ids.count(); ++id) {
        if (!allocatedWithLocals(id, function)) continue;
        if (clean) {
            locals.push_back({id, start});
        } else {
            // No frame for this procedure: its locals have no memory, and the map says so.
            ID_ENTRY& e = ids.entry(id);
            e.attributes |= AttributeBit(id_attr::NoRoom);
            e.location = 0;
        }
    }

    placeAll(locals, status, skips);

    scratch.assign(n, 0);
    const bool placedBefore = status == code::NoErrors;
    // Temporaries go beyond the pointers' reach only where their addresses are never taken, and
    // then as one block, since a wide temporary takes the bytes after its first.
    const uint16_t scratchEnd = lastAddressFor(scratchAddressTaken_ || !pointerReachKnown_);
    if (n > 0 && part_.LargeScratchUsed()) {
        const uint16_t address = AllocateBytes(start, scratchEnd, n, status, skips);
        for (uint8_t k = 0; k < n; ++k) scratch[k] = static_cast<uint16_t>(address + k);
    } else {
        uint8_t placed = code::NoErrors;
        std::vector<uint16_t> taken;
        for (uint8_t k = 0; k < n; ++k) {
            uint16_t unreported = 0;
            scratch[k] = AllocateBytes(start, lastAddressFor(true), 1, placed, unreported);
            if (placed == code::NoErrors) taken.push_back(scratch[k]);
        }
        if (placed != code::NoErrors && scratchEnd != lastAddressFor(true)) {
            for (uint16_t address : taken) working_[address] = kFree;
            placed = code::NoErrors;
            const uint16_t address = AllocateBytes(start, scratchEnd, n, placed, skips);
            for (uint8_t k = 0; k < n; ++k)
                scratch[k] = placed == code::NoErrors ? static_cast<uint16_t>(address + k) : 0;
        }
        if (placed != code::NoErrors) status = placed;
    }
    if (placedBefore && status != code::NoErrors)
        diagnostics_.SetErrorContext(std::to_string(n) + " bytes of temporaries of " +
                                     userNames_.GetUserIdName(ids.entry(function).name));
    UnionUsedMap();
}

// --- banks beyond the pointers' reach -------------------------------------------------------------

void DataMemory::SetPointerReached(std::vector<bool> reached, bool scratchAddressTaken) {
    pointerReached_ = std::move(reached);
    scratchAddressTaken_ = scratchAddressTaken;
    pointerReachKnown_ = true;
}

// What a pointer or an index may reach: arrays, structures and unions (copied and indexed through
// the pointer register), anything wider than four bytes, and every variable whose address is taken.
bool DataMemory::mustStayInPointerReach(uint16_t id) const {
    if (banked_.empty() || !pointerReachKnown_) return true;
    const IdentifierTable& ids = identifiers_;
    const ID_ENTRY& e = ids.entry(id);
    const Types& types = types_;
    return has(e, id_attr::Array) || has(e, id_attr::Bank1) || has(e, id_attr::Refs) || ids.GetIdBitSize(id) > 32 ||
           types.IsArrayType(e.type) || types.IsStructOrUnionType(e.type) ||
           (id < pointerReached_.size() && pointerReached_[id]);
}

uint16_t DataMemory::lastAddressFor(bool reachedThroughPointer) const {
    return reachedThroughPointer && !banked_.empty() ? std::min(top_, pointerReachEnd_) : top_;
}

void DataMemory::hideFreeBanked(std::vector<uint8_t>& map) const {
    for (size_t a = 0; a < banked_.size() && a < map.size(); ++a)
        if (banked_[a] && map[a] == kFree) map[a] = kUsedByte;
}

std::vector<uint8_t> DataMemory::everUsedMap() const {
    std::vector<uint8_t> map = everUsed_;
    hideFreeBanked(map);
    return map;
}

// --- fixed addresses and aliases -------------------------------------------------------------------

uint16_t DataMemory::DeclareLocatedVariable(bool bit, uint16_t name, uint16_t target, uint8_t& status, uint32_t value) {
    IdentifierTable& ids = identifiers_;
    Diagnostics& diagnostics = diagnostics_;
    uint16_t targetId = 0;
    if (target != 0) {
        targetId = ids.FindIdentifier(target, true, 0, true);
        if (targetId == 0) {
            diagnostics.SetErrorName("?");
            diagnostics.SetError(status, code::UndefinedIdentifier);
            return 0;
        }
        const uint8_t kind = ids.entry(targetId).kind;
        if (kind != id_kind::Var && kind != id_kind::Para) {
            // A function, constant or type has no data address to alias.
            diagnostics.SetError(status, code::ExpectingVariable);
            return 0;
        }
        if (ids.GetIdBitSize(targetId) == 1) {
            diagnostics.SetError(status, code::BitNotPermitted);
            return 0;
        }
    }

    uint16_t id = ids.FindIdentifier(name, true, 0, true);
    // Only variables and parameters have a data address: a function's LOCATION is its code label and
    // a constant's its value, and neither is ever rewritten here.
    const bool isVariable = id != 0 && (ids.entry(id).kind == id_kind::Var || ids.entry(id).kind == id_kind::Para);
    if (id != 0 && !isVariable) {
        diagnostics.SetError(status, code::IdentifierAlreadyUsed);
        return 0;
    }
    if (id != 0 && target == 0) {
        ID_ENTRY& e = ids.entry(id);
        e.location = static_cast<uint16_t>(value);
        e.attributes |= AttributeBit(id_attr::All);
        e.attributes &= ~AttributeBit(id_attr::Al);  // at a fixed address now, no longer an alias
        if (e.bits >= 2 && e.bits <= 7 && ids.side(id).bitsHigh == 0) e.bits = 8;
        return static_cast<uint16_t>((ids.GetIdBitSize(id) + 7) / 8);
    }
    if (id == 0) {
        id = bit ? ids.DeclareFileLevelIdentifier(name, id_kind::Var, type_code::Bit, 1, AttributeBit(id_attr::Al))
                 : ids.DeclareFileLevelIdentifier(name, id_kind::Var, type_code::Byte, 8, AttributeBit(id_attr::Al));
    } else if (ids.IdHasAttribute(id_attr::All, id) || ids.IdHasAttribute(id_attr::Al, id)) {
        diagnostics.SetError(status, code::IdentifierAlreadyUsed);
        return 0;
    } else {
        ids.SetIdAttribute(id_attr::Al, id);
    }

    ID_ENTRY& e = ids.entry(id);
    if (target == 0) {
        e.attributes = AttributeBit(id_attr::All);
        e.location = static_cast<uint16_t>(value);
    } else {
        ids.side(id).aliasOffset = static_cast<uint8_t>(value);
        e.location = targetId;
    }
    return 1;
}

// The address an alias stands for: its target's (times 8 for a one-bit alias) plus its offset. A
// target that is itself an alias not yet placed is placed first; a circle of aliases, or a target
// without memory, leaves the alias without memory.
uint16_t DataMemory::aliasLocation(uint16_t id, unsigned depth) const {
    const IdentifierTable& ids = identifiers_;
    const ID_ENTRY& e = ids.entry(id);
    const ID_ENTRY& target = ids.entry(e.location);
    uint32_t base = target.location;
    if (has(target, id_attr::Al) && ids.IsDeclaredId(target.location) &&
        (target.kind == id_kind::Var || target.kind == id_kind::Para)) {
        if (depth > ids.count()) return kNotPlaced;
        base = aliasLocation(e.location, depth + 1);
    }
    if (base == kNotPlaced || has(target, id_attr::NoRoom)) return kNotPlaced;
    if (ids.GetIdBitSize(id) == 1) base *= 8;
    return static_cast<uint16_t>(base + ids.side(id).aliasOffset);
}

void DataMemory::PlaceReturnAndAliases() {
    IdentifierTable& ids = identifiers_;
    const UserNames& names = userNames_;
    uint16_t returnId = 0;
    for (const char* spelling : {"_RETURN_", "_return_"}) {
        const uint16_t name = names.FindUserId(false, spelling);
        if (returnId == 0 && name != 0) returnId = ids.FindIdentifierForward(name, true);
    }
    if (returnId != 0) {
        // Scratch byte 1. The measuring compile of scratch bytes by use places it where the code
        // names the byte, so that an instruction naming it counts as a use; the real compile keeps
        // the byte where it lies (reserved when some instruction named it).
        const SelectedPart& part = part_;
        ID_ENTRY& e = ids.entry(returnId);
        e.location = static_cast<uint16_t>(
            (part.MeasuringScratchUse() ? part.ScratchCodeAddress() : uint16_t{part.ScratchAddress()}) + 1);
        e.attributes = AttributeBit(id_attr::All);
    }

    // Targets are read before any alias is rewritten, so that an alias of an alias finds the id.
    std::vector<std::pair<uint16_t, uint16_t>> placed;
    for (uint16_t id = kFirstId; id <= ids.count(); ++id) {
        const ID_ENTRY& e = ids.entry(id);
        if (has(e, id_attr::Al) && (e.kind == id_kind::Var || e.kind == id_kind::Para) && ids.IsDeclaredId(e.location))
            placed.emplace_back(id, aliasLocation(id, 0));
    }
    for (const auto& [id, location] : placed) {
        ID_ENTRY& e = ids.entry(id);
        if (location == kNotPlaced) {
            e.attributes |= AttributeBit(id_attr::NoRoom);
            e.location = 0;
        } else {
            e.location = location;
        }
    }
}

// --- imported data ---------------------------------------------------------------------------------

void DataMemory::PlaceImportedRam(bool absolute) {
    if (!importedRamPlacer_) return;
    // Relocatable imported data may be reached through pointers.
    if (!absolute) hideFreeBanked(working_);
    importedRamPlacer_(absolute, working_);
}

void DataMemory::SetImportedSymbolAddress(uint16_t id, uint16_t address) {
    IdentifierTable& ids = identifiers_;
    if (ids.IsDeclaredId(id)) ids.entry(id).location = address;
}

// --- #TYPEMOD ---------------------------------------------------------------------------------------

namespace {

bool rangesOverlap(const MemoryTypeRecord::Range& a, const MemoryTypeRecord::Range& b) {
    // Two ranges that start at the same address overlap as well.
    return b.start >= a.start && b.start <= a.start + a.length;
}

}  // namespace

void DataMemory::DeclareTypemod(uint16_t name, MemoryTypeRecord record, uint8_t& status) {
    if (status != code::NoErrors) return;
    IdentifierTable& ids = identifiers_;
    Diagnostics& diagnostics = diagnostics_;
    record.name = name;
    record.rangeCount = std::min<uint8_t>(record.rangeCount, static_cast<uint8_t>(record.ranges.size()));
    const uint8_t index = ids.AppendMemoryType(record);

    if ((record.kind == 0 && record.writeFunction != 0) || (record.kind == 1 && record.readFunction != 0)) {
        diagnostics.SetError(status, code::TypemodFunctionIncorrect);
        return;
    }
    for (uint8_t i = 0; i < record.rangeCount; ++i)
        for (uint8_t j = 0; j < record.rangeCount; ++j)
            if (i != j && rangesOverlap(record.ranges[i], record.ranges[j]))
                diagnostics.SetError(status, code::TypemodRangeInvalid);
    for (uint16_t function : {record.readFunction, record.writeFunction}) {
        if (function == 0) continue;
        const uint16_t id = ids.FindIdentifier(function, true, 0, false);
        bool takesThree = ids.IsFunctionId(id);
        for (uint16_t k = 1; takesThree && k <= 3; ++k)
            takesThree = ids.IsDeclaredId(static_cast<uint16_t>(id + k)) && ids.entry(id + k).kind == id_kind::Para;
        if (!takesThree) diagnostics.SetError(status, code::TypemodRangeInvalid);
    }
    if (status != code::NoErrors) return;
    if (ids.FindIdentifier(name, true, 0, true) != 0) {
        diagnostics.SetError(status, code::IdentifierAlreadyUsed);
        return;
    }
    const uint16_t id = ids.DeclareIdentifier(name, id_kind::TypeM, 0, 0, 0, 0);
    ids.entry(id).location = index;

    if (record.readFunction != 0 || record.writeFunction != 0) return;
    // Ordinary RAM: the allocator must not use it for anything else.
    bool failed = false;
    for (uint8_t r = 0; r < record.rangeCount && !failed; ++r) {
        const MemoryTypeRecord::Range& range = record.ranges[r];
        for (uint32_t k = 0; k < range.length && !failed; ++k)
            failed = part_.ReserveRamByte(range.start + k) != ram_reserve::Done;
    }
    if (failed) diagnostics.ReportError(code::MemoryNotAvailable, report::AtErrorPosition);
}

void DataMemory::PlaceInTypemod(uint16_t id, uint8_t& status) {
    IdentifierTable& ids = identifiers_;
    const uint8_t index = ids.CurrentMemoryType();
    ID_ENTRY& e = ids.entry(id);
    bool found = false;
    if (index != 0 && index <= ids.MemoryTypeCount()) {
        ids.side(id).memoryType = index;
        MemoryTypeRecord& record = ids.MemoryType(index);
        const uint32_t bits = ids.GetIdBitSize(id);
        const uint32_t bytes = (bits + 7) / 8;
        for (uint8_t r = 0; r < record.rangeCount && !found; ++r) {
            MemoryTypeRecord::Range& range = record.ranges[r];
            if (range.length - range.used < bytes) continue;
            const uint32_t address = range.start + range.used;
            e.location = static_cast<uint16_t>(bits == 1 ? address * 8 : address);
            range.used += bytes;
            found = true;
        }
        if (record.readFunction == 0 && record.writeFunction == 0) {
            e.attributes &= ~AttributeBit(id_attr::TypeM);
            e.attributes |= AttributeBit(id_attr::All);
        }
    }
    if (!found) {
        e.attributes |= AttributeBit(id_attr::NoRoom);
        e.location = 0;
        diagnostics_.SetError(status, code::NotEnoughRam);
    }
}

// --- counts ----------------------------------------------------------------------------------------

RamUsageCounts DataMemory::GetRamUsageCounts() const {
    const SelectedPart& part = part_;
    RamUsageCounts counts;
    // Banks beyond the pointers' reach count as far as they were used.
    std::vector<uint8_t> committed = committed_;
    hideFreeBanked(committed);
    unsigned bankedUsed = 0;
    for (size_t a = 0; a < banked_.size() && a < everUsed_.size(); ++a)
        bankedUsed += banked_[a] && everUsed_[a] != kFree ? 1 : 0;
    counts.freeAfterGlobals = countFree(committed);
    counts.neverUsed = countFree(everUsedMap());
    counts.total = part.UsedRamCount() + countFree(part.RamMap()) + bankedUsed;
    return counts;
}

}  // namespace zul::compiler
