// Expression records: operand constructors, item pushes, the scratch pool and the type helpers.
#include "ExprRecord.h"

#include "Ecerror.h"
#include "ErrorTable.h"
#include "Types.h"

#include <algorithm>

namespace zul::compiler {

// --- records ---

void InitExprRecord(EXPR_RECORD& record) { InitExprRecordLarge(record, kExprRecordItems); }

// Items are numbered from 1 and slot 0 stays empty, so top 0 means an empty record and one slot
// more than the requested count is allocated. The addition is done in unsigned int, so 65535 items
// give 65536 slots instead of wrapping to zero.
void InitExprRecordLarge(EXPR_RECORD& record, uint16_t items) {
    record.top = 0;
    record.max = 0;
    record.fsrItem = 0;
    record.scratch.reset();
    record.items.assign(items + 1u, PR_ITEM{});
}

namespace {

// The count arrives as 32 bits so that a full record shows as 65536 and throws; in 16 bits it
// would wrap to 0 and pass. Growing can reallocate the items, so a reference to an item taken
// before a push or an insert must not be used after it.
void growWhenFull(EXPR_RECORD& record, uint32_t needed) {
    if (needed > 0xFFFF) throw Ecerror(code::CompilerLimitReached, "expression record past 65535 items");
    if (record.length() < needed) record.items.resize(record.items.size() + kExprRecordGrowth);
}

}  // namespace

namespace {

// Operands that name an item by its index (a pending user-memory access) and the record's FSR0 item
// follow the items they name when items above an index move.
void renumberItemReferences(EXPR_RECORD& record, uint16_t from, int step) {
    // This runs after the items have moved and top has been adjusted, so it visits each item at
    // its new place while the operand values still hold the old numbers.
    for (uint16_t i = 1; i <= record.top; ++i)
        for (OPERAND_RECORD* operand : {&record.items[i].a, &record.items[i].b, &record.items[i].c})
            if (operand->kind == operand_kind::Usa && operand->value >= from) operand->value += step;
    if (record.fsrItem != 0 && record.fsrItem >= (from & 0xFF))
        record.fsrItem = static_cast<uint8_t>(record.fsrItem + step);
}

}  // namespace

// With top 5 and index 3, items 4 and 5 move to 3 and 4, slot 5 is cleared, top becomes 4, and
// references to 4 or above drop by one. An index of 0 or past the top is ignored. Removing the top
// item moves nothing, so no renumbering is needed.
void RemoveItem(EXPR_RECORD& record, uint16_t index) {
    if (index == 0 || index > record.top) return;
    const bool wasTop = index == record.top;
    std::move(record.items.begin() + index + 1, record.items.begin() + record.top + 1, record.items.begin() + index);
    record.items[record.top] = PR_ITEM{};
    --record.top;
    if (!wasTop) renumberItemReferences(record, index + 1, -1);
}

// The index must lie between 1 and top + 1. With top 4 and index 3, items 3 and 4 move to 4 and 5,
// slot 3 is cleared, and references to 3 or above rise by one.
void InsertEmptyItem(EXPR_RECORD& record, uint16_t index) {
    growWhenFull(record, record.top + 1u);
    ++record.top;
    // The copy runs from the end backwards because source and destination overlap; top is already
    // the new one here, so the range stops at the old top item.
    std::move_backward(record.items.begin() + index, record.items.begin() + record.top,
                       record.items.begin() + record.top + 1);
    record.items[index] = PR_ITEM{};
    // If the new item is the top one, nothing moved and the references stay as they are.
    if (index < record.top) renumberItemReferences(record, index, 1);
}

// Dropped slots are cleared so that no old label or operand stays behind above top. A newTop at or
// above the current top changes nothing.
void CutBackTo(EXPR_RECORD& record, uint16_t newTop) {
    while (record.top > newTop) record.items[record.top--] = PR_ITEM{};
}

// --- operand constructors ---

namespace {

// Fields not passed in, such as the bit marker, keep the defaults of OPERAND_RECORD; callers that
// need a bit number in the offset set the marker afterwards.
OPERAND_RECORD makeOperand(uint8_t kind, uint16_t type, int32_t value, int16_t offset = 0) {
    OPERAND_RECORD operand;
    operand.kind = kind;
    operand.type = type;
    operand.value = value;
    operand.offset = offset;
    return operand;
}

}  // namespace

using namespace operand_kind;

OPERAND_RECORD NewNoneOperand() { return makeOperand(None, type_code::Byte, 0); }
OPERAND_RECORD NewConstOperand(int32_t value) { return makeOperand(Const, type_code::Byte, value); }
OPERAND_RECORD NewConstOperand16(int32_t value) { return makeOperand(Const, type_code::Word, value); }
OPERAND_RECORD NewConstOperand32(int32_t value) { return makeOperand(Const, type_code::DWord, value); }
OPERAND_RECORD NewBitConstOperand(int32_t value) { return makeOperand(Const, type_code::Bit, value); }
OPERAND_RECORD NewConstOperandTyped(int32_t value, uint16_t type) { return makeOperand(Const, type, value); }
OPERAND_RECORD NewRegOperand(uint16_t address) { return makeOperand(Addr, type_code::Byte, address); }
OPERAND_RECORD NewRegOperand16(uint16_t address) { return makeOperand(Addr, type_code::Word, address); }
OPERAND_RECORD NewRegOperandTyped(uint16_t address, uint16_t type) { return makeOperand(Addr, type, address); }
OPERAND_RECORD NewVarOperand(uint16_t address, int16_t offset, uint16_t type) {
    return makeOperand(Var, type, address, offset);
}
OPERAND_RECORD NewVarOperandTyped(uint16_t address, uint16_t type) { return makeOperand(Var, type, address); }
OPERAND_RECORD NewVarAddressOperand(uint16_t address, int16_t offset) {
    return makeOperand(VarAddress, type_code::PointerToByteType, address, offset);
}
OPERAND_RECORD NewVarAddressByteOperand(uint16_t address) { return makeOperand(VarAddress, type_code::Byte, address); }
OPERAND_RECORD NewDynAddressOperand(uint16_t position, uint16_t type) {
    return makeOperand(DynAddress, type, position);
}
// The scratch position is held in value, with the offset counted from it. FitScratchPositions
// relies on this when it moves Dyn and DynAddress operands.
OPERAND_RECORD NewScratchOperand(uint16_t position) { return makeOperand(Dyn, type_code::Byte, position); }
OPERAND_RECORD NewScratchOperandTyped(uint16_t position, uint16_t type) { return makeOperand(Dyn, type, position); }
OPERAND_RECORD NewLabelOperand(uint16_t label) { return makeOperand(Lab, type_code::None, label); }
OPERAND_RECORD NewWOperand() { return makeOperand(W, type_code::Byte, 0); }
OPERAND_RECORD NewWOperandTyped(uint16_t type) { return makeOperand(W, type, 0); }

// For a constant, part n is the value divided by 256 to the power n, without masking: 0x12345678
// with n = 1 gives 0x123456, whose low byte is the wanted 0x56. The 64-bit divisor keeps the shift
// defined for n = 4. Other kinds step their offset by n bytes. The part keeps the type of the
// whole operand.
OPERAND_RECORD OperandPart(const OPERAND_RECORD& operand, unsigned n) {
    OPERAND_RECORD part = operand;
    if (operand.kind == Const)
        part.value = static_cast<int32_t>(static_cast<int64_t>(operand.value) / (int64_t{1} << (8 * n)));
    else
        part.offset = static_cast<int16_t>(operand.offset + n);
    return part;
}

// --- item pushes ---

uint16_t PushExprItem(EXPR_RECORD& record) {
    growWhenFull(record, record.top + 1u);
    ++record.top;
    record.items[record.top] = PR_ITEM{};
    return record.top;
}

void PushAssign(EXPR_RECORD& record, const OPERAND_RECORD& dest, const OPERAND_RECORD& src) {
    PushOperandPair(record, dest, src);
}

void PushOperandPair(EXPR_RECORD& record, const OPERAND_RECORD& a, const OPERAND_RECORD& b) {
    PushOp3(record, pr_kind::Move, a, b, NewNoneOperand());
}

void PushOpInPlace(EXPR_RECORD& record, uint8_t kind, const OPERAND_RECORD& operand) {
    PushOp3(record, kind, operand, operand, NewNoneOperand());
}

// Slot a holds the destination and b and c the sources, as PushAssign and PushOpInPlace use them.
// The item reference is taken after the push, since the push may reallocate the items.
void PushOp3(EXPR_RECORD& record, uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b,
             const OPERAND_RECORD& c) {
    PR_ITEM& item = record.item(PushExprItem(record));
    item.kind = kind;
    item.a = a;
    item.b = b;
    item.c = c;
}

void PushWorkingItem(EXPR_RECORD& record, uint16_t type) {
    record.item(PushExprItem(record)).a = NewWOperandTyped(type);
}

namespace {

// The instruction code goes into b and the caller fills c with the instruction's operand. The
// returned reference is good until the next push.
PR_ITEM& pushMachCode(EXPR_RECORD& record, uint8_t code) {
    PR_ITEM& item = record.item(PushExprItem(record));
    item.kind = pr_kind::MachCode;
    item.b = NewConstOperand(code);
    return item;
}

}  // namespace

// The top bit of the bit argument tells what its low seven bits mean: 3 gives a plain offset of 3,
// while 0x83 gives offset 3 with the marker that it is a bit number. Returns the index of the new
// item.
uint16_t PushPrInsn(EXPR_RECORD& record, uint8_t code, uint8_t mode, uint8_t bit, int32_t value) {
    PR_ITEM& item = pushMachCode(record, code);
    item.c = makeOperand(mode, type_code::Byte, value, static_cast<int16_t>(bit & 0x7F));
    if (bit >= 128) item.c.bit = kBitInOffset;
    return record.top;
}

// Here the marker comes from its own flag, so without it the whole range 0 to 255 is usable as an
// offset: flag 0 with bit 200 gives offset 200. With flag 128 or more the offset is cut to seven
// bits, as in PushPrInsn.
uint16_t PushPrInsnEx(EXPR_RECORD& record, uint8_t code, uint8_t mode, uint8_t flag, uint8_t bit, int32_t value) {
    PR_ITEM& item = pushMachCode(record, code);
    item.c = makeOperand(mode, type_code::Byte, value, bit);
    if (flag >= 128) {
        item.c.offset = static_cast<int16_t>(bit & 0x7F);
        item.c.bit = kBitInOffset;
    }
    return record.top;
}

void PushPrInsnOp(EXPR_RECORD& record, uint8_t code, const OPERAND_RECORD& operand) {
    pushMachCode(record, code).c = operand;
}

void PushPrBitInsn(EXPR_RECORD& record, uint8_t code, const OPERAND_RECORD& operand, uint8_t bit) {
    PR_ITEM& item = pushMachCode(record, code);
    item.c = operand;
    // Byte offset and bit number are folded into one bit offset: byte 2, bit 3 becomes 19.
    // Dividing by 8 gives the byte back, which is how FitScratchPositions reads it.
    item.c.offset = static_cast<int16_t>(bit + 8 * operand.offset);
    item.c.bit = kBitInOffset;
}

uint16_t PushJumpToLabel(EXPR_RECORD& record, uint8_t jumpCode, uint16_t label) {
    pushMachCode(record, jumpCode).c = NewLabelOperand(label);
    return record.top;
}

// The selector is stored in b and its value in c. For selector 2 the value is a scratch position,
// and FitScratchPositions moves it together with the temporaries.
void PushCodeGenState(EXPR_RECORD& record, uint8_t selector, int32_t value) {
    PushOp3(record, pr_kind::CodeGenState, NewNoneOperand(), NewConstOperand(selector), NewConstOperand(value));
}

void DupTopOperand(EXPR_RECORD& record) {
    // Copied by value before the push, because the push may reallocate the items and would leave a
    // reference dangling. The kind, label and other operands of the old top item are not
    // duplicated.
    const OPERAND_RECORD previous = record.topItem().a;
    record.item(PushExprItem(record)).a = previous;
}

// The highest scratch position given here is provisional: when FitScratchPositions lays the
// temporaries out again, it replaces b with a value worked out from the new positions.
void PushCallStart(EXPR_RECORD& record, uint16_t name, uint8_t highestScratch, uint16_t calleeId) {
    PR_ITEM& item = record.item(PushExprItem(record));
    item.kind = pr_kind::Function;
    item.a.value = name;
    item.b.value = highestScratch;
    item.c.value = calleeId;
}

// Closes the span opened by PushCallStart; FitScratchPositions scans from the Function item to
// EndFunc to find which temporaries are in use across the call.
void PushCallEnd(EXPR_RECORD& record) {
    PushOp3(record, pr_kind::EndFunc, NewWOperand(), NewWOperand(), NewNoneOperand());
}

// Label 0 counts as no label when labels are collected in FitScratchPositions.
void SetItemLabel(EXPR_RECORD& record, uint16_t label) { record.topItem().label = label; }

// Slots 0, 1 and 2 overwrite a, b or c of the top item, so an item must exist; slot 3 first pushes
// a new item and fills its a. Other slot numbers are ignored.
void SetConstOperandSlot(EXPR_RECORD& record, int slot, int32_t value, uint16_t type) {
    if (slot < 0 || slot > 3) return;
    // The two tests must run in this order so that a Byte can widen twice: 70000 goes from Byte to
    // Word and then to DWord, while 300 stops at Word. Negative values do not widen the type.
    if (type == type_code::Byte && value > 255) type = type_code::Word;
    if (type == type_code::Word && value > 65535) type = type_code::DWord;
    if (slot == 3) PushExprItem(record);
    PR_ITEM& item = record.topItem();
    OPERAND_RECORD& target = slot == 1 ? item.b : slot == 2 ? item.c : item.a;
    target = NewConstOperandTyped(value, type);
}

// --- scratch positions ---

namespace {

// Positions a value of the type takes: 1, 2 or 4 in a run; any other size is marked by its first only.
uint8_t positionsMarked(const Types& types, uint16_t type) {
    const uint8_t n = types.TypeByteSize(type);
    return n == 0 ? 1 : (n == 2 || n == 4) ? n : 1;
}

}  // namespace

// Finds the lowest free run that holds the type, marks it and returns its first position.
// Positions start at 1, so 0 is free to mean failure, with status set; on success status is left
// untouched. The limit is the one for building, and FitScratchPositions later brings the result
// under the final one.
uint8_t AllocScratch(EXPR_RECORD& record, const Types& types, uint16_t type, uint8_t& status) {
    uint8_t n = types.TypeByteSize(type);
    if (n == 0) n = 1;
    auto used = [&](unsigned p) { return p < record.scratch.size() && record.scratch.test(p); };
    for (unsigned p = 1; p <= kScratchPositionsWhileBuilding; ++p) {
        if (used(p) || (n == 2 && used(p + 1)) || (n == 4 && (used(p + 1) || used(p + 2) || used(p + 3)))) continue;
        // Positions are tried in rising order, so once a run would cross the limit no later start
        // can fit either.
        if (p + n - 1 > kScratchPositionsWhileBuilding) break;
        const uint8_t marked = positionsMarked(types, type);
        for (unsigned q = p; q < p + marked; ++q) record.scratch.set(q);
        // This is a high-water mark: FreeScratch does not lower it, so it tells how many positions
        // the record has needed at once or over time.
        record.max = static_cast<uint8_t>(std::max<unsigned>(record.max, p + marked - 1));
        return static_cast<uint8_t>(p);
    }
    status = code::ExpressionTooComplex;
    return 0;
}

// The type must have the same size as the one given to AllocScratch, since the number of positions
// released is worked out from it again.
void FreeScratch(EXPR_RECORD& record, const Types& types, uint8_t p, uint16_t type) {
    const uint8_t marked = positionsMarked(types, type);
    for (unsigned q = p; q < p + marked; ++q)
        if (q >= 1 && q < record.scratch.size()) record.scratch.reset(q);
}

// Reports what is marked now, unlike record.max, which keeps the highest position ever handed out.
// Returns 0 when nothing is in use.
uint8_t HighestScratchInUse(const EXPR_RECORD& record) {
    for (uint8_t p = kScratchPositionsWhileBuilding; p >= 1; --p)
        if (record.scratch.test(p)) return p;
    return 0;
}

// Packs the temporaries into the final number of positions by letting values whose stretches of
// items do not overlap share bytes. It collects references, joins bytes that belong together,
// widens their use over loops, assigns new positions and then rewrites the operands. Nothing
// happens after an earlier error or when the positions already fit.
void FitScratchPositions(EXPR_RECORD& record, const Types& types, uint8_t& status) {
    if (status != code::NoErrors || record.max <= kScratchPositions) return;
    namespace ok = operand_kind;
    const unsigned positions = record.max;
    // The bytes each reference names: a scratch operand (its offset counts bytes, or bits for a bit
    // whose number is in the offset), and the byte a CGEN item reserves for the 4-byte shift that
    // follows it.
    struct Reference {
        uint16_t item;
        unsigned first, last;
    };
    std::vector<Reference> references;
    // Value 5 with offset 1 and a two-byte type names bytes 6 to 7; a bit operand with value 5 and
    // offset 19 names just byte 7. A range outside 1 to positions gives false, and such an operand
    // is neither collected nor moved. Both passes use this same test, so they agree on which
    // operands count.
    auto bytesNamed = [&](const OPERAND_RECORD& o, unsigned& first, unsigned& last) {
        const int base = o.value + (o.bit == 255 ? o.offset / 8 : o.offset);
        const unsigned size = o.bit == 255 ? 1u : std::max<unsigned>(types.TypeByteSize(o.type), 1u);
        if (base < 1 || base + size - 1 > positions) return false;
        first = static_cast<unsigned>(base);
        last = first + size - 1;
        return true;
    };
    // Item numbers start at 1, so 0 marks a label that has not been defined.
    std::vector<uint16_t> labelAt(1, 0);  // label -> item
    auto defineLabel = [&](uint16_t label, uint16_t item) {
        if (label >= labelAt.size()) labelAt.resize(label + 1u, 0);
        labelAt[label] = item;
    };
    for (uint16_t i = 1; i <= record.top; ++i) {
        const PR_ITEM& item = record.item(i);
        if (item.label != 0) defineLabel(item.label, i);
        // A result returned through an address above the temporaries: those bytes are no reference.
        if (item.kind == pr_kind::Function && item.b.offset == kCallReturnsByAddress) return;
        // The reserved byte is recorded both here and at the next shift, so its use covers all
        // items between and nothing else can be placed on it. If no shift follows, the top item
        // ends the stretch.
        if (item.kind == pr_kind::CodeGenState && item.b.value == 2 && item.c.value >= 1) {
            uint16_t user = i;
            while (user < record.top && !IsAnyOf(record.item(user).kind, {pr_kind::ShiftRight, pr_kind::ShiftLeft}))
                ++user;
            const auto p = static_cast<unsigned>(item.c.value);
            references.push_back({i, p, p});
            references.push_back({user, p, p});
            continue;
        }
        for (const OPERAND_RECORD* o : {&item.a, &item.b, &item.c}) {
            unsigned first = 0, last = 0;
            if ((o->kind == ok::Dyn || o->kind == ok::DynAddress) && bytesNamed(*o, first, last))
                references.push_back({i, first, last});
        }
    }
    // The bytes of one value (or of values that shared them) move together: a group is a run of
    // positions, used from its first reference to its last.
    std::vector<unsigned> groupOf(positions + 1);
    for (unsigned p = 0; p <= positions; ++p) groupOf[p] = p;
    // Follows the links to the root position that stands for the group, shortening the path on the
    // way. Two positions belong to one group exactly when their roots are equal.
    auto find = [&](unsigned p) {
        while (groupOf[p] != p) p = groupOf[p] = groupOf[groupOf[p]];
        return p;
    };
    // References to bytes 3 to 6 and 5 to 6 end in one group covering 3 to 6. Joined ranges
    // overlap, so a group has no gaps and its length is high - low + 1.
    for (const Reference& r : references)
        for (unsigned p = r.first + 1; p <= r.last; ++p) groupOf[find(p)] = find(r.first);
    struct Group {
        unsigned low = 0, high = 0;  // positions while built
        uint16_t from = 0, to = 0;   // items
        unsigned placed = 0;         // first position once laid out again
        bool used = false;
    };
    // Indexed by root position; entries for positions that are not roots or are not referenced
    // stay unused.
    std::vector<Group> groups(positions + 1);
    for (const Reference& r : references)
        for (unsigned p = r.first; p <= r.last; ++p) {
            Group& g = groups[find(p)];
            g.low = g.used ? std::min(g.low, p) : p;
            g.high = g.used ? std::max(g.high, p) : p;
            g.from = g.used ? std::min(g.from, r.item) : r.item;
            g.to = g.used ? std::max(g.to, r.item) : r.item;
            g.used = true;
        }
    // A jump back to an earlier item runs the items between again: a temporary used among them is
    // used over all of them.
    std::vector<std::pair<uint16_t, uint16_t>> loops;
    // A label defined at or before the item that names it makes a loop, stored as the pair of
    // first and last item. Forward jumps are left out because they do not run earlier items again.
    for (uint16_t i = 1; i <= record.top; ++i)
        for (const OPERAND_RECORD* o : {&record.item(i).a, &record.item(i).b, &record.item(i).c})
            if (o->kind == ok::Lab && o->value > 0 && static_cast<size_t>(o->value) < labelAt.size() &&
                labelAt[static_cast<size_t>(o->value)] != 0 && labelAt[static_cast<size_t>(o->value)] <= i)
                loops.push_back({labelAt[static_cast<size_t>(o->value)], i});
    // Widening a group for one loop can make it reach into another, so the passes repeat until
    // nothing changes. With loops 2 to 6 and 5 to 9, a group used at 3 to 4 grows to 2 to 6 and
    // then to 2 to 9. Stretches only grow and stay within the record, so this ends.
    for (bool changed = !loops.empty(); changed;) {
        changed = false;
        for (Group& g : groups)
            for (const auto& [head, back] : loops)
                if (g.used && g.from <= back && g.to >= head && (g.from > head || g.to < back)) {
                    g.from = std::min(g.from, head);
                    g.to = std::max(g.to, back);
                    changed = true;
                }
    }
    // In order of first use, each group takes the lowest run of positions that no group used over
    // an overlapping stretch of items holds.
    std::vector<Group*> order;
    for (unsigned p = 1; p <= positions; ++p)
        if (find(p) == p && groups[p].used) order.push_back(&groups[p]);
    // The sort is stable so that groups first used at the same item keep the order of their root
    // positions and the layout is the same on each run.
    std::stable_sort(order.begin(), order.end(), [](const Group* x, const Group* y) { return x->from < y->from; });
    std::vector<const Group*> placed;
    unsigned highest = 0;
    for (Group* g : order) {
        const unsigned length = g->high - g->low + 1;
        unsigned q = 1;
        // Stepping past one group can land on another that was already checked, so the scan
        // repeats until no group is in the way. Both ends of a stretch count: a group last used at
        // item 7 and one first used at item 7 do not share positions.
        for (bool moved = true; moved;) {
            moved = false;
            for (const Group* other : placed)
                if (other->from <= g->to && g->from <= other->to && q <= other->placed + (other->high - other->low) &&
                    other->placed <= q + length - 1) {
                    q = other->placed + (other->high - other->low) + 1;
                    moved = true;
                }
        }
        // No operand has been rewritten at this point, so on failure the record keeps its old
        // layout and only status reports the error.
        if (q + length - 1 > kScratchPositions) {
            status = code::ExpressionTooComplex;
            return;
        }
        g->placed = q;
        highest = std::max(highest, q + length - 1);
        placed.push_back(g);
    }
    // All bytes of a group move by the same distance: a group with low 9 placed at 3 gives -6 for
    // each of its positions.
    auto moved = [&](unsigned p) {
        const Group& g = groups[find(p)];
        return static_cast<int32_t>(g.placed) - static_cast<int32_t>(g.low);
    };
    // Only value changes and the offset is kept. In a group that moves by -6, an operand with
    // value 9 and offset 1 named byte 10 and becomes value 3, offset 1, naming byte 4.
    for (uint16_t i = 1; i <= record.top; ++i) {
        PR_ITEM& item = record.item(i);
        if (item.kind == pr_kind::CodeGenState && item.b.value == 2 && item.c.value >= 1 &&
            static_cast<unsigned>(item.c.value) <= positions) {
            item.c.value += moved(static_cast<unsigned>(item.c.value));
            continue;
        }
        for (OPERAND_RECORD* o : {&item.a, &item.b, &item.c}) {
            unsigned first = 0, last = 0;
            if ((o->kind == ok::Dyn || o->kind == ok::DynAddress) && bytesNamed(*o, first, last))
                o->value += moved(first);
        }
    }
    // A call keeps the temporaries in use over it below the callee's frame.
    for (uint16_t i = 1; i <= record.top; ++i) {
        PR_ITEM& call = record.item(i);
        if (call.kind != pr_kind::Function) continue;
        uint16_t end = i;
        while (end < record.top && record.item(end).kind != pr_kind::EndFunc) ++end;
        // Takes the last position of each group whose stretch touches the call. Groups at 1 to 2
        // and 5 to 8 that are in use over the call give 8; with none in use the result is 0.
        unsigned below = 0;
        for (const Group* g : placed)
            if (g->from <= end && g->to >= i) below = std::max(below, g->placed + (g->high - g->low));
        call.b.value = static_cast<int32_t>(below);
    }
    // The pool must describe the new layout: every position up to the highest is marked as in use,
    // so a later AllocScratch hands out positions above the moved temporaries.
    record.max = static_cast<uint8_t>(highest);
    record.scratch.reset();
    for (unsigned p = 1; p <= highest; ++p) record.scratch.set(p);
}

// Reserves one scratch byte for a 4-byte operation and records it as a CodeGenState item with
// selector 2. Does nothing unless the larger of the two types takes 4 bytes. The byte stays marked
// on return.
void PushLongScratchState(EXPR_RECORD& record, const Types& types, uint16_t type1, uint16_t type2, uint8_t& status) {
    if (std::max(types.TypeByteSize(type1), types.TypeByteSize(type2)) != 4) return;
    const uint8_t position = AllocScratch(record, types, type_code::Byte, status);
    if (status != code::NoErrors) return;
    // Before the value on top, so that the operation built next finds its own operand on top; a
    // condition keeps its compare right before its test.
    uint16_t index = record.top;
    // With a compare at item 5 and its test at item 6, the new item goes in at 5, so the pair
    // moves to 6 and 7 and stays adjacent.
    if (index >= 2 && pr_kind::IsConditionTest(record.item(index).kind)) {
        const uint8_t below = record.item(index - 1).kind;
        if (pr_kind::IsCompare(below) || below == pr_kind::BitCompare) --index;
    }
    if (index == 0) {
        PushCodeGenState(record, 2, position);
        return;
    }
    // Inserting, unlike PushCodeGenState, keeps the current value on top, and references to the
    // items that move are renumbered. The item reference is taken afterwards because the insert
    // may reallocate.
    InsertEmptyItem(record, index);
    PR_ITEM& setting = record.item(index);
    setting.kind = pr_kind::CodeGenState;
    setting.b = NewConstOperand(2);
    setting.c = NewConstOperand(position);
}

// --- types ---

bool GetTypeRange(const Types& types, uint16_t type, int64_t& max, int64_t& min) {
    // Pointers and types that refer to another are ranged by their size as unsigned addresses: 0
    // to 255 for one byte, otherwise 0 to 65535.
    if (IsPointerType(type) || types.ReferencedType(type) != 0) {
        min = 0;
        max = types.TypeByteSize(type) == 1 ? 255 : 65535;
        return true;
    }
    struct Range {
        int64_t min, max;
    };
    static constexpr Range kRanges[] = {
        {0, 255},  // 1 Bit
        {0, 255},
        {0, 255},
        {0, 255},
        {0, 255},
        {0, 255},
        {0, 255},                   // 2..7 bit fields
        {0, 255},                   // 8 Byte
        {-128, 127},                // 9 SByte
        {0, 65535},                 // 10 Word
        {-32768, 32767},            // 11 SWord
        {0, 4294967295},            // 12 DWord
        {-2147483648, 2147483647},  // 13 SDWord
    };
    // Type codes start at 1 and the table at 0, so Word, code 10, reads entry 9 and gives 0 to
    // 65535. For codes outside the table the function returns false and leaves max and min unset.
    if (type < type_code::Bit || type > type_code::SDWord) return false;
    min = kRanges[type - 1].min;
    max = kRanges[type - 1].max;
    return true;
}

uint16_t TypeForConstant(int64_t value) {
    if (value >= 0) return value <= 255 ? type_code::Byte : value <= 65535 ? type_code::Word : type_code::DWord;
    const int64_t magnitude = -value;
    return magnitude < 256 ? type_code::SByte : magnitude < 65536 ? type_code::SWord : type_code::SDWord;
}

// For bit fields the type code is also the width: code 3 gives (1 << 3) - 1 = 7. Other types get
// the full byte mask 255.
uint8_t BitFieldMask(uint16_t type) {
    return type >= type_code::Bit && type < type_code::Byte ? static_cast<uint8_t>((1u << type) - 1) : 255;
}

uint16_t SignedTypeOf(uint16_t type) {
    switch (type) {
    case type_code::Byte:
        return type_code::SByte;
    case type_code::Word:
        return type_code::SWord;
    case type_code::DWord:
        return type_code::SDWord;
    default:
        return type;
    }
}

// The type argument is replaced by the resolved type even when the result is false.
bool ResolveToUserType(const Types& types, uint16_t& type) {
    type = types.ResolveTypeChain(type);
    return !IsPointerType(type) && type > type_code::Void;
}

// Subtracting 1 flips the lowest set bit and those below it, so the AND is zero when just one bit
// was set: 8 & 7 is 0, while 12 & 11 is 8. Zero and negative values are rejected first.
bool IsPowerOfTwo(int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Counts halvings until 1 is left: 10 goes to 5, 2, 1 and gives 3. Values of 1 or less give 0, so
// callers that need an exact shift count should test IsPowerOfTwo first.
uint8_t Log2Floor(int64_t value) {
    uint8_t halvings = 0;
    while (value > 1) {
        value /= 2;
        ++halvings;
    }
    return halvings;
}

// Equal types match whatever they are, and so do any two pointers. Otherwise a signed type, Float
// or a code above TwoByte on either side makes the pair incompatible, so Byte goes with Word but
// not with SByte.
bool AreTypesCompatible(uint16_t a, uint16_t b) {
    if (a == b || (IsPointerType(a) && IsPointerType(b))) return true;
    auto excluded = [](uint16_t t) { return IsSignedType(t) || t == type_code::Float || t > type_code::TwoByte; };
    return !excluded(a) && !excluded(b);
}

// --- predicates ---

bool IsTopPlain(const EXPR_RECORD& record) { return record.top > 0 && record.topItem().kind == pr_kind::Nop; }

bool IsConstItem(const EXPR_RECORD& record) { return IsTopPlain(record) && record.topItem().a.kind == Const; }

// The constant must be the sole item; a constant on top of other items is still part of a larger
// expression.
bool IsConstantExpression(const EXPR_RECORD& record) { return IsConstItem(record) && record.top == 1; }

// The top check in IsTopPlain comes first, so an empty record gives false without its top item
// being read.
bool IsTopAddressable(const EXPR_RECORD& record) {
    if (!IsTopPlain(record)) return false;
    const uint8_t kind = record.topItem().a.kind;
    return kind == Var || kind == Addr || kind == IndirectW || kind == IndirectW2 || kind == Usa;
}

bool IsTopSimpleOperand(const EXPR_RECORD& record) {
    if (!IsTopPlain(record)) return false;
    const OPERAND_RECORD& a = record.topItem().a;
    switch (a.kind) {
    case Const:
    case Var:
    case Dyn:
    case Str:
    case VarAddress:
        return true;
    // A register address counts as simple except for ScratchByte1, which is turned down here
    // although IsTopAddressable accepts it.
    case Addr:
        return a.value != pseudo_register::ScratchByte1;
    default:
        return false;
    }
}

}  // namespace zul::compiler
