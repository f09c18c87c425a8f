// Operand resolution, W values and byte access.
//
// In: an item's operands as the intermediate code names them (identifiers, scratch positions,
// pseudo-registers). Out: resolved operands (constants, data or bit addresses, W, labels) with the
// scratch reference that describes each location; byte n of any operand, the pointer register moved
// for values behind it; the small emitters all generators share (byte moves, copies into files,
// bit-field loads and stores, the pointer bookkeeping).
#include "Translator.h"

#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "HexDigits.h"
#include "IdentifierTable.h"
#include "SelectedPart.h"
#include "Types.h"

#include <algorithm>

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;

namespace {

// Marks an operand whose value is already a complete bit address, byte address times 8 plus bit
// number. Later steps must not scale it or add the offset a second time.
constexpr uint8_t kBitFolded = 254;
// These 32 pseudo bits map onto the bits of the four scratch bytes in order: 0x8013 is 11 past the
// first, so it becomes bit 3 of scratch byte 1.
constexpr int32_t kFirstPseudoBit = 0x8008;
constexpr int32_t kLastPseudoBit = 0x8027;
// For scratch positions, a bit member in this range counts 0 to 31 from the slot's first byte:
// 0x8A is bit 10, which is bit 2 of the second byte.
constexpr uint8_t kDynBitFirst = 0x80;
constexpr uint8_t kDynBitLast = 0x9F;
// Read from the bit member of a variable's address to ask for value / 256. The number also lies
// inside the range above, so its meaning depends on the operand kind.
constexpr uint8_t kHighByteOfAddress = 129;

}  // namespace

// The reference stays 0: scratch bytes are addressed directly and have no entry describing them.
FileRef Translator::ScratchByte(unsigned n) const { return {static_cast<uint16_t>(part_.ScratchCodeAddress() + n), 0}; }

// Resolves a, b and c in that order, each possibly adding a scratch reference to the sink. It also
// sets line_, which the internal errors of the byte emitters report.
ResolvedItem Translator::ResolveItemOperands(uint16_t procedure, uint32_t index) {
    const PR_ITEM& item = items_->at(index);
    line_ = item.line;
    ResolvedItem resolved;
    resolved.kind = item.kind;
    resolved.a = ResolveOperand(procedure, item.a, item.line);
    resolved.b = ResolveOperand(procedure, item.b, item.line);
    resolved.c = ResolveOperand(procedure, item.c, item.line);
    return resolved;
}

// A scratch position of the procedure: its data address from the procedure's slot table.
OPERAND_RECORD Translator::ScratchSlotOperand(uint16_t procedure, OPERAND_RECORD operand) {
    // The kind is kept because the member is overwritten below, while the choice between data and
    // address still depends on it.
    const uint8_t kind = operand.kind;
    // A folded operand holds a bit address rather than a position, so it must leave before the
    // range check and the table lookup.
    if (operand.bit == kBitFolded) {
        operand.kind = kind == ok::Dyn ? ok::Addr : ok::Const;
        return operand;
    }
    // Procedures and positions both count from 1, so 0 is rejected here before either is used as
    // an index.
    if (procedure == 0 || procedure > procedures_.count() || operand.value < 1 || operand.value > 32)
        InternalError("SCRATCH SCR=" + std::to_string(line_), "bad scratch position");
    const uint16_t address = procedures_.procedure(procedure).scratchSlots[operand.value];
    uint16_t reference = 0;
    // A slot at 0x20 with bit 0x8A gives 0x20 * 8 + 10 = 266, bit 2 of address 0x21. No reference
    // is added on this path, so it stays 0.
    if (operand.bit >= kDynBitFirst && operand.bit <= kDynBitLast) {
        operand.value = address * 8 + (operand.bit - kDynBitFirst);
        operand.bit = kBitFolded;
    } else {
        // The reference must be made before value is overwritten, since value is still the
        // position passed along with the address. A plain numbered bit gets none.
        if (operand.type != type_code::Bit || operand.bit == kBitInOffset)
            reference = sink_.AddScratchRef(address, SizeOf(operand), static_cast<uint16_t>(operand.value),
                                            ref_kind::ScratchSlot);
        if (operand.bit == kBitInOffset) {
            operand.value = address * 8 + operand.offset;
            operand.bit = kBitFolded;
        } else if (operand.type == type_code::Bit) {
            operand.value = address * 8 + (operand.bit & 7);
            operand.bit = kBitFolded;
        } else {
            operand.value = address + operand.offset;
        }
    }
    // Dyn means the contents of the slot, so the result is a data address. Otherwise the slot's
    // own address is wanted and becomes a constant, sized by the part's pointers.
    if (kind == ok::Dyn) {
        operand.kind = ok::Addr;
    } else {
        if (regs_.pointerHigh == kNoRegister && part_.BeyondBytePointerReach(address))
            InternalError("SCRATCH SCR=" + std::to_string(line_), "temporary beyond the pointer's reach");
        operand.kind = ok::Const;
        operand.type = part_.PointerSize() <= 1 ? type_code::Byte : type_code::Word;
    }
    // The byte offset is already part of value, so the member is reused to hand the reference back
    // to ResolveOperand.
    operand.offset = static_cast<int16_t>(reference);
    return operand;
}

// Works on a copy. On return, value is the final constant or address, bit is kBitFolded if value
// is a bit address, and offset holds the scratch reference, 0 if there is none. Do not resolve the
// result again: the reference would be added to the address as if it were a byte offset.
OPERAND_RECORD Translator::ResolveOperand(uint16_t procedure, OPERAND_RECORD operand, int16_t line) {
    sink_.SetCurrentLine(static_cast<uint16_t>(line));
    uint16_t reference = 0;
    switch (operand.kind) {
    case ok::Var: {
        const uint16_t id = static_cast<uint16_t>(operand.value);
        bool isBit = false;
        // When this sets isBit, the returned address counts bits, which is why the reference below
        // is made with address / 8.
        const uint16_t address = identifiers_.GetIdAddress(id, isBit);
        if (address == kNotPlaced) InternalError("VAR SCR=" + std::to_string(line), "variable not placed");
        reference = sink_.AddScratchRef(isBit ? address / 8 : address, SizeOf(operand), id, ref_kind::Identifier);
        if (isBit) {
            operand.value = address + (operand.bit == kBitInOffset ? operand.offset : 0);
            operand.bit = kBitFolded;
        } else if (operand.bit == kBitInOffset) {
            // The offset counts bits from the identifier's first byte.
            operand.value = address * 8 + operand.offset;
            operand.bit = kBitFolded;
        } else if (operand.type == type_code::Bit) {
            // Address 0x20, offset 1 and bit 3 give 0x21 * 8 + 3 = 267. Bit members of 8 and above
            // count as bit 0.
            operand.value = (address + operand.offset) * 8 + (operand.bit < 8 ? operand.bit : 0);
            operand.bit = kBitFolded;
        } else {
            operand.value = address + operand.offset;
        }
        operand.kind = ok::Addr;
        break;
    }
    case ok::Addr: {
        const uint16_t scratch = part_.ScratchCodeAddress();
        // Pseudo-registers are replaced by their real scratch addresses first, so that the tests
        // below see the final value.
        if (operand.value >= pseudo_register::ScratchByte0 && operand.value <= pseudo_register::ScratchByte3) {
            operand.value = scratch + (operand.value - pseudo_register::ScratchByte0);
        } else if (operand.value >= kFirstPseudoBit && operand.value <= kLastPseudoBit) {
            operand.value = scratch * 8 + (operand.value - kFirstPseudoBit);
            operand.bit = kBitFolded;
        }
        // A folded bit address may happen to equal the number of the indirect register, so folded
        // operands are excluded.
        const bool indirect = operand.value == regs_.indirect && operand.bit != kBitFolded;
        // Nothing is left to do for a folded value, but the branch must stay: without it the
        // operand would fall through to code that scales it or adds the offset.
        if (operand.bit == kBitFolded) {
        } else if (operand.bit == kBitInOffset) {
            // The pointed byte is reached through one register. Counting 8 or more bits on would
            // name the register next to it, not the next byte behind the pointer.
            if (indirect && operand.offset > 7)
                InternalError("INDIRECT SCR=" + std::to_string(line), "bit beyond the pointed byte");
            operand.value = operand.value * 8 + operand.offset;
            operand.bit = kBitFolded;
        } else if (operand.type == type_code::Bit) {
            operand.value = operand.value * 8 + (operand.bit & 7);
            operand.bit = kBitFolded;
        } else {
            // For the same reason a byte offset cannot be added here; later bytes are reached by
            // moving the pointer.
            if (indirect && operand.offset != 0)
                InternalError("INDIRECT SCR=" + std::to_string(line), "offset on the pointed value");
            operand.value += operand.offset;
        }
        break;
    }
    case ok::Dyn:
    case ok::DynAddress:
        operand = ScratchSlotOperand(procedure, operand);
        // Taken out of offset now, because the common end of this method writes reference back
        // into that member.
        reference = static_cast<uint16_t>(operand.offset);
        break;
    case ok::VarAddress: {
        const uint16_t id = static_cast<uint16_t>(operand.value);
        bool isBit = false;
        const uint16_t address = identifiers_.GetIdAddress(id, isBit);
        reference = sink_.AddScratchRef(address, SizeOf(operand), id, ref_kind::Identifier);
        const uint32_t value = static_cast<uint32_t>(address + operand.offset);
        // The address of an array placed beyond the reach of one-byte pointers is a constant
        // address to the parser when it knows the place; one placed after its use would lose its
        // bank in such a pointer.
        if (regs_.pointerHigh == kNoRegister && identifiers_.IdHasAttribute(id_attr::Array, id) &&
            part_.BeyondBytePointerReach(value)) {
            diagnostics_.SetErrorContext(ToHex3(value) + " is out of the RAM range of 8-bit pointers");
            throw Ecerror(code::ConstantOutOfRange, "array address beyond the pointer's reach");
        }
        // The allocator keeps every variable whose address is taken where the pointers reach.
        if (regs_.pointerHigh == kNoRegister && part_.BeyondBytePointerReach(address) &&
            !identifiers_.IdHasAttribute(id_attr::All, id) && !identifiers_.IdHasAttribute(id_attr::Al, id))
            InternalError("ADDRESS SCR=" + std::to_string(line), "variable beyond the pointer's reach");
        // Width is judged on the whole address, even when just its high byte is asked for. Address
        // 0x123 is a Word with one-byte pointers too, and its high byte request yields 1.
        const bool wide = part_.PointerSize() > 1 || value > 255;
        operand.value = static_cast<int32_t>(operand.bit == kHighByteOfAddress ? value / 256 : value);
        operand.type = wide ? type_code::Word : type_code::Byte;
        operand.kind = ok::Const;
        break;
    }
    default:
        break;
    }
    // Types of one or two bytes are reduced to the plain byte and word types. Signedness is kept
    // because GetOperandByte needs it to extend negative constants.
    const uint8_t size = SizeOf(operand);
    if (size == 1 && operand.type != type_code::SByte) operand.type = type_code::Byte;
    if (size == 2 && operand.type != type_code::SWord) operand.type = type_code::Word;
    operand.offset = static_cast<int16_t>(reference);
    return operand;
}

// Field types are left out: a bit operand's value is a bit address and cannot be compared with the
// register. FieldOf recognises pointed fields itself.
bool Translator::IsIndirect(const OPERAND_RECORD& operand) const {
    return operand.kind == ok::Addr && operand.value == regs_.indirect && !type_code::IsFieldType(operand.type);
}

// Unlike IsIndirect, this looks at a single byte reference and also accepts the registers that
// step the pointer when accessed.
bool Translator::IsIndirectByte(const ByteRef& byte) const {
    return byte.isFile() && (byte.value == regs_.indirect || byte.value == regs_.preIncrement ||
                             byte.value == regs_.postIncrement || byte.value == regs_.postDecrement);
}

// Asking for a byte may emit code: a field is loaded into W, and a pointed value may involve the
// pointer recorded in w. Callers must therefore request bytes in the order they use them and hold
// nothing needed in W across a field.
ByteRef Translator::GetOperandByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w) {
    if (type_code::IsFieldType(operand.type)) {
        if (n != 0) return ByteRef::Constant(0);
        GenLoadFieldToW(operand, w);
        return ByteRef::InW();
    }
    const unsigned size = SizeOf(operand);
    if (n >= size) {
        // Bytes past the operand's size read as 0, except that negative signed constants continue
        // with 0xFF: byte 1 of the signed byte -2 is 0xFF.
        const bool negative = operand.kind == ok::Const && IsSignedType(operand.type) && operand.value < 0;
        return ByteRef::Constant(negative ? 0xFF : 0);
    }
    return RawByte(operand, n, w);
}

// Does not check n against the operand's size; GetOperandByte does that. For constants n wraps at
// four, so 0x1234 gives 0x34 for byte 0 and again for byte 4.
ByteRef Translator::RawByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w) {
    switch (operand.kind) {
    case ok::Const:
        return ByteRef::Constant((static_cast<uint32_t>(operand.value) >> (8 * (n & 3))) & 0xFF);
    case ok::Addr:
        if (operand.value == regs_.indirect) return IndirectByte(n, w);
        return ByteRef::File(static_cast<uint16_t>(operand.value + n), static_cast<uint16_t>(operand.offset));
    // Layout of a value kept in W: one byte sits in W; two bytes have the low one in W and the
    // high one in scratch byte 3; longer values lie entirely in the scratch bytes. For two bytes,
    // a file copy noted in wFile is preferred, so the low byte can be read after W is reused.
    case ok::W: {
        const unsigned size = SizeOf(operand);
        if (size == 2) {
            if (n == 1) return ByteRef::File(ScratchByte(3).address);
            return w.wFile >= 0 ? ByteRef::File(static_cast<uint16_t>(w.wFile)) : ByteRef::InW();
        }
        if (size >= 3) return ByteRef::File(ScratchByte(n).address);
        return ByteRef::InW();
    }
    default:
        InternalError("OPERAND SCR=" + std::to_string(line_) + " TYPE=" + std::to_string(operand.kind), "bad operand");
    }
}

// Moves the pointer first and then names the plain indirect register, so the byte can be read and
// written again without the pointer stepping. The move stays recorded in w until GenAdjustFsr
// undoes it.
ByteRef Translator::PositionedByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w) {
    if (!IsIndirect(operand)) return GetOperandByte(operand, n, w);
    if (n >= SizeOf(operand)) return GetOperandByte(operand, n, w);
    MovePointerTo(w, static_cast<int>(n));
    return ByteRef::File(regs_.indirect);
}

void Translator::EmitOnByte(Op op, Dest dest, ByteRef file) { sink_.EmitFile(op, dest, file.file()); }

// Emits nothing if the value is already in W. Status flags cannot be relied on afterwards: MOVF
// sets the zero flag, MOVLW does not.
void Translator::LoadToW(ByteRef source) {
    if (source.isW()) return;
    if (source.isConst())
        sink_.Emit(Op::MovLW, source.value & 0xFF);
    else
        sink_.EmitFile(Op::MovF, Dest::W, source.file());
}

// A destination that is not a file needs no code, so a move to W ends with the load.
void Translator::StoreW(ByteRef destination) {
    if (destination.isFile()) sink_.EmitFile(Op::MovWF, destination.file());
}

void Translator::GenJumpByteClearingPointerBank(ByteRef destination, ByteRef source) {
    if (!part_.PlacedArraysWithinBytePointerReach() || regs_.pointerHigh != kNoRegister || !IsIndirectByte(source)) {
        GenMoveByteViaW(destination, source);
        return;
    }
    // The read must come before the bank is cleared, or it would go through a changed pointer. The
    // byte waits in W meanwhile, so setting the bank must leave W alone.
    LoadToW(source);
    SetPointerBank(ByteRef::Constant(0));
    StoreW(destination);
}

void Translator::GenMoveByteViaW(ByteRef destination, ByteRef source) {
    if (destination.isW() && source.isW()) return;
    // Reading one of these registers moves the pointer. A move onto the same register is therefore
    // not empty and must not be dropped.
    const bool steps = source.isFile() && (source.value == regs_.preIncrement || source.value == regs_.postIncrement ||
                                           source.value == regs_.postDecrement);
    if (source.sameFileAs(destination) && !steps) return;
    // Clearing saves the load but leaves W as it was, so callers cannot count on W holding the
    // moved byte afterwards.
    if (destination.isFile() && source.isConst() && (source.value & 0xFF) == 0) {
        sink_.EmitFile(Op::ClrF, destination.file());
        return;
    }
    if (destination.isFile() && source.isFile()) {
        MoveFileToFile(destination, source);
        return;
    }
    LoadToW(source);
    StoreW(destination);
}

void Translator::GenCopyToFile(FileRef low, FileRef high, uint16_t type, const OPERAND_RECORD& operand) {
    // The destination's type decides how many bytes are written. If an operand in memory is
    // shorter, GetOperandByte supplies 0 for the high byte.
    const bool twoBytes = types_.TypeByteSize(type) == 2;
    WRecord w;
    switch (operand.kind) {
    case ok::Const:
        sink_.Emit(Op::MovLW, static_cast<uint16_t>(operand.value & 0xFF));
        sink_.EmitFile(Op::MovWF, low);
        if (twoBytes) {
            sink_.Emit(Op::MovLW, static_cast<uint16_t>((operand.value >> 8) & 0xFF));
            sink_.EmitFile(Op::MovWF, high);
        }
        return;
    case ok::Addr:
        // A value behind the pointer is read byte by byte, the pointer stepping as a whole.
        LoadToW(GetOperandByte(operand, 0, w));
        sink_.EmitFile(Op::MovWF, low);
        if (twoBytes) {
            LoadToW(GetOperandByte(operand, 1, w));
            sink_.EmitFile(Op::MovWF, high);
        }
        GenAdjustFsr(w);
        return;
    case ok::W:
        // The low byte has to be stored first, because fetching the high byte from scratch byte 3
        // overwrites W. If high is that scratch byte, the value is already in place.
        sink_.EmitFile(Op::MovWF, low);
        if (twoBytes && high.address != ScratchByte(3).address) {
            sink_.EmitFile(Op::MovF, Dest::W, ScratchByte(3));
            sink_.EmitFile(Op::MovWF, high);
        }
        return;
    default:
        InternalError("MOVEBAD SCR=" + std::to_string(line_) + " TYPE=" + std::to_string(operand.kind), "bad move");
    }
}

// In this range the type code is the width in bits: code 3 gives (1 << 3) - 1 = 0x07. Other types
// get the full byte mask.
uint8_t Translator::OperandBitMask(uint16_t type) {
    if (type >= type_code::Bit && type <= 7) return static_cast<uint8_t>((1u << type) - 1);
    return 0xFF;
}

// Locates the byte, bit position and mask of a field. A bit operand carries a bit address, so 267
// splits into byte 33 and position 3; wider fields have a byte address and their position in the
// bit member.
FieldPlace Translator::FieldOf(const OPERAND_RECORD& operand, WRecord& w) {
    FieldPlace place;
    place.mask = OperandBitMask(operand.type);
    if (operand.kind == ok::W) {
        place.byte = ByteRef::InW();
        return place;
    }
    uint16_t address = static_cast<uint16_t>(operand.value);
    place.position = operand.bit & 7;
    if (operand.type == type_code::Bit) {
        address = static_cast<uint16_t>(operand.value / 8);
        place.position = operand.value % 8;
    }
    // Tested after the division, so that a single bit behind the pointer is recognised too. The
    // pointer goes back to the first byte, where the field lies.
    if (address == regs_.indirect) {
        MovePointerTo(w, 0);
        place.byte = ByteRef::File(regs_.indirect);
    } else {
        place.byte = ByteRef::File(address, static_cast<uint16_t>(operand.offset));
    }
    return place;
}

// The field right-aligned in W.
void Translator::GenLoadFieldToW(const OPERAND_RECORD& operand, WRecord& w) {
    const uint8_t mask = OperandBitMask(operand.type);
    if (operand.kind == ok::Const) {
        sink_.Emit(Op::MovLW, static_cast<uint16_t>(operand.value & mask));
        return;
    }
    const FieldPlace field = FieldOf(operand, w);
    LoadToW(field.byte);
    unsigned p = field.position;
    const FileRef scratch = ScratchByte(0);
    // Shifting works on a file register, so scratch byte 0 is overwritten whenever the field does
    // not start at bit 0.
    if (p > 0) sink_.EmitFile(Op::MovWF, scratch);
    // Swapping nibbles stands for four rotations. For position 5 and width 3, 0xB4 becomes 0x4B,
    // one rotation brings 101 to the bottom, and the mask leaves 5. The last step targets W, which
    // saves a reload.
    if (p >= 4) {
        sink_.EmitFile(Op::SwapF, p == 4 ? Dest::W : Dest::F, scratch);
        p -= 4;
    }
    for (unsigned k = 0; k < p; ++k) sink_.EmitFile(RotateRightOp(), k + 1 == p ? Dest::W : Dest::F, scratch);
    // Removes the neighbouring bits and whatever the rotations brought in at the top.
    if (mask != 0xFF) sink_.Emit(Op::AndLW, mask);
}

// Rewrites the field's byte with the other bits preserved. With resultInW the merged byte is left
// in W and the file is not written. Except for a constant source, scratch byte 0 is overwritten.
void Translator::GenStoreBitField(const FieldPlace& field, const OPERAND_RECORD& source, WRecord& w, bool resultInW) {
    const unsigned b = field.position;
    const uint8_t m = field.mask;
    // Ones where the old bits stay: mask 7 at position 2 gives 0xE3, and a constant 5 is then
    // merged in as 0x14.
    const uint8_t keep = static_cast<uint8_t>(~(m << b));
    const FileRef scratch = ScratchByte(0);
    if (source.kind == ok::Const) {
        sink_.Emit(Op::MovLW, keep);
        EmitOnByte(Op::AndWF, Dest::W, field.byte);
        sink_.Emit(Op::IorLW, static_cast<uint16_t>(((source.value & m) << b) & 0xFF));
        if (!resultInW) StoreW(field.byte);
        return;
    }
    ByteRef value = GetOperandByte(source, 0, w);
    unsigned r = b;
    if (b < 4) {
        LoadToW(value);
        sink_.Emit(Op::AndLW, m);
    } else {
        // The nibble swap needs a file operand, so a value in W is parked in scratch first.
        if (value.isW()) {
            sink_.EmitFile(Op::MovWF, scratch);
            value = ByteRef::File(scratch.address);
        }
        EmitOnByte(Op::SwapF, Dest::W, value);
        // The mask moves up with the swapped value. For 5 going to position 5 under mask 7, the
        // swap gives 0x50, 0x70 keeps it, and the one remaining rotation makes 0xA0.
        sink_.Emit(Op::AndLW, static_cast<uint16_t>((m * 16) & 0xFF));
        r = b - 4;
    }
    sink_.EmitFile(Op::MovWF, scratch);
    if (r > 0) {
        // The rotation takes in the carry, so it must start at 0. One clear is enough while the
        // shifted field fits in the byte, since each rotation then pushes a 0 out.
        EmitBitAddress(Op::BCF, regs_.statusCarryBit);
        for (unsigned k = 0; k < r; ++k) sink_.EmitFile(RotateLeftOp(), Dest::F, scratch);
    }
    sink_.Emit(Op::MovLW, keep);
    EmitOnByte(Op::AndWF, Dest::W, field.byte);
    sink_.EmitFile(Op::IorWF, Dest::W, scratch);
    if (!resultInW) StoreW(field.byte);
}

// Lets a generator compute into W as if the target were an ordinary byte. The returned field must
// be handed to StoreBitFieldTarget afterwards; for other types result is untouched and nothing is
// returned.
std::optional<OPERAND_RECORD> Translator::TakeBitFieldTarget(OPERAND_RECORD& result) {
    if (!type_code::IsFieldType(result.type)) return std::nullopt;
    OPERAND_RECORD field = result;
    result = NewWOperandTyped(type_code::Byte);
    return field;
}

void Translator::StoreBitFieldTarget(const std::optional<OPERAND_RECORD>& field, WRecord& w) {
    if (!field) return;
    // The pointer is brought back first because the fresh record below knows nothing of the steps
    // counted in w. The computed value is still in W at this point and must survive the
    // adjustment.
    GenAdjustFsr(w);
    WRecord fieldRecord;
    GenStoreBitField(FieldOf(*field, fieldRecord), NewWOperandTyped(type_code::Byte), fieldRecord);
    GenAdjustFsr(fieldRecord);
}

// Notes where a copy of W lies, so RawByte can read the low byte of a two-byte value from there.
// The note goes stale once that file is overwritten.
void Translator::EmitMovwfCached(WRecord& w, FileRef file) {
    sink_.EmitFile(Op::MovWF, file);
    w.wFile = file.address;
}

// fsrStep is the pointer's present distance from the start of the value, so just the difference is
// emitted: from 1 to 3 steps by 2, from 2 to 0 by -2.
void Translator::MovePointerTo(WRecord& w, int step) {
    if (step != w.fsrStep) StepPointer(step - w.fsrStep, 0);
    w.fsrStep = step;
}

void Translator::GenAdjustFsr(WRecord& w) {
    if (w.fsrStep == 0) return;
    // With one-byte pointers only the low byte of the pointer register is ever loaded, so the
    // pointer must come back below the 256-byte boundary it may have crossed: such steps are kept.
    const uint16_t flags = part_.PointerSize() <= 1 ? 0 : isa::InsnFlag::PointerStep;
    StepPointer(-w.fsrStep, flags);
    w.fsrStep = 0;
}

// Otherwise no code is emitted and the distance stays recorded in w, with the pointer left where
// it is.
void Translator::GenPendingFsrStep(WRecord& w) {
    if (indirectStillUsed_ || part_.PointerSize() <= 1) GenAdjustFsr(w);
}

// Expects a resolved bit operand: value must be a bit address and offset its scratch reference.
// Besides existing pins, bits of volatile identifiers count; without a reference the answer is
// false.
bool Translator::IsPortPinOperand(const OPERAND_RECORD& bit) const {
    if (bit.kind != ok::Addr) return false;
    if (part_.PinExists(static_cast<uint16_t>(bit.value / 8), bit.value % 8)) return true;
    const SCRATCH_REF* ref = sink_.list().scratchRef(static_cast<uint16_t>(bit.offset));
    return ref != nullptr && ref->kind == ref_kind::Identifier && identifiers_.IsVolatileId(ref->type);
}

uint16_t Translator::BitAddressOf(const OPERAND_RECORD& bit) const {
    // A value in W is represented by bit 0 of the W register's own address.
    if (bit.kind == ok::W) return static_cast<uint16_t>(regs_.wreg * 8);
    return static_cast<uint16_t>(bit.value);
}

bool Translator::BitLiesIn(uint16_t bitAddress, const OPERAND_RECORD& operand) const {
    if (operand.kind != ok::Addr) return false;
    const uint16_t byte = bitAddress / 8;
    if (IsIndirect(operand)) return byte == regs_.indirect;
    // The size is raised to at least 1 so that an operand reported as size 0 still covers its own
    // byte. Bit 267 lies in byte 33 and so within a two-byte operand at 32.
    const unsigned size = std::max<unsigned>(SizeOf(operand), 1);
    return byte >= operand.value && byte < operand.value + size;
}

// For other kinds offset is not taken as a reference, and 0 is returned.
uint16_t Translator::BitReference(const OPERAND_RECORD& bit) const {
    return bit.kind == ok::Addr ? static_cast<uint16_t>(bit.offset) : 0;
}

// Splits the address for the instruction: 267 becomes file 33, bit 3.
void Translator::EmitBitAddress(Op op, uint16_t bitAddress, uint16_t reference) {
    sink_.EmitBit(op, {static_cast<uint16_t>(bitAddress / 8), reference}, bitAddress % 8);
}

}  // namespace zul::compiler
