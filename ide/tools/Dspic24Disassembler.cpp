// The decoder is a tree of bit-field tests: bits 23-20 choose the group, bits 19-16 (sel) the
// operation inside most groups. Operand fields: Ws = bits 3-0 with its mode in bits 6-4, Wd = bits
// 10-7 with its mode in bits 13-11, Wb = bits 18-15, a file register in bits 12-0 with the
// destination bit 13 (clear: WREG), the byte bit 14.
#include "Dspic24Disassembler.h"

#include "HexRecords.h"
#include "HexText.h"
#include "ToolFiles.h"

#include <array>

namespace zul {

namespace {

std::string hex(uint32_t value, int digits) { return HexDigits(value, digits); }

// Bits high down to low, both included, moved to the bottom: bits(0x50089, 10, 7) is 1. The field
// must be narrower than 32 bits, or the shift that builds the mask is undefined.
uint32_t bits(uint32_t w, int high, int low) { return (w >> low) & ((1u << (high - low + 1)) - 1); }
bool bit(uint32_t w, int n) { return (w >> n) & 1; }
std::string reg(uint32_t n) { return "W" + std::to_string(n); }
// Many encodings hold two operations that differ only in bit 15; this picks the mnemonic. Callers
// pass the same name twice where the bit makes no difference to the text.
const char* pair(uint32_t w, const char* clear, const char* set) { return bit(w, 15) ? set : clear; }
std::string byteSuffix(uint32_t w, int n) { return bit(w, n) ? ".B" : ""; }

// Mnemonic, two blanks, operands separated by "," and two blanks.
std::string form(const std::string& mnemonic, std::initializer_list<std::string> operands) {
    // For example "MOV" with W1 and W2 gives "MOV  W1,  W2". An empty operand still gets its
    // separator.
    std::string text = mnemonic + "  ";
    bool first = true;
    for (const std::string& operand : operands) {
        if (!first) text += ",  ";
        text += operand;
        first = false;
    }
    return text;
}

// A register operand in one of the addressing modes; modes 6 and 7 are the indexed form [Wn]+[Wk]
// where an instruction has one, else nothing.
std::string modeOperand(uint32_t mode, uint32_t n, int indexRegister = -1) {
    switch (mode) {
    case 0:
        return reg(n);
    case 1:
        return "[" + reg(n) + "]";
    case 2:
        return "[" + reg(n) + "--]";
    case 3:
        return "[" + reg(n) + "++]";
    case 4:
        return "[--" + reg(n) + "]";
    case 5:
        return "[++" + reg(n) + "]";
    default:
        // The default -1 means that the instruction has no indexed form. Otherwise the caller
        // passes the number of the offset register, which sits in a different field from one
        // instruction to another.
        return indexRegister < 0 ? "" : "[" + reg(n) + "]+[" + reg(uint32_t(indexRegister)) + "]";
    }
}
std::string source(uint32_t w, int indexRegister = -1) {
    return modeOperand(bits(w, 6, 4), bits(w, 3, 0), indexRegister);
}
std::string destination(uint32_t w, int indexRegister = -1) {
    return modeOperand(bits(w, 13, 11), bits(w, 10, 7), indexRegister);
}
// Ws, or the 5-bit literal where the source mode's bits 6-5 are both set.
std::string sourceOrLiteral(uint32_t w) { return bits(w, 6, 5) == 3 ? "#0x" + hex(bits(w, 4, 0), 2) : source(w); }

std::string relative(uint32_t address, uint32_t w) {
    // The cast makes the low 16 bits signed. The offset counts instruction words, which are two
    // addresses apart, from the following instruction: at 0x200 the field 0xFFFE is -2, so the
    // target is 0x200 + 2 - 4 = 0x1FE. The 24-bit mask wraps results that leave the address range.
    const auto offset = static_cast<int16_t>(w & 0xFFFF);
    return hex((address + 2 + 2 * int32_t(offset)) & 0xFFFFFF, 6);
}
std::string fileRegister(uint32_t w) { return "0x" + hex(bits(w, 12, 0), 4); }
// The destination is printed only when it is WREG; with bit 13 set the result goes back to the
// file register already shown.
std::string fileWithDestination(uint32_t w) { return fileRegister(w) + (bit(w, 13) ? "" : ",  WREG"); }
// A signed shift: value 0 prints nothing, values up to `positiveMax` as they are, larger ones as
// the negative value of a field `width` bits wide.
std::string shift(uint32_t value, uint32_t positiveMax, int width, int digits) {
    if (value == 0) return "";
    if (value <= positiveMax) return ",  #0x" + hex(value, digits);
    // Two's complement by hand: in a 4-bit field 15 becomes 16 - 15 = 1 and prints as -0x1, and 8
    // prints as -0x8.
    return ",  #-0x" + hex((1u << width) - value, digits);
}
std::string accumulator(uint32_t w) { return bit(w, 15) ? "B" : "A"; }

// Wb, Ws or a 5-bit literal, Wd: the three-operand forms of groups 1 and 4 to 7.
std::string threeOperand(uint32_t w, const char* clear, const char* set) {
    // Bit 19 picks the operation, as in 0x408182: bit 19 is clear, Wb is 1, Ws is 2 and Wd is 3,
    // all in mode 0, so with ADD as the clear name the text is "ADD  W1,  W2,  W3". For the middle
    // operand, source modes 6 and 7 mean a literal, whose top bit is then bit 4.
    return form(std::string(bit(w, 19) ? set : clear) + byteSuffix(w, 14),
                {reg(bits(w, 18, 15)), sourceOrLiteral(w), destination(w)});
}

// clang-format off
std::string group0(uint32_t address, uint32_t w) {
    // An empty result makes Decode24BitWord return an empty text, without address or word columns.
    switch (bits(w, 19, 16)) {
        // The word's low 16 bits are printed too, so data that happens to decode as NOP stays
        // visible in the listing.
        case 0: return "NOP  0x" + hex(w & 0xFFFF, 4);
        case 1:
            switch (bits(w, 15, 12)) {
                case 0: return "CALL  " + reg(bits(w, 3, 0));
                case 2: return "RCALL  " + reg(bits(w, 3, 0));
                case 4: return "GOTO  " + reg(bits(w, 3, 0));
                case 6: return "BRA  " + reg(bits(w, 3, 0));
                default: return "";
            }
        // Their operands are spread over two words, so the text is built in secondWord once the
        // next word is known.
        case 2: case 4: case 8: return "";  // first words of CALL, GOTO and DO
        case 5: return form("RETLW" + byteSuffix(w, 14), {"#0x" + hex(bits(w, 13, 4), 3), reg(bits(w, 3, 0))});
        case 6: return bits(w, 15, 12) == 0 ? "RETURN" : bits(w, 15, 12) == 4 ? "RETFIE" : "";
        case 7: return "RCALL  0x" + relative(address, w);
        // Bit 15 tells a count held in a register from a 14-bit literal count.
        case 9: return bit(w, 15) ? "REPEAT  " + reg(bits(w, 3, 0)) : "REPEAT  #0x" + hex(bits(w, 13, 0), 4);
        case 12: return "BRA OA,  0x" + relative(address, w);
        case 13: return "BRA OB,  0x" + relative(address, w);
        case 14: return "BRA SA,  0x" + relative(address, w);
        case 15: return "BRA SB,  0x" + relative(address, w);
        default: return "Unknown: 0000 ???? xxxx xxxx xxxx xxxx";
    }
}
// clang-format on

std::string group3(uint32_t address, uint32_t w) {
    static const std::array<const char*, 15> kConditions = {
        "BRA OV,  0x", "BRA C or BRA GEU,  0x", "BRA Z,  0x",  "BRA N,  0x",   "BRA LE,  0x",
        "BRA LT,  0x", "BRA LEU,  0x",          "BRA  0x",     "BRA NOV,  0x", "BRA LTU or BRA NC,  0x",
        "BRA NZ,  0x", "BRA NN,  0x",           "BRA GT,  0x", "BRA GE,  0x",  "BRA GTU,  0x"};
    const uint32_t condition = bits(w, 19, 16);
    // The table has 15 entries, so condition 15 must be turned away before the lookup.
    if (condition == 15) return "Unknown: 0011 ???? xxxx xxxx xxxx xxxx";
    // The texts already end in "0x", so the target follows directly. Entry 7 is the unconditional
    // branch.
    return kConditions[condition] + relative(address, w);
}

// MOV between Wn and a data address; the field holds bits 15-1 of the word-aligned address.
std::string group8(uint32_t w) {
    // Shifting left by one restores the address bit that is not stored: in 0x804003 the field is
    // 0x400, so the address is 0x800 and the register W3.
    const std::string file = "0x" + hex(bits(w, 18, 4) << 1, 4);
    // Bit 19 gives the direction: set stores the register to memory, clear loads it.
    return bit(w, 19) ? form("MOV", {reg(bits(w, 3, 0)), file}) : form("MOV", {file, reg(bits(w, 3, 0))});
}

// MOV with a signed 10-bit offset: k9-k6 in bits 18-15, k5-k3 in bits 13-11, k2-k0 in bits 6-4,
// counted in words for word moves.
std::string group9(uint32_t w) {
    // Joins the three pieces into one 10-bit value, most significant piece first.
    const uint32_t k = bits(w, 18, 15) << 6 | bits(w, 13, 11) << 3 | bits(w, 6, 4);
    const bool byteMove = bit(w, 14);
    // Bit 9 is the sign, so a negative k has the magnitude 0x400 - k. With k = 0x3FF that is 1,
    // printed as -0x1 for a byte move and doubled to -0x2 for a word move.
    const uint32_t magnitude = (k & 0x200 ? 0x400 - k : k) * (byteMove ? 1 : 2);
    const std::string offset = std::string(k & 0x200 ? " + -0x" : " + 0x") + hex(magnitude, 3);
    const std::string mnemonic = "MOV" + byteSuffix(w, 14);
    // Bit 19 clear loads from the address with the offset, set stores to it; the offset belongs to
    // the memory operand in both cases.
    if (!bit(w, 19)) return form(mnemonic, {"[" + reg(bits(w, 3, 0)) + offset + "]", reg(bits(w, 10, 7))});
    return form(mnemonic, {reg(bits(w, 3, 0)), "[" + reg(bits(w, 10, 7)) + offset + "]"});
}

std::string groupA(uint32_t w) {
    const uint32_t sel = bits(w, 19, 16);
    const std::string bitNumber = "#0x" + hex(bits(w, 15, 12), 1);
    // The Z or C choice has two possible places. Forms with a literal bit number use bits 15-12
    // for it and keep the choice in bit 11; forms that take the number from a register use bits
    // 14-11 for that and keep the choice in bit 15.
    const std::string zc11 = bit(w, 11) ? ".Z" : ".C", zc15 = bit(w, 15) ? ".Z" : ".C";
    switch (sel) {
    case 0:
        return form("BSET" + byteSuffix(w, 10), {source(w), bitNumber});
    case 1:
        return form("BCLR" + byteSuffix(w, 10), {source(w), bitNumber});
    case 2:
        return form("BTG" + byteSuffix(w, 10), {source(w), bitNumber});
    case 3:
        return form("BTST" + zc11, {source(w), bitNumber});
    case 4:
        return form("BTSTS" + zc11, {source(w), bitNumber});
    case 5:
        return form("BTST" + zc15, {source(w), reg(bits(w, 14, 11))});
    case 6:
        return form("BTSS", {source(w), bitNumber});
    case 7:
        return form("BTSC", {source(w), bitNumber});
    case 13:
        return form("BSW" + zc15, {source(w), reg(bits(w, 14, 11))});
    default: {
        // Indexed directly by sel. The empty entries are the values handled by the cases above, so
        // a case removed there would print a line without a mnemonic.
        static const std::array<const char*, 16> kFileForms = {
            "", "", "", "", "", "", "", "", "BSET.B", "BCLR.B", "BTG.B", "BTST.B", "BTSTS.B", "", "BTSS.B", "BTSC.B"};
        // The 13-bit file address takes bits 12-0, which leaves three bits for the bit number,
        // enough for the byte these forms work on.
        return form(kFileForms[sel], {fileRegister(w), "#0x" + hex(bits(w, 15, 13), 1)});
    }
    }
}

// clang-format off
std::string groupB(uint32_t w) {
    const std::string b = byteSuffix(w, 14);
    // The 10-bit literal forms have one register, in bits 3-0, printed as the last operand.
    const auto literal10 = [&](const char* clear, const char* set) {
        return form(pair(w, clear, set) + b, {"#0x" + hex(bits(w, 13, 4), 3), reg(bits(w, 3, 0))});
    };
    const auto file = [&](const char* clear, const char* set) { return form(pair(w, clear, set) + b, {fileWithDestination(w)}); };
    switch (bits(w, 19, 16)) {
        case 0: return literal10("ADD", "ADDC");
        case 1: return literal10("SUB", "SUBB");
        case 2: return literal10("AND", "XOR");
        case 3:
            // With bit 15 set the literal is only 8 bits wide and the mnemonic is always the byte
            // form, so this test must come before the 10-bit reading.
            if (bit(w, 15)) return form("MOV.B", {"#0x" + hex(bits(w, 11, 4), 2), reg(bits(w, 3, 0))});
            return literal10("IOR", "IOR");
        case 4: return file("ADD", "ADDC");
        case 5: return file("SUB", "SUBB");
        case 6: return file("AND", "XOR");
        case 7: return bit(w, 15) ? form("MOV" + b, {"WREG", fileRegister(w)}) : file("IOR", "IOR");
        case 8:
            // Only the encoding with bit 15 clear can have a literal as its second factor. With
            // the bit set, modes 6 and 7 are not read as a literal. The next case follows the same
            // rule.
            return form(pair(w, "MUL.UU", "MUL.US"),
                        {reg(bits(w, 14, 11)), bit(w, 15) ? source(w) : sourceOrLiteral(w), reg(bits(w, 10, 7))});
        case 9:
            return form(pair(w, "MUL.SU", "MUL.SS"),
                        {reg(bits(w, 14, 11)), bit(w, 15) ? source(w) : sourceOrLiteral(w), reg(bits(w, 10, 7))});
        case 10: return form(pair(w, "TBLRDL", "TBLRDH") + b, {source(w), destination(w)});
        case 11: return form(pair(w, "TBLWTL", "TBLWTH") + b, {source(w), destination(w)});
        case 12: return form("MUL" + b, {fileRegister(w)});
        case 13: return file("SUBR", "SUBBR");
        case 14:
            // A double word occupies an even register and the next one, so the mask clears the
            // lowest bit: a field of 5 prints W4. Bit 15 decides which side is the register pair.
            if (bit(w, 15)) return form("MOV.D", {reg(bits(w, 3, 0) & 0xE), destination(w)});
            return form("MOV.D", {source(w), reg(bits(w, 10, 7) & 0xE)});
        default: return file("MOV", "MOV");
    }
}
// clang-format on

std::string prefetch(uint32_t field, const char* low, const char* high) {
    // The field's upper half uses the second base register and its lower half the first. Field 1
    // with W8 and W9 gives ", [W8]+=2", field 13 gives ", [W9]-=6". Entry 4 means no prefetch, and
    // entry 12 is the form indexed by W12.
    static const std::array<const char*, 16> kSteps = {"]", "]+=2", "]+=4", "]+=6", nullptr,   "]-=6", "]-=4", "]-=2",
                                                       "]", "]+=2", "]+=4", "]+=6", "]+[W12]", "]-=6", "]-=4", "]-=2"};
    // Callers test the result for emptiness to decide whether a destination register follows, so
    // "no prefetch" must stay an empty text.
    if (!kSteps[field]) return "";
    return std::string(", [") + (field < 8 ? low : high) + kSteps[field];
}

// The DSP multiply class: group C with bit 19 clear, and the squaring forms of group F.
std::string macClass(uint32_t w, bool squares) {
    // The two empty pairs, 3 and 7, are the selector values that mean CLR and MOVSAC, which have
    // no factors and are handled before the table is used.
    static const std::array<const char*, 8> kPairs = {"W4*W5,  ", "W4*W6,  ", "W4*W7,  ", "",
                                                      "W5*W6,  ", "W5*W7,  ", "W6*W7,  ", ""};
    static const std::array<const char*, 4> kSquares = {"W4*W4,  ", "W5*W5,  ", "W6*W6,  ", "W7*W7,  "};
    static const std::array<const char*, 4> kSquareOps = {"MAC  ", "MPY  ", "EDAC  ", "ED  "};
    // These two bits have two meanings: in the squaring forms they pick the operation, in the
    // others they say how the accumulator is written back.
    const uint32_t aa = bits(w, 1, 0);
    std::string text;
    if (squares) {
        text = std::string(kSquareOps[aa]) + kSquares[bits(w, 17, 16)];
    } else if (bits(w, 18, 16) == 7) {
        text = "MOVSAC  ";
    } else if (bits(w, 18, 16) == 3) {
        text = "CLR  ";
    } else {
        // The value 3 in aa marks the MPY forms, so bit 14 chooses between MPY and MPY.N there and
        // between MAC and MSC otherwise. For example 0xC00112 has pair 0, aa 2, bit 14 clear and
        // both prefetch fields 4, which gives "MAC  W4*W5,  A".
        text = std::string(aa == 3 ? (bit(w, 14) ? "MPY.N  " : "MPY  ") : (bit(w, 14) ? "MSC  " : "MAC  ")) +
               kPairs[bits(w, 18, 16)];
    }
    text += accumulator(w);
    const std::string x = prefetch(bits(w, 9, 6), "W8", "W9");
    const std::string y = prefetch(bits(w, 5, 2), "W10", "W11");
    // Two bits are enough because prefetched values go to W4 to W7 only.
    const std::string xd = ",  " + reg(4 + bits(w, 13, 12)), yd = ",  " + reg(4 + bits(w, 11, 10));
    if (squares && aa >= 2) {
        text += x + y + (x.empty() && y.empty() ? "" : xd);  // ED and EDAC: one destination
    } else {
        // Each prefetch is followed by its own destination, and an absent one leaves out both.
        text += x + (x.empty() ? "" : xd) + y + (y.empty() ? "" : yd);
    }
    // Write-back of the other accumulator goes to W13 or through it with an increment; aa 2 and 3
    // print nothing.
    if (!squares) text += aa == 0 ? ",  W13" : aa == 1 ? ",  [W13]+=2" : "";
    return text;
}

std::string groupC(uint32_t w) {
    if (!bit(w, 19)) return macClass(w, false);
    // A signed 4-bit shift from -8 to 7, shared by the accumulator forms below; zero is left out
    // of the text.
    const std::string shift4 = shift(bits(w, 10, 7), 7, 4, 1);
    // The offset register for the indexed source modes, in bits 14-11 here.
    const int k = int(bits(w, 14, 11));
    switch (bits(w, 19, 16)) {
    case 8:
        // Bit 6 selects a literal shift, 6 bits wide and signed; otherwise the amount comes from a
        // register.
        return "SFTAC  " + accumulator(w) + (bit(w, 6) ? shift(bits(w, 5, 0), 16, 6, 2) : ",  " + reg(bits(w, 3, 0)));
    case 9:
        return "ADD  " + source(w, k) + shift4 + ",  " + accumulator(w);
    case 10:
        return "LAC  " + source(w, k) + shift4 + ",  " + accumulator(w);
    case 11:
        switch (bits(w, 13, 12)) {
        case 0:
            return "ADD  " + accumulator(w);
        case 1:
            return "NEG  " + accumulator(w);
        case 3:
            return "SUB  " + accumulator(w);
        default:
            return "Unknown: 1100 1011 xx?? xxxx xxxx xxxx." + accumulator(w);
        }
    case 12:
        // The target of a store sits in the fields that hold Ws elsewhere, so source() formats a
        // destination here.
        return "SAC  " + accumulator(w) + shift4 + ",  " + source(w, k);
    case 13:
        return "SAC.R  " + accumulator(w) + shift4 + ",  " + source(w, k);
    case 15:
        return form(pair(w, "FF1R", "FF1L"), {source(w), reg(bits(w, 10, 7))});
    default:
        return "Unknown: 1100 ???? xxxx xxxx xxxx xxxx.";
    }
}

// clang-format off
std::string groupD(uint32_t w) {
    const std::string b = byteSuffix(w, 14);
    const auto registers = [&](const char* clear, const char* set) { return form(pair(w, clear, set) + b, {source(w), destination(w)}); };
    const auto file = [&](const char* clear, const char* set) { return form(pair(w, clear, set) + b, {fileWithDestination(w)}); };
    // Shifts of one register by an amount: bit 6 chooses a literal from 0 to 15 or a register.
    // There is no byte form, because bit 14 belongs to the register number in bits 14-11.
    const auto shiftBy = [&](const char* clear, const char* set) {
        return form(pair(w, clear, set), {reg(bits(w, 14, 11)), bit(w, 6) ? "#0x" + hex(bits(w, 3, 0), 1) : reg(bits(w, 3, 0)),
                                          reg(bits(w, 10, 7))});
    };
    switch (bits(w, 19, 16)) {
        case 0: return registers("SL", "SL");
        case 1: return registers("LSR", "ASR");
        case 2: return registers("RLNC", "RLC");
        case 3: return registers("RRNC", "RRC");
        case 4: return file("SL", "SL");
        case 5: return file("LSR", "ASR");
        case 6: return file("RLNC", "RLC");
        case 7: return file("RRNC", "RRC");
        case 8:
            // Bit 6 marks the double-word dividend and extends the mnemonic, so "DIV.S" becomes
            // "DIV.SD".
            return form(std::string(pair(w, "DIV.S", "DIV.U")) + (bit(w, 6) ? "D" : ""), {reg(bits(w, 10, 7)), reg(bits(w, 3, 0))});
        case 9: return form("DIVF", {reg(bits(w, 14, 11)), reg(bits(w, 3, 0))});
        case 13: return shiftBy("SL", "SL");
        case 14: return shiftBy("LSR", "ASR");
        case 15: return form("FBCL", {source(w), reg(bits(w, 10, 7))});
        default: return "Unknown: 1101 ???? xxxx xxxx xxxx xxxx.";
    }
}
// clang-format on

// clang-format off
std::string groupE(uint32_t w) {
    // The byte flag sits in bit 14 for most forms, but the compares with a register in bits 14-11
    // need that bit for the number and use bit 10. Using the wrong one would turn register numbers
    // into ".B" suffixes.
    const std::string b10 = byteSuffix(w, 10), b14 = byteSuffix(w, 14);
    const auto registers = [&](const char* clear, const char* set) { return form(pair(w, clear, set) + b14, {source(w), destination(w)}); };
    const auto file = [&](const char* clear, const char* set) { return form(pair(w, clear, set) + b14, {fileWithDestination(w)}); };
    switch (bits(w, 19, 16)) {
        case 0: return form("CP0" + b10, {source(w)});
        case 1: return form(pair(w, "CP", "CPB") + b10, {reg(bits(w, 14, 11)), sourceOrLiteral(w)});
        case 2: return form("CP0" + b14, {fileRegister(w)});
        case 3: return form(pair(w, "CP", "CPB") + b14, {fileRegister(w)});
        case 6: return form(pair(w, "CPSGT", "CPSLT") + b10, {reg(bits(w, 14, 11)), reg(bits(w, 3, 0))});
        case 7: return form(pair(w, "CPSNE", "CPSEQ") + b10, {reg(bits(w, 14, 11)), reg(bits(w, 3, 0))});
        case 8: return registers("INC", "INC2");
        case 9: return registers("DEC", "DEC2");
        case 10: return registers("NEG", "COM");
        case 11: return form(pair(w, "CLR", "SETM") + b14, {destination(w)});
        case 12: return file("INC", "INC2");
        case 13: return file("DEC", "DEC2");
        case 14: return file("NEG", "COM");
        case 15:
            // The value written does not depend on the file register, so with WREG as destination
            // the address is left out.
            if (!bit(w, 13)) return form(pair(w, "CLR", "SETM") + b14, {"WREG"});
            return file("CLR", "SETM");
        default: return "Unknown: 1110 ???? xxxx xxxx xxxx xxxx.";
    }
}
// clang-format on

// clang-format off
std::string groupF(uint32_t w) {
    switch (bits(w, 19, 16)) {
        case 0: case 1: case 2: case 3: return macClass(w, true);
        // The mask keeps the 16-bit address, drops the operation bits above it and clears bit 0,
        // since the stack moves whole words.
        case 8: return "PUSH  0x" + hex(w & 0xFFFE, 4);
        case 9: return "POP  0x" + hex(w & 0xFFFE, 4);
        case 10: return bit(w, 15) ? "ULNK" : "LNK  #0x" + hex(w & 0x3FFE, 4);
        case 11: return form(pair(w, "SE", "ZE"), {source(w), reg(bits(w, 10, 7))});
        case 12: return "DISI  #0x" + hex(bits(w, 13, 0), 4);
        case 13:
            // The order of the tests matters: bit 15 set means SWAP whatever bit 14 holds, and
            // there bit 14 is only the byte flag. DAW.B and EXCH are told apart by bit 14 once bit
            // 15 is known to be clear.
            if (bit(w, 15)) return form("SWAP" + byteSuffix(w, 14), {reg(bits(w, 3, 0))});
            if (bit(w, 14)) return form("DAW.B", {reg(bits(w, 3, 0))});
            return form("EXCH", {reg(bits(w, 10, 7)), reg(bits(w, 3, 0))});
        case 14:
            switch (bits(w, 15, 12)) {
                case 0: return "RESET";
                case 4: return "PWRSAV  #" + std::to_string(w & 1);
                case 6: return "CLRWDT";
                case 8: return "POP.S";
                case 10: return "PUSH.S";
                default: return "Unknown: 1111 1110 ???? xxxx xxxx xxxx.";
            }
        case 15: return "NOPR";
        default: return "Unknown: 1111 ???? xxxx xxxx xxxx xxxx.";
    }
}
// clang-format on

std::string line(uint32_t address, uint32_t word, const std::string& text) {
    return hex(address, 5) + "   " + hex(word, 6) + "   " + text;
}

// True for the first words of CALL, GOTO and DO. The whole top byte is compared, so the argument
// must not carry anything above bit 23.
bool isFirstWord(uint32_t word) {
    const uint32_t top = word >> 16;
    return top == 0x02 || top == 0x04 || top == 0x08;
}

}  // namespace

// clang-format off
std::string DspicInstructionText(uint32_t address, uint32_t word) {
    // Drops the group digit but leaves the other bits in place, so the group functions use the bit
    // numbers of the full word.
    const uint32_t w = word & 0xFFFFF;
    switch (bits(word, 23, 20)) {
        case 0x0: return group0(address, w);
        case 0x1: return threeOperand(w, "SUBR", "SUBBR");
        case 0x2: return form("MOV", {"#0x" + hex(bits(w, 19, 4), 4), reg(bits(w, 3, 0))});
        case 0x3: return group3(address, w);
        case 0x4: return threeOperand(w, "ADD", "ADDC");
        case 0x5: return threeOperand(w, "SUB", "SUBB");
        case 0x6: return threeOperand(w, "AND", "XOR");
        case 0x7:
            if (!bit(w, 19)) return threeOperand(w, "IOR", "IOR");
            // [Ws]+[Wb] and [Wd]+[Wb]: the offset register is Wb.
            return form("MOV" + byteSuffix(w, 14), {source(w, int(bits(w, 18, 15))), destination(w, int(bits(w, 18, 15)))});
        case 0x8: return group8(w);
        case 0x9: return group9(w);
        case 0xA: return groupA(w);
        case 0xB: return groupB(w);
        case 0xC: return groupC(w);
        case 0xD: return groupD(w);
        case 0xE: return groupE(w);
        default: return groupF(w);
    }
}
// clang-format on

std::string Dspic24Decoder::secondWord(uint32_t address, uint32_t word) {
    const uint32_t first = pending_;
    // Cleared before anything else, so one first word is never joined to two following words.
    pending_ = 0;
    // The first word gives the low 16 bits of the target, with bit 0 forced to zero, and the
    // second gives seven more. First word 0x020200 followed by 0x000001 is a CALL of 0x010200.
    const uint32_t target = (first & 0xFFFE) + ((word & 0x7F) << 16);
    std::string text;
    switch (first >> 16) {
    case 0x2:
        text = "CALL  0x" + hex(target, 6);
        break;
    case 0x4:
        text = "GOTO  0x" + hex(target, 6);
        break;
    default:
        // Bit 15 of the first word tells a loop count in a register from a 14-bit literal.
        text = bit(first, 15) ? "DO  " + reg(first & 0xF) : "DO  #0x" + hex(first & 0x3FFF, 4);
        text += ",  " + hex((address + 4 + 2 * int32_t(static_cast<int16_t>(word & 0xFFFF))) & 0xFFFFFF, 6);
    }
    // Both words are listed together, the first at the address before this one. This relies on the
    // caller decoding consecutive words, two addresses apart.
    return line(address - 2, first, text) + "\n" + line(address, word, "NOP");
}

std::string Dspic24Decoder::Decode24BitWord(uint32_t address, uint32_t word) {
    word &= 0xFFFFFF;
    // A second word has a zero top byte. Zero can stand for "nothing pending" because a stored
    // first word has 0x02, 0x04 or 0x08 in its top byte. Without a pending word, the same value is
    // decoded as an ordinary NOP.
    if ((word >> 16) == 0 && pending_ != 0) return secondWord(address, word);
    // A first word waits for the word right after it only.
    pending_ = isFirstWord(word) ? word & 0xFFFFF : 0;
    const std::string text = DspicInstructionText(address, word);
    return text.empty() ? "" : line(address, word, text);
}

std::vector<uint32_t> LoadDspicImage(const std::string& hexText) {
    std::vector<uint32_t> image(kDspicImageEntries, kDspicErased);
    for (const HexDataRecord& record : ReadHexDataRecords(hexText)) {
        // Each instruction takes four bytes in the HEX file but two program addresses, so halving
        // the byte address gives the program address used as index: bytes at 0x400 belong to entry
        // 0x200. Only every second entry is filled from a record, and ListDspicImage reads with
        // the same step.
        uint32_t index = record.address / 2;
        // The fourth byte of each group is skipped because instructions have 24 bits. An
        // incomplete group at the end of a record is dropped, and entries beyond the image are
        // ignored.
        for (size_t i = 0; i + 3 < record.bytes.size(); i += 4, index += 2)
            if (index < image.size())
                image[index] = uint32_t(record.bytes[i]) | uint32_t(record.bytes[i + 1]) << 8 |
                               uint32_t(record.bytes[i + 2]) << 16;
    }
    return image;
}

std::string ListDspicImage(const std::vector<uint32_t>& image) {
    // One decoder serves the whole walk, because it carries a first word over to the next address;
    // the addresses must therefore ascend without gaps.
    Dspic24Decoder decoder;
    std::string text;
    // The end address is included, and addresses beyond the image read as erased. A newline
    // follows even an empty text, so a first word leaves a blank line and its instruction appears
    // with the next word.
    for (uint32_t address = 0; address <= kDspicListedEnd; address += 2)
        text += decoder.Decode24BitWord(address, address < image.size() ? image[address] : kDspicErased) + "\n";
    return text;
}

bool Disassemble24BitHexFile(const std::string& input, const std::string& output, std::string* errorText) {
    const auto bytes = ReadToolInput(input, errorText);
    // An unreadable input ends the run before the output is touched.
    if (!bytes) return false;
    return WriteToolOutput(output, ListDspicImage(LoadDspicImage(*bytes)), errorText);
}

}  // namespace zul
