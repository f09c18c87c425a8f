// The translator item by item: the instruction sequences each generator gives, the driver's
// grouping, pre-pass, constant folding and internal errors.
#include "TranslatorHarness.h"

#include "CodeGenerator.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "Translator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zul::compiler::testing {
namespace {

using namespace type_code;
using Lines = std::vector<std::string>;
namespace pk = pr_kind;

// The type counts as much as the value: K(-1, SByte) is extended with its sign, and 0x100 has to
// be given as a Word.
OPERAND_RECORD K(int32_t value, uint16_t type = Byte) { return NewConstOperandTyped(value, type); }
OPERAND_RECORD Lab(uint16_t label) { return NewLabelOperand(label); }
OPERAND_RECORD W(uint16_t type = Byte) { return NewWOperandTyped(type); }
OPERAND_RECORD None() { return NewNoneOperand(); }
OPERAND_RECORD Reg(uint16_t address, uint16_t type = Byte) { return NewRegOperandTyped(address, type); }
// A bit of a byte variable: the bit number in the offset.
OPERAND_RECORD BitOf(const OPERAND_RECORD& byte, int bit) {
    // The offset of a bit operand counts bits, so bit 3 of a byte at offset 1 becomes offset 11.
    // The bit member then holds kBitInOffset instead of a position, which tells this form from a
    // field.
    OPERAND_RECORD operand = byte;
    operand.type = Bit;
    operand.offset = static_cast<int16_t>(byte.offset * 8 + bit);
    operand.bit = kBitInOffset;
    return operand;
}
// A bit field keeps its width in the type and the position of its lowest bit in the bit member.
// Field(x, 3, 2) covers bits 2 to 4, so the listings mask it with 0x1C and keep the rest with
// 0xE3.
OPERAND_RECORD Field(const OPERAND_RECORD& byte, uint16_t width, uint8_t position) {
    OPERAND_RECORD operand = byte;
    operand.type = width;
    operand.bit = position;
    return operand;
}

// The fixture of the single-item tests. GoogleTest builds a new one for each test, so items,
// labels and variables start afresh and the expected listings can name fixed labels such as L1.
class Translate : public ::testing::Test {
protected:
    // Translates what the test has added and returns the instruction text. A test adds its items
    // first and calls this once. The check does not stop the test, so after a failed translation
    // the listing is still compared and the error context is printed as well.
    Lines run() {
        EXPECT_EQ(h.Translate(), code::NoErrors) << h.session().diagnostics().errorContext();
        return h.Listing();
    }
    // The address is chosen by the test, so that the expected instructions can name each byte of
    // the variable.
    OPERAND_RECORD var(uint16_t address, uint16_t type) { return h.Var(h.Variable(address, type)); }

    TranslatorHarness h;
};

// --- moves ---

TEST_F(Translate, MovesOfBytesWordsAndSignedValues) {
    const OPERAND_RECORD a = var(0x20, Word), b = var(0x22, Byte);
    h.Add(pk::Move, a, b);
    EXPECT_EQ(run(), (Lines{"CLRF 0x21", "MOVFF 0x22,0x20"}));
}

// DECF turns the cleared high byte into 0xFF when bit 7 of the copied low byte is set, and BTFSC
// skips it otherwise. With 0x80 (-128) in 0x22 the word becomes 0xFF80; with 0x7F it stays 0x007F.
TEST_F(Translate, SignedWideningTestsTheSignAfterTheMove) {
    const OPERAND_RECORD a = var(0x20, SWord), b = var(0x22, SByte);
    h.Add(pk::Move, a, b);
    EXPECT_EQ(run(), (Lines{"CLRF 0x21", "MOVFF 0x22,0x20", "BTFSC 0x20,7", "DECF 0x21,F"}));
}

// -1 as an SByte fills all four bytes with 0xFF, and no sign test is left for run time. The bytes
// are stored from the highest address down.
TEST_F(Translate, ASignedConstantIsExtendedAtCompileTime) {
    h.Add(pk::Move, var(0x20, SDWord), K(-1, SByte));
    EXPECT_EQ(run(), (Lines{"MOVLW 0xFF", "MOVWF 0x23", "MOVLW 0xFF", "MOVWF 0x22", "MOVLW 0xFF", "MOVWF 0x21",
                            "MOVLW 0xFF", "MOVWF 0x20"}));
}

// The sign comes from the source's type although the destination is unsigned: 0xFF in 0x22 gives
// 0xFFFF.
TEST_F(Translate, MoveSignExtendsIntoAnUnsignedWiderType) {
    h.Add(pk::MoveSE, var(0x20, Word), var(0x22, SByte));
    EXPECT_EQ(run(), (Lines{"CLRF 0x21", "MOVFF 0x22,0x20", "BTFSC 0x20,7", "DECF 0x21,F"}));
}

TEST_F(Translate, ABitBecomesZeroOrOne) {
    const OPERAND_RECORD flags = var(0x30, Byte);
    h.Add(pk::Move, var(0x20, Word), BitOf(flags, 3));
    EXPECT_EQ(run(), (Lines{"CLRF 0x20", "BTFSC 0x30,3", "INCF 0x20,F", "CLRF 0x21"}));
}

// Clearing 0x20 first, as the test above does with its destination, would wipe the bit before it
// is read. The result is built in W and stored last.
TEST_F(Translate, ABitOfTheDestinationItselfIsTestedBeforeTheDestinationChanges) {
    const OPERAND_RECORD x = var(0x20, Byte);
    h.Add(pk::Move, x, BitOf(x, 3));
    EXPECT_EQ(run(), (Lines{"MOVLW 0x00", "BTFSC 0x20,3", "MOVLW 0x01", "MOVWF 0x20"}));
}

TEST_F(Translate, ABitIntoWAndTheZeroFlagIntoAFile) {
    h.Add(pk::Move, W(), BitOf(var(0x30, Byte), 1), K(1));  // the complement of the bit
    // 0xFD8 is STATUS and bit 2 its zero flag. The 0 has to come from MOVLW, which leaves the
    // flags alone; a CLRF would set Z before the test could read it. XORLW changes Z too, but only
    // after the skip has used it.
    h.Add(pk::Move, var(0x20, Byte), BitOf(Reg(0xFD8), 2));
    EXPECT_EQ(run(), (Lines{"MOVLW 0x00", "BTFSS 0x30,1", "MOVLW 0x01", "MOVLW 0x00", "BTFSC STATUS,Z", "XORLW 0x01",
                            "MOVWF 0x20"}));
}

// The sign bit is flipped only when the exponent byte is not 0, so that a negated zero is four zero
// bytes.
TEST_F(Translate, AFloatNegatedIntoAnotherFloatFlipsTheSignBit) {
    // The constant 255 as third operand asks for the negation. TSTFSZ skips the XORLW when 0x24 is
    // 0, so the second byte is then copied unchanged; with 0x80 in 0x24, a second byte of 0x20
    // becomes 0xA0.
    h.Add(pk::Move, var(0x20, Float), var(0x24, Float), K(255));
    EXPECT_EQ(run(), (Lines{"MOVFF 0x24,0x20", "MOVF 0x25,W", "TSTFSZ 0x24", "XORLW 0x80", "MOVWF 0x21",
                            "MOVFF 0x26,0x22", "MOVFF 0x27,0x23"}));
}

TEST_F(Translate, BytePartsAreComposedMostSignificantFirst) {
    const OPERAND_RECORD high = var(0x30, Byte), low = var(0x31, Byte);
    h.Add(pk::MovePart, var(0x20, Word), high, low);
    h.NextStatement();
    // The two parts fill only the lower half of the DWord, so the bytes above them, 0x26 and 0x27,
    // have to be cleared.
    h.Add(pk::MovePart, var(0x24, DWord), high, low);
    h.NextStatement();
    h.Add(pk::MovePart, var(0x28, Byte), var(0x2A, Word), K(1001));  // byte 1 of a word
    EXPECT_EQ(run(), (Lines{"MOVFF 0x30,0x21", "MOVFF 0x31,0x20", "MOVFF 0x30,0x25", "MOVFF 0x31,0x24", "CLRF 0x26",
                            "CLRF 0x27", "MOVFF 0x2B,0x28"}));
}

// The byte is widened before it is complemented, so 0x0F means 0x000F and gives 0xFFF0. CLRF
// followed by DECF makes the 0xFF of the high byte without using W.
TEST_F(Translate, TheComplementOfAByteIntoAWordHasAllOnesAbove) {
    h.Add(pk::Not, var(0x20, Word), var(0x22, Byte));
    EXPECT_EQ(run(), (Lines{"MOVF 0x22,W", "MOVWF 0x20", "COMF 0x20,F", "CLRF 0x21", "DECF 0x21,F"}));
}

TEST_F(Translate, TheComplementInPlaceAndIntoW) {
    const OPERAND_RECORD x = var(0x20, Word);
    h.Add(pk::Not, x, x);
    h.NextStatement();
    // A word result in W has its low byte in W and its high byte in s3. The high byte has to be
    // made first because it passes through W too and would overwrite the low byte.
    h.Add(pk::Not, W(Word), x);
    EXPECT_EQ(run(), (Lines{"COMF 0x20,F", "COMF 0x21,F", "MOVF 0x21,W", "MOVWF s3", "COMF s3,F", "MOVF 0x20,W",
                            "XORLW 0xFF"}));
}

TEST_F(Translate, ABitFieldIsLoadedRightAlignedAndStoredUnderItsMask) {
    const OPERAND_RECORD x = var(0x20, Byte);
    // SWAPF brings bit 5 down to bit 1 and RRCF brings it to bit 0. The mask 0x07 then removes the
    // neighbouring bits and the old carry that was rotated into bit 7. With 0xA0 in x this goes
    // 0x0A, then 5 in the low bits, then 5.
    h.Add(pk::Move, W(), Field(x, 3, 5));
    h.NextStatement();
    // The constant is moved to the field's place at compile time, 5 << 2 = 0x14, and is put in
    // after 0xE3 has cleared bits 2 to 4. The other five bits of x keep their values.
    h.Add(pk::Move, Field(x, 3, 2), K(5));
    EXPECT_EQ(run(), (Lines{"MOVF 0x20,W", "MOVWF s0", "SWAPF s0,F", "RRCF s0,W", "ANDLW 0x07", "MOVLW 0xE3",
                            "ANDWF 0x20,W", "IORLW 0x14", "MOVWF 0x20"}));
}

// --- addition, subtraction, logic ---

TEST_F(Translate, AdditionCarriesThroughAddwfc) {
    const OPERAND_RECORD x = var(0x20, Word);
    // INCF sets the carry when 0xFF wraps to 0, and MOVLW does not disturb it, so ADDWFC with 0
    // adds just that carry to the high byte.
    h.Add(pk::Add, x, x, K(1));
    h.NextStatement();
    // The low byte of 0x100 is 0 and can produce no carry, so only the high byte is incremented.
    h.Add(pk::Add, x, x, K(0x100, Word));
    EXPECT_EQ(run(), (Lines{"INCF 0x20,F", "MOVLW 0x00", "ADDWFC 0x21,F", "INCF 0x21,F"}));
}

// The sum of two bytes is a byte even when a word receives it: 200 + 100 gives 44, and the high
// byte is cleared rather than given the carry.
TEST_F(Translate, ByteSumsIntoAWordKeepNoCarry) {
    h.Add(pk::Add, var(0x20, Word), var(0x22, Byte), var(0x23, Byte));
    EXPECT_EQ(run(), (Lines{"MOVF 0x23,W", "ADDWF 0x22,W", "MOVWF 0x20", "CLRF 0x21"}));
}

TEST_F(Translate, SubtractionForwardAndReversed) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x21, Byte);
    // SUBWF takes W from the file register, so the subtrahend x is the operand loaded into W.
    h.Add(pk::Sub, x, y, x);
    h.NextStatement();
    // SUBFWB takes the file register from W and also subtracts a borrow when the carry is clear.
    // Setting the carry first makes it exactly 5 - x, so an x of 2 becomes 3.
    h.Add(pk::Sub, x, K(5), x);
    EXPECT_EQ(run(),
              (Lines{"MOVF 0x20,W", "SUBWF 0x21,W", "MOVWF 0x20", "MOVLW 0x05", "BSF STATUS,C", "SUBFWB 0x20,F"}));
}

// A set carry means no borrow, which is what subtracting the low byte 0 would leave behind. The
// low byte must be stored before MOVLW reuses W. For 0x0234 the low byte stays 0x34 and the high
// byte is 2 - 1, giving 0x0134.
TEST_F(Translate, SubtractingZeroFromALowByteInWBorrowsNothing) {
    h.Add(pk::Sub, var(0x20, Word), W(Word), K(0x100, Word));
    EXPECT_EQ(run(), (Lines{"BSF STATUS,C", "MOVWF 0x20", "MOVLW 0x01", "SUBWFB s3,W", "MOVWF 0x21"}));
}

TEST_F(Translate, NegationInPlace) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x22, Word);
    h.Add(pk::Sub, x, K(0), x);
    h.NextStatement();
    // A word is negated as its complement plus one. INCF leaves Z set only if the low byte wrapped
    // to 0, and then the high byte gets the carry: 0x0100 becomes 0xFEFF, then 0xFF00.
    h.Add(pk::Sub, y, K(0), y);
    EXPECT_EQ(run(),
              (Lines{"NEGF 0x20", "COMF 0x22,F", "COMF 0x23,F", "INCF 0x22,F", "BTFSC STATUS,Z", "INCF 0x23,F"}));
}

TEST_F(Translate, SingleBitMasksInPlaceBecomeBitInstructions) {
    const OPERAND_RECORD x = var(0x20, Byte);
    h.Add(pk::BitOr, x, x, K(0x08));
    h.NextStatement();
    h.Add(pk::BitAnd, x, x, K(0xF7));
    h.NextStatement();
    // An AND with 0xFF changes no bit and leaves no instruction in the listing.
    h.Add(pk::BitAnd, x, x, K(0xFF));
    h.NextStatement();
    // 0x30 has two bits set, so no single bit instruction fits and the mask goes through W.
    h.Add(pk::Xor, x, x, K(0x30));
    EXPECT_EQ(run(), (Lines{"BSF 0x20,3", "BCF 0x20,3", "MOVLW 0x30", "XORWF 0x20,F"}));
}

// Both halves are computed in W. The low result waits in s0 while the high one is made and moved
// to s3, and comes back to W last, where a word result has its low byte.
TEST_F(Translate, AWordLogicResultInWKeepsItsLowByteAside) {
    h.Add(pk::BitAnd, W(Word), var(0x20, Word), var(0x22, Word));
    EXPECT_EQ(run(), (Lines{"MOVF 0x20,W", "ANDWF 0x22,W", "MOVWF s0", "MOVF 0x21,W", "ANDWF 0x23,W", "MOVWF s3",
                            "MOVF s0,W"}));
}

// --- increment and decrement ---

TEST_F(Translate, IncrementsOfBytesAndWords) {
    const OPERAND_RECORD x = var(0x20, Byte), w = var(0x22, Word), p = var(0x24, Word);
    h.Add(pk::Inc, x, x);
    h.NextStatement();
    h.Add(pk::Inc, x, x, K(5));
    h.NextStatement();
    // The borrow is found before the low byte changes: if it is 0, the decrement will wrap it and
    // the high byte must go down as well. 0x0100 becomes 0x00FF.
    h.Add(pk::Dec, w, w);
    h.NextStatement();
    // For a step other than 1 the low byte is added through W, and the carry out of it decides
    // whether the high byte goes up.
    h.Add(pk::Inc, p, p, K(2));
    EXPECT_EQ(run(), (Lines{"INCF 0x20,F", "MOVLW 0x05", "ADDWF 0x20,F", "MOVF 0x22,W", "BTFSC STATUS,Z", "DECF 0x23,F",
                            "DECF 0x22,F", "MOVLW 0x02", "ADDWF 0x24,F", "BTFSC STATUS,C", "INCF 0x25,F"}));
}

TEST_F(Translate, APostIncrementWhoseOldValueIsUsedKeepsItInW) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x21, Byte), p = var(0x22, Byte);
    // INCF with the file register as destination does not touch W, so the value loaded before it
    // is still the old one when the next item stores it in y.
    h.Add(pk::IncPrel, x, x);
    h.Add(pk::Move, y, W());
    h.NextStatement();
    // Subtracting 6 is done as adding 0xFA, since 256 - 6 = 250.
    h.Add(pk::DecPrel, p, p, K(6));  // old value not used: the short form
    EXPECT_EQ(run(), (Lines{"MOVF 0x20,W", "INCF 0x20,F", "MOVWF 0x21", "MOVLW 0xFA", "ADDWF 0x22,F"}));
}

TEST_F(Translate, ABitFieldIsIncrementedInsideItsMask) {
    const OPERAND_RECORD x = var(0x20, Byte);
    // ANDLW 0x1C stops a carry out of the field at bit 4 from reaching bit 5, so the field wraps
    // within its three bits. The other bits are taken afresh from 0x20 under 0xE3 and joined to
    // it.
    h.Add(pk::Inc, Field(x, 3, 2), Field(x, 3, 2), K(2));
    const Lines once = {"MOVF 0x20,W", "ADDLW 0x04",   "ANDLW 0x1C", "MOVWF s0",
                        "MOVLW 0xE3",  "ANDWF 0x20,W", "IORWF s0,W", "MOVWF 0x20"};
    // The second time the field's byte is in W already: the peephole pass drops its load.
    Lines twice = once;
    twice.insert(twice.end(), once.begin() + 1, once.end());
    EXPECT_EQ(run(), twice);
}

TEST_F(Translate, AWordBehindThePointerIsIncrementedWithTheWholePointerStepping) {
    // 0xFEF is INDF0, the byte FSR0 points to. The access through POSTINC0 adds 1 to the low byte
    // and moves the pointer to the high byte, which takes the carry. MOVF POSTDEC0,F writes the
    // high byte back unchanged just to return the pointer, on both paths, so the later INDF0 reads
    // the low byte again.
    const OPERAND_RECORD indirect = Reg(0xFEF, Word);
    h.Add(pk::Inc, indirect, indirect);
    h.NextStatement();
    h.Add(pk::Move, var(0x20, Byte), Reg(0xFEF));  // a later use of INDF0
    // The skip over the jump over one instruction becomes the inverted skip.
    EXPECT_EQ(run(), (Lines{"MOVLW 0x01", "ADDWF POSTINC0,F", "BTFSC STATUS,C", "INCF INDF0,F",
                            "L1:", "MOVF POSTDEC0,F", "MOVFF INDF0,0x20"}));
}

// --- shifts ---

TEST_F(Translate, ConstantShiftsInPlace) {
    const OPERAND_RECORD x = var(0x20, Byte), w = var(0x22, Word);
    // A nibble swap is a rotation by 4, and one step back to the left makes it 3 to the right. The
    // mask removes the bits that came round: 0xB4 gives 0x4B, 0x96 and then 0x16, which is 180 / 8
    // = 22.
    h.Add(pk::ShiftRight, x, x, K(3));
    h.NextStatement();
    h.Add(pk::ShiftLeft, w, w, K(1));
    h.NextStatement();
    // A shift by 8 is a byte move. The high byte has to be copied down before it is cleared.
    h.Add(pk::ShiftRight, w, w, K(8));
    EXPECT_EQ(run(), (Lines{"SWAPF 0x20,W", "RLNCF WREG,W", "ANDLW 0x1F", "MOVWF 0x20", "BCF STATUS,C", "RLCF 0x22,F",
                            "RLCF 0x23,F", "MOVFF 0x23,0x22", "CLRF 0x23"}));
}

TEST_F(Translate, ConstantShiftsIntoAnotherVariable) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x21, Byte);
    // Only bit 7 survives a shift right by 7, so the destination is cleared and its bit 0 set if
    // that bit was set.
    h.Add(pk::ShiftRight, y, x, K(7));
    h.NextStatement();
    h.Add(pk::ShiftRight, y, x, K(5));
    h.NextStatement();
    // A count beyond the eight bits of the variable leaves nothing of it, so the result is a plain
    // clear.
    h.Add(pk::ShiftRight, y, x, K(16));
    EXPECT_EQ(run(), (Lines{"CLRF 0x21", "BTFSC 0x20,7", "BSF 0x21,0", "SWAPF 0x20,W", "RRNCF WREG,W", "ANDLW 0x07",
                            "MOVWF 0x21", "CLRF 0x21"}));
}

// An address made in W, parked in a two-byte scratch slot and loaded into FSR0 goes straight into
// FSR0 when nothing reads the slot again: a later statement that writes the slot's low byte and
// reads it back leaves the high byte unread; one that reads the slot whole after that keeps the park.
TEST(TranslateAddressIntoPointer, TheSlotIsFollowedByteByByte) {
    for (const bool highByteReadLater : {false, true}) {
        TranslatorHarness h(5, 2);
        OPERAND_RECORD slot;
        slot.kind = operand_kind::Dyn;
        slot.value = 2;
        slot.type = Word;
        OPERAND_RECORD slotLow = slot;
        slotLow.type = Byte;
        const OPERAND_RECORD base = h.Var(h.Variable(0x24, Word)), y = h.Var(h.Variable(0x22, Byte)),
                             z = h.Var(h.Variable(0x26, Word));
        h.Add(pk::Add, W(Word), base, K(0x30, Word));
        h.Add(pk::Move, slot, W(Word));
        h.Add(pk::Move, Reg(0xFE9), slot);
        // The store through INDF0 uses the pointer, so the address has to reach FSR0 whether or
        // not the slot keeps a copy.
        h.Add(pk::Move, Reg(0xFEF), K(0));
        h.NextStatement();
        // From here on the slot's low byte holds y, so the parked low byte is dead. The high byte
        // is not written again.
        h.Add(pk::Move, slotLow, y);
        h.Add(pk::Move, y, slotLow);
        if (highByteReadLater) {
            h.NextStatement();
            // This word read takes its low byte from y's value but its high byte still from the
            // park, which therefore has to stay.
            h.Add(pk::Move, z, slot);
        }
        EXPECT_EQ(h.Translate(), code::NoErrors);
        const Lines lines = h.Listing();
        // 0x71..0x72: slot 2; its high byte is written only by the park.
        const bool parked = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            // Copying the slot into z also names 0x72. Lines naming z's bytes, 0x26 and 0x27, are
            // left out so that this read is not taken for the park.
            return line.find("0x72") != std::string::npos && line.find("0x26") == std::string::npos &&
                   line.find("0x27") == std::string::npos;
        });
        EXPECT_EQ(parked, highByteReadLater) << ::testing::PrintToString(lines);
    }
}

// A byte shifted by a constant into W, into another byte or in place: rotations that leave the
// carry alone and a nibble swap in W, then one mask; where the carry form is as short (a shift by
// one, a file result by 7) it stays, the bit shifted out left in the carry.
TEST(TranslateByteShift, RotatesInWAndMasksOnce) {
    struct Case {
        uint8_t kind;
        unsigned n;
        char into;  // 'W' (then stored by a move), 'y' another byte, 'x' in place
        // A signed type changes nothing here: the SByte row shifted right by 2 still expects the
        // mask 0x3F, which brings in zeros at the top and not copies of the sign.
        uint16_t type;
        Lines expected;
    };
    // The net rotation of each sequence equals the shift modulo 8. For << 5 the swap turns by 4
    // and RLNCF by one more: 0x07 gives 0x70, then 0xE0, and the mask 0xE0 keeps the three bits
    // that belong there.
    const std::vector<Case> cases = {
        {pk::ShiftRight, 2, 'W', Byte, {"RRNCF 0x20,W", "RRNCF WREG,W", "ANDLW 0x3F", "MOVWF 0x21"}},
        {pk::ShiftRight, 3, 'W', Byte, {"SWAPF 0x20,W", "RLNCF WREG,W", "ANDLW 0x1F", "MOVWF 0x21"}},
        {pk::ShiftRight, 4, 'W', Byte, {"SWAPF 0x20,W", "ANDLW 0x0F", "MOVWF 0x21"}},
        {pk::ShiftRight, 6, 'y', Byte, {"RLNCF 0x20,W", "RLNCF WREG,W", "ANDLW 0x03", "MOVWF 0x21"}},
        {pk::ShiftRight, 7, 'W', Byte, {"RLNCF 0x20,W", "ANDLW 0x01", "MOVWF 0x21"}},
        {pk::ShiftRight, 7, 'x', Byte, {"RLNCF 0x20,W", "ANDLW 0x01", "MOVWF 0x20"}},
        {pk::ShiftRight, 2, 'y', SByte, {"RRNCF 0x20,W", "RRNCF WREG,W", "ANDLW 0x3F", "MOVWF 0x21"}},
        {pk::ShiftLeft, 2, 'y', Byte, {"RLNCF 0x20,W", "RLNCF WREG,W", "ANDLW 0xFC", "MOVWF 0x21"}},
        {pk::ShiftLeft, 3, 'x', Byte, {"SWAPF 0x20,W", "RRNCF WREG,W", "ANDLW 0xF8", "MOVWF 0x20"}},
        {pk::ShiftLeft, 4, 'W', SByte, {"SWAPF 0x20,W", "ANDLW 0xF0", "MOVWF 0x21"}},
        {pk::ShiftLeft, 5, 'y', Byte, {"SWAPF 0x20,W", "RLNCF WREG,W", "ANDLW 0xE0", "MOVWF 0x21"}},
        {pk::ShiftLeft, 6, 'x', Byte, {"RRNCF 0x20,W", "RRNCF WREG,W", "ANDLW 0xC0", "MOVWF 0x20"}},
        {pk::ShiftLeft, 7, 'W', Byte, {"RRNCF 0x20,W", "ANDLW 0x80", "MOVWF 0x21"}},
        // The carry forms that are as short.
        {pk::ShiftLeft, 1, 'x', Byte, {"BCF STATUS,C", "RLCF 0x20,F"}},
        {pk::ShiftRight, 1, 'y', Byte, {"BCF STATUS,C", "RRCF 0x20,W", "MOVWF 0x21"}},
        {pk::ShiftLeft, 7, 'y', Byte, {"CLRF 0x21", "BTFSC 0x20,0", "BSF 0x21,7"}},
    };
    for (const Case& c : cases) {
        TranslatorHarness h;
        const OPERAND_RECORD x = h.Var(h.Variable(0x20, c.type)), y = h.Var(h.Variable(0x21, c.type));
        // A result in W would be seen nowhere, so a second item stores it in y; that is the
        // closing MOVWF 0x21 of these rows.
        if (c.into == 'W') {
            h.Add(c.kind, W(c.type), x, K(c.n));
            h.Add(pk::Move, y, W(c.type));
        } else {
            h.Add(c.kind, c.into == 'x' ? x : y, x, K(c.n));
        }
        EXPECT_EQ(h.Translate(), code::NoErrors);
        EXPECT_EQ(h.Listing(), c.expected) << (c.kind == pk::ShiftLeft ? "<< " : ">> ") << c.n << " into " << c.into;
    }
}

// W := N & k, then 1 << W: the bit made without a loop from N's low bits (1 or 4, doubled, swapped),
// in scratch byte 0 for a W result or straight in a variable; a count in W is kept in scratch byte 1.
TEST(TranslateBitOfCount, StraightLineFromTheCountsBits) {
    {
        TranslatorHarness h;
        const OPERAND_RECORD n = h.Var(h.Variable(0x22, Byte)), m = h.Var(h.Variable(0x21, Byte));
        h.Add(pk::BitAnd, W(), n, K(7));
        // The start value is 1, or 4 if bit 1 of N is set; bit 0 doubles it and bit 2 swaps the
        // nibbles, which multiplies it by 16. N = 7 goes 4, 8, 0x80. The doubling adds W to s0, so
        // W must still hold the start value at that point.
        h.Add(pk::ShiftLeft, W(), K(1), W());
        h.Add(pk::Move, m, W());
        EXPECT_EQ(h.Translate(), code::NoErrors);
        EXPECT_EQ(h.Listing(), (Lines{"MOVLW 0x01", "BTFSC 0x22,1", "MOVLW 0x04", "MOVWF s0", "BTFSC 0x22,0",
                                      "ADDWF s0,F", "BTFSC 0x22,2", "SWAPF s0,F", "MOVF s0,W", "MOVWF 0x21"}));
    }
    {
        TranslatorHarness h;
        const OPERAND_RECORD n = h.Var(h.Variable(0x22, Byte)), m = h.Var(h.Variable(0x21, Byte));
        // The constant may also be the first source of the AND. Mask 5 has no bit 1, so the choice
        // between 1 and 4 disappears: a count of 5 goes 1, 2, 0x20.
        h.Add(pk::BitAnd, W(), K(5), n);
        h.Add(pk::ShiftLeft, m, K(1), W());
        EXPECT_EQ(h.Translate(), code::NoErrors);
        EXPECT_EQ(h.Listing(),
                  (Lines{"MOVLW 0x01", "MOVWF 0x21", "BTFSC 0x22,0", "ADDWF 0x21,F", "BTFSC 0x22,2", "SWAPF 0x21,F"}));
    }
    {
        // The count made in W.
        TranslatorHarness h;
        const OPERAND_RECORD n = h.Var(h.Variable(0x22, Byte)), m = h.Var(h.Variable(0x21, Byte));
        // The count exists only in W, which is needed for building the result, so it is put into
        // s1 and its bits are tested there. Mask 6 rules out odd counts, hence no doubling step; n
        // = 5 gives the count 6 and the result 0x40.
        h.Add(pk::Add, W(), n, K(1));
        h.Add(pk::BitAnd, W(), W(), K(6));
        h.Add(pk::ShiftLeft, m, K(1), W());
        EXPECT_EQ(h.Translate(), code::NoErrors);
        EXPECT_EQ(h.Listing(), (Lines{"INCF 0x22,W", "MOVWF s1", "MOVLW 0x01", "BTFSC s1,1", "MOVLW 0x04", "MOVWF 0x21",
                                      "BTFSC s1,2", "SWAPF 0x21,F"}));
    }
    {
        // A count above 7 or a volatile count keeps the loop.
        TranslatorHarness h;
        // The straight-line form tests N's bits in separate instructions and so reads N several
        // times. A volatile variable may change between those reads, so it is read once and masked
        // in W.
        const OPERAND_RECORD n = h.Var(h.Variable(0x22, Byte, true)), m = h.Var(h.Variable(0x21, Byte));
        h.Add(pk::BitAnd, W(), n, K(7));
        h.Add(pk::ShiftLeft, m, K(1), W());
        h.NextStatement();
        // Mask 15 lets counts of 8 to 15 through, for which the three bit tests have no step.
        h.Add(pk::BitAnd, W(), m, K(15));
        h.Add(pk::ShiftLeft, m, K(1), W());
        EXPECT_EQ(h.Translate(), code::NoErrors);
        const Lines lines = h.Listing();
        // The straight-line listings above contain no ANDLW, so one for each mask shows that both
        // counts were really masked in W.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "ANDLW 0x07"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "ANDLW 0x0F"), 1);
    }
}

TEST_F(Translate, AVariableShiftLoopsAndSkipsACountOfZero) {
    const OPERAND_RECORD x = var(0x20, Word), n = var(0x22, Byte);
    // MOVF sets Z from the count and MOVWF keeps it. Without the jump a count of 0 would be
    // decremented to 0xFF and the loop would run 256 times. The carry is cleared in every round so
    // that a 0 enters at the bottom.
    h.Add(pk::ShiftLeft, x, x, n);
    EXPECT_EQ(run(), (Lines{"MOVF 0x22,W", "MOVWF s0", "BTFSC STATUS,Z", "GOTO L1", "L2:", "BCF STATUS,C",
                            "RLCF 0x20,F", "RLCF 0x21,F", "DECFSZ s0,F", "GOTO L2", "L1:"}));
}

TEST_F(Translate, AFourByteVariableShiftCountsInTheAnnouncedScratchSlot) {
    const OPERAND_RECORD x = var(0x20, DWord), n = var(0x24, Byte);
    // This item announces the slot and has to come before the shift. The second harness below
    // omits it, and the same shift ends in an internal error.
    h.Add(pk::CodeGenState, None(), K(2), K(3));
    h.Add(pk::ShiftRight, x, x, n);
    const Lines lines = run();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "MOVWF 0x72");  // slot 3
    TranslatorHarness missing;
    const OPERAND_RECORD y = missing.Var(missing.Variable(0x20, DWord));
    missing.Add(pk::ShiftRight, y, y, missing.Var(missing.Variable(0x24, Byte)));
    EXPECT_EQ(missing.Translate(), code::InternalError);
    EXPECT_EQ(missing.session().diagnostics().errorContext(), "SHIFT SCR=1");
}

// --- bit tests and branches ---

TEST_F(Translate, ABitTestLeavesOutTheJumpToTheLabelThatFollows) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x21, Byte);
    const OPERAND_RECORD bit = BitOf(x, 3);
    const uint16_t l1 = h.NewLabel(), l2 = h.NewLabel(), l3 = h.NewLabel(), l4 = h.NewLabel();
    // The first label of a BIT TEST is taken when the bit is 0, the second when it is 1. Here the
    // second follows, so one skip on a set bit over one GOTO is enough.
    h.Add(pk::BitTest, bit, Lab(l1), Lab(l2));
    h.Label(l2);
    h.Add(pk::BitTest, bit, Lab(l3), Lab(l1));
    h.Label(l3);
    // Neither label follows directly, because the increment of y stands in between. Both jumps are
    // therefore needed, the one for a set bit being skipped when the bit is clear.
    h.Add(pk::BitTest, bit, Lab(l1), Lab(l4));
    h.Add(pk::Inc, y, y);
    h.Label(l1);
    h.Label(l4);
    EXPECT_EQ(run(), (Lines{"BTFSS 0x20,3", "GOTO L1", "L2:", "BTFSC 0x20,3", "GOTO L1", "L3:", "BTFSC 0x20,3",
                            "GOTO L4", "GOTO L1", "INCF 0x21,F", "L1:", "L4:"}));
}

TEST_F(Translate, ALabelBehindTwoNopsFollowsBehindThreeItDoesNot) {
    const OPERAND_RECORD bit = BitOf(var(0x20, Byte), 0);
    const uint16_t l1 = h.NewLabel(), l2 = h.NewLabel(), l3 = h.NewLabel(), l4 = h.NewLabel();
    h.Add(pk::BitTest, bit, Lab(l1), Lab(l2));
    // Two NOPs between the test and its label do not hide the label, so the jump to L2 is left
    // out.
    h.Add(pk::Nop, None());
    h.Add(pk::Nop, None());
    h.Label(l2);
    h.Add(pk::BitTest, bit, Lab(l3), Lab(l4));
    h.Add(pk::Nop, None());
    h.Add(pk::Nop, None());
    h.Add(pk::Nop, None());
    h.Label(l4);
    h.Label(l1);
    h.Label(l3);
    const Lines lines = run();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "BTFSS 0x20,0");
    EXPECT_EQ(lines[1], "GOTO L1");
    EXPECT_EQ(lines[3], "BTFSC 0x20,0");
    // The listing numbers labels in the order in which they first appear. The variable l4
    // therefore prints as L3 here, and the dropped jump is the one to l3, printed as L4.
    EXPECT_EQ(lines[4], "GOTO L3");  // the label behind three NOPs
    // The jump to L4 right behind it goes: the peephole pass drops a jump to the next entry.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GOTO L4"), 0) << ::testing::PrintToString(lines);
}

TEST_F(Translate, BitAssignmentsOfPinsNeverGlitch) {
    const OPERAND_RECORD flag = BitOf(var(0x20, Byte), 1);
    const OPERAND_RECORD ram = BitOf(var(0x21, Byte), 2);
    const OPERAND_RECORD pin = BitOf(Reg(0xF81), 0);
    const OPERAND_RECORD other = BitOf(h.Var(h.Variable(0x22, Byte, true)), 4);
    // Each state of the flag guards its own write, so the pin gets one write, with its final
    // value. Clearing it first and setting it afterwards would put a short 0 on a pin that was and
    // should remain 1.
    h.Add(pk::BitToBit, pin, flag);
    h.NextStatement();
    // An ordinary variable may hold the wrong value for a moment, so the shorter clear and
    // conditional set is used.
    h.Add(pk::BitToBit, ram, flag);
    h.NextStatement();
    // A volatile variable is treated like a pin. The two skips are exchanged because the bit
    // receives the complement.
    h.Add(pk::BitToNotBit, other, flag);
    h.NextStatement();
    h.Add(pk::BitToNotBit, ram, ram);
    EXPECT_EQ(run(), (Lines{"BTFSS 0x20,1", "BCF PORTB,0", "BTFSC 0x20,1", "BSF PORTB,0", "BCF 0x21,2", "BTFSC 0x20,1",
                            "BSF 0x21,2", "BTFSC 0x20,1", "BCF 0x22,4", "BTFSS 0x20,1", "BSF 0x22,4", "BTG 0x21,2"}));
}

TEST_F(Translate, TwoBitsAreComparedThroughTheZeroFlag) {
    const OPERAND_RECORD x = var(0x20, Byte), y = var(0x21, Byte);
    const uint16_t different = h.NewLabel(), equal = h.NewLabel();
    h.Add(pk::BitCompare, None(), BitOf(x, 2), BitOf(y, 2));
    // With no operand of its own the BIT TEST branches on the result of the compare just before
    // it: Z set, meaning equal, takes the second label.
    h.Add(pk::BitTest, None(), Lab(different), Lab(equal));
    h.Label(equal);
    h.NextStatement();
    // XOR can only compare bits in the same position. Bit 5 of y is therefore copied to bit 2 of
    // the cleared s0, and s0 takes y's place.
    h.Add(pk::BitCompare, None(), BitOf(x, 2), BitOf(y, 5));
    h.Add(pk::BitTest, None(), Lab(different), Lab(equal));
    h.Label(different);
    EXPECT_EQ(run(), (Lines{"MOVF 0x20,W", "XORWF 0x21,W", "ANDLW 0x04", "BTFSS STATUS,Z", "GOTO L1", "L2:", "CLRF s0",
                            "BTFSC 0x21,5", "BSF s0,2", "MOVF 0x20,W", "XORWF s0,W", "ANDLW 0x04", "BTFSC STATUS,Z",
                            "GOTO L2", "L1:"}));
}

// --- compares ---

class Compare : public Translate {
protected:
    // The compare item, its BIT TEST, the true label next (or the false label next), an increment
    // of 0x40 and the other label.
    Lines compare(uint8_t kind, const OPERAND_RECORD& b, const OPERAND_RECORD& c, bool trueNext = true) {
        const OPERAND_RECORD counter = var(0x40, Byte);
        const uint16_t whenFalse = h.NewLabel(), whenTrue = h.NewLabel();
        h.Add(kind, None(), b, c);
        // The false label comes first, as in every BIT TEST. The compare item itself gives no
        // destination, so the two items belong together and stand in the same statement.
        h.Add(pk::BitTest, None(), Lab(whenFalse), Lab(whenTrue));
        h.Label(trueNext ? whenTrue : whenFalse);
        h.NextStatement();
        // The increment separates the two labels, so that only one of them follows the test and
        // the other needs a real jump.
        h.Add(pk::Inc, counter, counter);
        h.Label(trueNext ? whenFalse : whenTrue);
        return run();
    }
};

// DECFSZ skips exactly when the value was 1, and writing to W leaves the variable unchanged. With
// the false label next, the true path needs the second GOTO.
TEST_F(Compare, EqualityWithOneAndWithAConstant) {
    EXPECT_EQ(compare(pk::Equal, var(0x20, Byte), K(1), false),
              (Lines{"DECFSZ 0x20,W", "GOTO L1", "GOTO L2", "L1:", "INCF 0x40,F", "L2:"}));
}

TEST_F(Compare, EqualityWithAConstantBranchesOnZero) {
    EXPECT_EQ(compare(pk::Equal, var(0x20, Byte), K(5)),
              (Lines{"MOVF 0x20,W", "SUBLW 0x05", "BTFSS STATUS,Z", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}));
}

// SUBLW computes the constant minus W and sets the carry when nothing is borrowed. With 9 as the
// constant the carry means x <= 9, the same as x < 10.
TEST_F(Compare, LessThanAConstantBecomesLessOrEqual) {
    EXPECT_EQ(compare(pk::Less, var(0x20, Byte), K(10)),
              (Lines{"MOVF 0x20,W", "SUBLW 0x09", "BTFSS STATUS,C", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}));
}

// The outcome is known without reading the variable, so only the jump to the false label remains.
TEST_F(Compare, AnUnsignedByteIsNeverBelowZero) {
    EXPECT_EQ(compare(pk::Less, var(0x20, Byte), K(0)), (Lines{"GOTO L1", "L2:", "INCF 0x40,F", "L1:"}));
}

// Flipping bit 7 maps -128..127 onto 0..255 in the same order: -1 becomes 0x7F and 1 becomes 0x81.
// The unsigned CPFSLT then gives the signed answer.
TEST_F(Compare, SignedBytesCompareWithFlippedSignBits) {
    EXPECT_EQ(compare(pk::LessSigned, var(0x20, SByte), var(0x21, SByte)),
              (Lines{"MOVF 0x20,W", "XORLW 0x80", "MOVWF s0", "MOVF 0x21,W", "XORLW 0x80", "CPFSLT s0", "GOTO L1",
                     "L2:", "INCF 0x40,F", "L1:"}));
}

// The low byte cannot change the answer, since 0x02FF is below 0x300 and 0x0300 is not. A set
// carry after high byte minus 3 means the high byte is at least 3, so the compare is false.
TEST_F(Compare, AWordBelowAMultipleOf256ComparesTheHighByteOnly) {
    EXPECT_EQ(compare(pk::Less, var(0x20, Word), K(0x300, Word)),
              (Lines{"MOVLW 0x03", "SUBWF 0x21,W", "BTFSC STATUS,C", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}));
}

// <, <= of two bytes and more: one subtraction through the bytes, one test of the carry at the end
// (signed: of STATUS.N, bit 4, turned over where the top byte overflowed, OV, bit 3).
// An operand of the table: a variable at an address, or a constant.
struct Side {
    bool constant;
    // The constant itself, or the address of the variable when constant is false.
    int32_t value;
    uint16_t type;
};
Side V(uint16_t address, uint16_t type) { return {false, address, type}; }
Side C(int32_t value, uint16_t type) { return {true, value, type}; }

struct WideCompareCase {
    uint8_t kind;
    Side b, c;
    Lines words;
};

// For b < c the rows subtract c from b, and a clear carry means true: 0x0100 against 0x0200
// borrows in the high byte. For b <= c they subtract b from c, so that equality borrows nothing
// and counts as true.
std::vector<WideCompareCase> WideCompareCases() {
    return {
        {pk::Less,
         V(0x20, Word),
         V(0x22, Word),
         {"MOVF 0x22,W", "SUBWF 0x20,W", "MOVF 0x23,W", "SUBWFB 0x21,W", "BTFSC STATUS,C", "GOTO L1",
          "L2:", "INCF 0x40,F", "L1:"}},
        {pk::LessEqualSigned,
         V(0x20, SDWord),
         V(0x24, SDWord),
         {"MOVF 0x20,W", "SUBWF 0x24,W", "MOVF 0x21,W", "SUBWFB 0x25,W", "MOVF 0x22,W", "SUBWFB 0x26,W", "MOVF 0x23,W",
          "SUBWFB 0x27,W", "BTFSC STATUS,3", "BTG STATUS,4", "BTFSC STATUS,4", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}},
        // x <= 0x1FFFF is x < 0x20000: the two low bytes borrow nothing.
        {pk::LessEqual,
         V(0x20, DWord),
         C(0x1FFFF, DWord),
         {"MOVLW 0x02", "SUBWF 0x22,W", "MOVLW 0x00", "SUBWFB 0x23,W", "BTFSC STATUS,C", "GOTO L1",
          "L2:", "INCF 0x40,F", "L1:"}},
        // 1 < x is not x < 2.
        {pk::Less,
         C(1, Word),
         V(0x20, Word),
         {"MOVLW 0x02", "SUBWF 0x20,W", "MOVLW 0x00", "SUBWFB 0x21,W", "BTFSS STATUS,C", "GOTO L1",
          "L2:", "INCF 0x40,F", "L1:"}},
        // A signed x below 0: its sign bit.
        {pk::LessSigned, V(0x20, SWord), C(0, SWord), {"BTFSS 0x21,7", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}},
        // A wider unsigned value against a narrower one: the missing bytes are 0.
        {pk::Less,
         V(0x20, Word),
         V(0x24, DWord),
         {"MOVF 0x24,W", "SUBWF 0x20,W", "MOVF 0x25,W", "SUBWFB 0x21,W", "MOVLW 0x00", "SUBFWB 0x26,W", "MOVLW 0x00",
          "SUBFWB 0x27,W", "BTFSC STATUS,C", "GOTO L1", "L2:", "INCF 0x40,F", "L1:"}},
    };
}

// Compare already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WideCompare : public Compare, public ::testing::WithParamInterface<size_t> {};

TEST_P(WideCompare, SubtractsThroughTheBytesAndTestsOnce) {
    const WideCompareCase c = WideCompareCases().at(GetParam());
    const auto operand = [&](const Side& side) {
        return side.constant ? K(side.value, side.type) : var(static_cast<uint16_t>(side.value), side.type);
    };
    EXPECT_EQ(compare(c.kind, operand(c.b), operand(c.c)), c.words);
}

// The parameter is an index, and its range comes from the table's size, so a new row is run
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, WideCompare, ::testing::Range<size_t>(0, WideCompareCases().size()));

// The low bytes are compared first, and a difference there leaves at once. L2 is a label the
// translator makes between the two bytes, which is why the true label prints as L3.
TEST_F(Compare, WordEqualityLeavesOnTheFirstDifferentByte) {
    EXPECT_EQ(compare(pk::Equal, var(0x20, Word), var(0x22, Word)),
              (Lines{"MOVF 0x22,W", "SUBWF 0x20,W", "BTFSS STATUS,Z", "GOTO L1", "L2:", "MOVF 0x23,W", "SUBWF 0x21,W",
                     "BTFSS STATUS,Z", "GOTO L1", "L3:", "INCF 0x40,F", "L1:"}));
}

TEST_F(Compare, ASignedCompareWithAPositiveConstantAndAnUnsignedValueCompares) {
    // A high byte other than 0 already makes x larger than 5, so the first jump goes to the true
    // label, printed here as L1. Otherwise 5 minus the low byte decides: x = 5 sets the carry and
    // is false, x = 6 clears it and is true.
    const Lines lines = compare(pk::LessSigned, K(5, SWord), var(0x20, Word));
    // 5 < x on an unsigned x: no sign decides it, the bytes do.
    EXPECT_EQ(lines, (Lines{"MOVF 0x21,F", "BTFSS STATUS,Z", "GOTO L1", "L2:", "MOVF 0x20,W", "SUBLW 0x05",
                            "BTFSC STATUS,C", "GOTO L3", "L1:", "INCF 0x40,F", "L3:"}));
}

TEST_F(Compare, AZeroTestTakesItsLabelsFromItself) {
    const uint16_t nonZero = h.NewLabel();
    // No BIT TEST follows this item; its own second and third operands are the labels. Label 0
    // names no target, so the zero path simply continues with the next item.
    const PR_ITEM& test = h.Add(pk::EqualZero, var(0x20, Byte), Lab(nonZero), Lab(0));
    (void)test;
    h.Add(pk::Inc, var(0x21, Byte), var(0x21, Byte));  // receives the zero path's label
    h.Label(nonZero);
    EXPECT_EQ(run(), (Lines{"MOVF 0x20,F", "BTFSS STATUS,Z", "GOTO L1", "L2:", "INCF 0x21,F", "L1:"}));
}

// --- the driver ---

class RecordingPass : public StatementPass {
public:
    struct Call {
        // The range is inclusive and items are numbered from 1: the two increments of the first
        // statement arrive as 1 and 2.
        uint32_t first, last;
        bool closing;
        // The label carried by the item that begins the next statement.
        uint16_t nextLabel;
    };
    // Records the call and changes no instruction, so the test sees just how the driver divides
    // the items.
    void PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) override {
        calls.push_back({first, last, closing, nextLabel});
    }
    std::vector<Call> calls;
};

TEST_F(Translate, StatementGroupsGoToThePeepholePassOneByOne) {
    RecordingPass pass;
    h.codeGenerator().translator().SetStatementPass(&pass);
    const OPERAND_RECORD x = var(0x20, Byte);
    const uint16_t next = h.NewLabel();
    h.Add(pk::Inc, x, x);
    h.Add(pk::Inc, x, x);
    h.NextStatement();
    // The label sits on the second statement but is expected in the first call, as the label that
    // follows that group.
    h.Add(pk::Inc, x, x, None(), next);
    run();
    ASSERT_EQ(pass.calls.size(), 2u);
    EXPECT_EQ(pass.calls[0].first, 1u);
    EXPECT_EQ(pass.calls[0].last, 2u);
    EXPECT_FALSE(pass.calls[0].closing);
    EXPECT_EQ(pass.calls[0].nextLabel, next);
    EXPECT_TRUE(pass.calls[1].closing);
    // The recorder is a local variable and the harness outlives it, so the translator must not
    // keep its address.
    h.codeGenerator().translator().SetStatementPass(nullptr);
}

TEST_F(Translate, AnAdditionIntoWThatIsStoredAtOnceGoesStraightIntoItsDestination) {
    const OPERAND_RECORD x = var(0x20, Byte);
    h.Add(pk::Add, W(), x, K(1));
    h.Add(pk::Move, Reg(0x30), W());
    EXPECT_EQ(run(), (Lines{"INCF 0x20,W", "MOVWF 0x30"}));
}

TEST_F(Translate, AStoreThatCarriesALabelIsNotSwallowedByTheAddition) {
    const OPERAND_RECORD x = var(0x20, Byte);
    const uint16_t entry = h.NewLabel();
    h.Add(pk::Add, W(), x, K(1));
    // A jump to the label arrives with its own value in W, so the store has to remain a separate
    // instruction behind the label.
    h.Add(pk::Move, Reg(0x30), W(), None(), entry);
    EXPECT_EQ(run(), (Lines{"INCF 0x20,W", "L1:", "MOVWF 0x30"}));
}

TEST_F(Translate, ConstantSourcesAreFolded) {
    // The product is cut to the word: 90000 - 65536 = 24464 = 0x5F90.
    h.Add(pk::Mul, var(0x20, Word), K(300, Word), K(300, Word));
    h.NextStatement();
    // A constant divided by the constant 0 folds to 0 without an error, unlike the Mod of a
    // variable by 0 among the internal errors below.
    h.Add(pk::Div, var(0x22, Byte), K(7), K(0));
    EXPECT_EQ(run(), (Lines{"MOVLW 0x5F", "MOVWF 0x21", "MOVLW 0x90", "MOVWF 0x20", "CLRF 0x22"}));  // 24464, 0
}

TEST_F(Translate, AFoldedResultInWIsPassedToTheNextItem) {
    h.Add(pk::Add, W(), K(2), K(3));
    // The value 5 is known to be positive, so the high byte is cleared and no sign test is made.
    // The constant is loaded again for the store; the first MOVLW belongs to the addition.
    h.Add(pk::Move, var(0x20, SWord), W(SByte));
    EXPECT_EQ(run(), (Lines{"MOVLW 0x05", "CLRF 0x21", "MOVLW 0x05", "MOVWF 0x20"}));
}

TEST_F(Translate, CodeGenStateItemsAndSelector255) {
    PR_ITEM& state = h.Add(pk::CodeGenState, None(), K(255), K(0));
    // Selector 1 gives a MOVLB with the second value. It is the only instruction expected, so
    // selector 255 adds none.
    h.Add(pk::CodeGenState, None(), K(1), K(2));
    EXPECT_EQ(run(), (Lines{"MOVLB 2"}));
    // Translation rewrites the selector in the item itself from 255 to 254. Items are counted from
    // 1, so this is the first one added.
    EXPECT_EQ(h.items().at(1).b.value, 254);
    (void)state;
}

TEST(TranslateErrors, InternalErrorsNameTheFailingItem) {
    struct Case {
        const char* context;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each receives the harness to fill.
        void (*build)(TranslatorHarness&);
    };
    // Constant operands alone do not decide the outcome: Mul of two constants folds above, while
    // Mul with a variable source ends in GENOP.
    const Case cases[] = {
        {"GENOP SCR=1", [](TranslatorHarness& t) { t.Add(pk::Mul, W(), t.Var(t.Variable(0x20, Byte)), K(3)); }},
        {"GENOP SCR=1", [](TranslatorHarness& t) { t.Add(pk::LogOr, W(), K(1), K(2)); }},
        {"GENOP SCR=1", [](TranslatorHarness& t) { t.Add(pk::Goto, Lab(1)); }},  // no control generators here
        {"MOVEBAD SCR=1 TYPE=1", [](TranslatorHarness& t) { t.Add(pk::Not, W(), K(3)); }},
        {"INCDEC SCR=1", [](TranslatorHarness& t) { t.Add(pk::Inc, W(), W()); }},
        {"PR-CODE at 1:1", [](TranslatorHarness& t) { t.Add(pk::Mod, t.Var(t.Variable(0x20, Byte)), K(5), K(0)); }},
    };
    for (const Case& c : cases) {
        // Each row gets its own harness, so its item is the first one and the error context can
        // come from no other row.
        TranslatorHarness one;
        c.build(one);
        EXPECT_EQ(one.Translate(), code::InternalError) << c.context;
        EXPECT_EQ(one.session().diagnostics().errorContext(), c.context);
    }
}

}  // namespace
}  // namespace zul::compiler::testing
