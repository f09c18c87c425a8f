// Increment and decrement.
//
// In: resolved INC, DEC, INC PREL and DEC PREL items: A the variable (or the value behind the
// pointer), C the step when it is a constant. The PREL forms also leave the old value as a W value.
// Out: the byte, 16-bit, 32-bit, bit-field and pointer-indirect forms.
#include "Translator.h"

#include "CodeLabels.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
namespace ok = operand_kind;
namespace pk = pr_kind;

namespace {}  // namespace

// Emits the code that adds a step to an operand, or subtracts it, in place, choosing the sequence
// by width, step size and whether the operand is reached through a pointer. The PREL forms save
// the old value before the first change: a direct 16-bit operand ends with its old low byte in W
// and its high byte in scratch byte 3, a 32-bit one with its bytes in scratch 0 to 3. Byte
// accesses share one W record, which the closing FSR step consumes after the last access.
void Translator::INCDEC(const ResolvedItem& item, uint32_t index) {
    const OPERAND_RECORD& a = item.a;
    if (a.kind != ok::Addr) InternalError("INCDEC SCR=" + std::to_string(line_), "INCDEC");
    // A step that is not a constant operand counts as 1.
    const uint32_t step = item.c.kind == ok::Const ? static_cast<uint32_t>(item.c.value) : 1;
    const bool increment = item.kind == pk::Inc || item.kind == pk::IncPrel;
    const bool post = item.kind == pk::IncPrel || item.kind == pk::DecPrel;
    // The old value counts as used when another item follows on the same source line.
    const bool oldValueUsed = post && index + 1 <= lastIndex() && ItemAt(index + 1).line == ItemAt(index).line;
    const unsigned size = SizeOf(a);
    WRecord w;
    const FileRef s0 = ScratchByte(0);
    const FileRef s1 = ScratchByte(1);
    const FileRef s3 = ScratchByte(3);
    auto byteOf = [&](unsigned n) { return PositionedByte(a, n, w); };
    auto saveByte = [&](unsigned n, FileRef to) {
        LoadToW(byteOf(n));
        sink_.EmitFile(Op::MovWF, to);
    };
    auto skipOn = [&](Op test, uint16_t bit) { EmitBitAddress(test, bit); };

    // One literal add replaces three or more single steps, but it overwrites W, so it is barred
    // when the old value is still wanted there.
    if (size == 1 && step >= 3 && !oldValueUsed && !type_code::IsFieldType(a.type)) {
        // Subtraction adds the two's complement: step 5 gives 251, and 7 + 251 leaves 2 in the
        // byte.
        sink_.Emit(Op::MovLW, static_cast<uint16_t>((increment ? step : 256 - (step & 0xFF)) & 0xFF));
        EmitOnByte(Op::AddWF, Dest::F, byteOf(0));
    } else if (type_code::IsFieldType(a.type)) {
        // Each repetition adds the field's unit (or its all-ones, which subtracts one) inside the mask.
        const FieldPlace field = FieldOf(a, w);
        // With mask 3 at position 2, inPlace is 0x0C and the unit is 0x04 up or 0x0C down.
        // Decrementing a field of 1 gives 0x04 + 0x0C = 0x10, which masks to 0; a field of 0 wraps
        // to 3.
        const uint8_t inPlace = static_cast<uint8_t>((field.mask << field.position) & 0xFF);
        const uint8_t unit = increment ? static_cast<uint8_t>(1u << field.position) : inPlace;
        for (uint32_t k = 0; k < (step & 0xFF); ++k) {
            // Only the first repetition may save the byte, since later ones would see a changed
            // field.
            if (post && k == 0) {
                LoadToW(field.byte);
                sink_.EmitFile(Op::MovWF, s1);
            }
            AddLiteralToFile(field.byte, unit);
            // Drops the neighbouring bits and any carry out of the field; the neighbours are then
            // merged back from the byte itself.
            sink_.Emit(Op::AndLW, inPlace);
            sink_.EmitFile(Op::MovWF, s0);
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(0xFF - inPlace));
            EmitOnByte(Op::AndWF, Dest::W, field.byte);
            sink_.EmitFile(Op::IorWF, Dest::W, s0);
            StoreW(field.byte);
        }
        if (post) {
            // The old value of the field, right-aligned, from the byte saved before the change.
            OPERAND_RECORD old = a;
            old.offset = 0;
            if (a.type == type_code::Bit) {
                // A bit operand is addressed as byte * 8 + bit, so bit 3 of byte 0x20 is 259;
                // other field types keep byte and bit apart.
                old.value = s1.address * 8 + static_cast<int32_t>(field.position);
            } else {
                old.value = s1.address;
                old.bit = static_cast<uint8_t>(field.position);
            }
            // A separate record keeps this load out of w, which still has to describe the operand
            // for the FSR step at the end.
            WRecord scratch;
            GenLoadFieldToW(old, scratch);
        }
    } else if (size == 4 && IsIndirect(a)) {
        GenIncDecIndirect32(increment, post, step, w);
    } else if (size == 4) {
        if (post) {
            for (unsigned n = 4; n-- > 0;) saveByte(n, ScratchByte(n));
        }
        // The zero tests rely on a step of at least 1: without a carry the low sum cannot be zero,
        // so Z is clear and the upper bytes are skipped too. 0x0000FFFF + 1 clears bytes 0 and 1,
        // then raises byte 2 to 1 and stops.
        if (increment && step >= 1 && step <= 255) {
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(step));
            EmitOnByte(Op::AddWF, Dest::F, byteOf(0));
            skipOn(Op::BTFSC, regs_.statusCarryBit);
            EmitOnByte(Op::IncF, Dest::F, byteOf(1));
            for (unsigned n = 2; n < 4; ++n) {
                skipOn(Op::BTFSC, regs_.statusZeroBit);
                EmitOnByte(Op::IncF, Dest::F, byteOf(n));
            }
        } else if (!increment && step == 1) {
            // W stays 0xFF for the whole chain. Carry clear means a borrow; once a byte sets it,
            // the remaining adds are skipped and carry stays set. 0x00010000 becomes 0x0000FFFF
            // with byte 3 untouched.
            sink_.Emit(Op::MovLW, 0xFF);
            EmitOnByte(Op::AddWF, Dest::F, byteOf(0));
            for (unsigned n = 1; n < 4; ++n) {
                skipOn(Op::BTFSS, regs_.statusCarryBit);
                EmitOnByte(Op::AddWF, Dest::F, byteOf(n));
            }
        } else if (step != 0) {
            // Any other step: a byte chain with the carry (borrow) passed along.
            for (unsigned n = 0; n < 4; ++n) {
                const ByteRef x = byteOf(n);
                const ByteRef k = ByteRef::Constant((step >> (8 * n)) & 0xFF);
                if (increment) {
                    // The lowest byte has no incoming carry, so it takes a plain add; the later
                    // bytes must follow in ascending order.
                    if (n == 0) {
                        LoadToW(k);
                        EmitOnByte(Op::AddWF, Dest::F, x);
                    } else {
                        AddWithCarry(x, x, k);
                    }
                } else {
                    SubtractByte(x, x, k, n > 0);
                }
            }
        }
    } else if (size == 2 && IsIndirect(a)) {
        GenIncDecIndirect16(increment, post, step, w);
    } else if (size == 2 && step == 1) {
        // Only the high byte needs a scratch place, because INCF and DECF on a file leave the old
        // low byte in W.
        if (post) saveByte(1, s3);
        if (increment) {
            if (item.kind == pk::IncPrel) LoadToW(byteOf(0));
            EmitOnByte(Op::IncF, Dest::F, byteOf(0));
            skipOn(Op::BTFSC, regs_.statusZeroBit);
            EmitOnByte(Op::IncF, Dest::F, byteOf(1));
        } else {
            // This load serves twice: it sets Z when the low byte is 0, meaning a borrow, and
            // leaves the old low byte in W. The high byte must therefore change first: 0x0200
            // becomes 0x01FF.
            LoadToW(byteOf(0));
            skipOn(Op::BTFSC, regs_.statusZeroBit);
            EmitOnByte(Op::DecF, Dest::F, byteOf(1));
            EmitOnByte(Op::DecF, Dest::F, byteOf(0));
        }
    } else if (size == 2) {
        if (post) {
            saveByte(1, s3);
            saveByte(0, s0);
        }
        const uint32_t s = step & 0xFFFF;
        // Zero must stay out: a decrement would add 0 without a carry, and the high byte would
        // wrongly drop by one.
        if (s != 0 && s <= 255) {
            sink_.Emit(Op::MovLW, static_cast<uint16_t>(increment ? s : 256 - s));
            EmitOnByte(Op::AddWF, Dest::F, byteOf(0));
            // After adding 256 - s, a clear carry means a borrow: low byte 3 less 5 gives 254 and
            // lowers the high byte.
            skipOn(increment ? Op::BTFSC : Op::BTFSS, regs_.statusCarryBit);
            EmitOnByte(increment ? Op::IncF : Op::DecF, Dest::F, byteOf(1));
        } else if (s != 0) {
            // A step of more than one byte.
            const ByteRef low = byteOf(0);
            if (increment) {
                sink_.Emit(Op::MovLW, static_cast<uint16_t>(s & 0xFF));
                EmitOnByte(Op::AddWF, Dest::F, low);
                const ByteRef high = byteOf(1);
                AddWithCarry(high, high, ByteRef::Constant(s >> 8));
            } else {
                SubtractByte(low, low, ByteRef::Constant(s & 0xFF), false);
                const ByteRef high = byteOf(1);
                SubtractByte(high, high, ByteRef::Constant(s >> 8), true);
            }
        }
        // The arithmetic used W, so the old low byte is fetched back.
        if (post) sink_.EmitFile(Op::MovF, Dest::W, s0);
    } else {
        const ByteRef x = byteOf(0);
        if (post) LoadToW(x);
        // Single steps leave W alone, so an old value loaded before them survives.
        for (uint32_t k = 0; k < (step & 0xFF); ++k) EmitOnByte(increment ? Op::IncF : Op::DecF, Dest::F, x);
    }
    GenPendingFsrStep(w);
}

}  // namespace zul::compiler
