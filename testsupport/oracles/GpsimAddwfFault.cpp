// Finds the ADDWF forms that gpsim 0.31 runs wrong in a PIC18 image: see GpsimAddwfFault.h.
#include "GpsimAddwfFault.h"

#include <optional>
#include <vector>

namespace zul::testing {
namespace {

// What one instruction does to pointer n, as far as gpsim's ADDWF fault is concerned.
enum class PointerUse {
    None,         // does not touch the pointer
    Sets,         // writes the pointer or accesses through INDFn, PLUSWn or PREINCn
    StepsAfter,   // accesses through POSTINCn or POSTDECn (gpsim keeps the address before the step)
    EndsTheScan,  // a jump, call or return: what ran before is not known
};

// The indirect files of pointer n: INDFn, POSTINCn, POSTDECn, PREINCn, PLUSWn, and FSRnL and FSRnH.
struct PointerFiles {
    uint16_t indf, postinc, postdec, preinc, plusw, low, high;
};
constexpr PointerFiles kPointers[] = {
    {0xFEF, 0xFEE, 0xFED, 0xFEC, 0xFEB, 0xFE9, 0xFEA},
    {0xFE7, 0xFE6, 0xFE5, 0xFE4, 0xFE3, 0xFE1, 0xFE2},
    {0xFDF, 0xFDE, 0xFDD, 0xFDC, 0xFDB, 0xFD9, 0xFDA},
};

struct Instruction {
    uint32_t address = 0;  // byte address
    uint16_t word = 0;
    std::vector<uint16_t> files;   // the data addresses it names (MOVFF: both)
    bool transfer = false;         // an unconditional jump, a call or a return
    std::optional<unsigned> lfsr;  // LFSR: the pointer it loads
    bool addwf = false;
    bool toW = false;
};

// The data address of a byte- or bit-oriented instruction: the access bank's upper half is the SFRs.
uint16_t fileOf(uint16_t word) {
    const uint16_t f = word & 0xFF;
    const bool banked = (word & 0x100) != 0;
    return !banked && f >= 0x80 ? static_cast<uint16_t>(0xF00 | f) : f;  // a banked address is below 0xF00
}

// Decodes the words of the image in address order (the program memory below the configuration).
std::vector<Instruction> decode(const HexImage& image) {
    std::vector<Instruction> out;
    std::optional<uint32_t> last;
    for (const auto& [address, byte] : image) {
        if (address % 2 != 0 || address >= 0x200000) continue;
        if (last && address < *last) continue;  // the second word of the instruction before
        const uint16_t word = wordAt(image, address / 2);
        const uint16_t next = wordAt(image, address / 2 + 1);
        Instruction insn;
        insn.address = address;
        insn.word = word;
        uint32_t length = 2;
        const unsigned top4 = word >> 12;
        const unsigned top8 = word >> 8;
        if (top4 == 0xC) {  // MOVFF source, destination
            insn.files = {static_cast<uint16_t>(word & 0xFFF), static_cast<uint16_t>(next & 0xFFF)};
            length = 4;
        } else if (top8 == 0xEE && (word & 0xC0) == 0) {  // LFSR n, k
            insn.lfsr = (word >> 4) & 3;
            length = 4;
        } else if (top8 == 0xEC || top8 == 0xED || top8 == 0xEF) {  // CALL, GOTO
            insn.transfer = true;
            length = 4;
        } else if (top4 == 0xD || word == 0x0010 || word == 0x0011 || word == 0x0012 || word == 0x0013 ||
                   (word & 0xFF00) == 0x0C00 || word == 0x00FF) {  // BRA, RCALL, RETFIE, RETURN, RETLW, RESET
            insn.transfer = true;
        } else if ((top4 >= 0x1 && top4 <= 0xB) || (word >= 0x0200 && word <= 0x07FF)) {
            // byte-oriented (MULWF, DECF, IORWF ... MOVWF) and bit-oriented (BTG ... BTFSC) instructions
            insn.files = {fileOf(word)};
            insn.addwf = (word & 0xFC00) == 0x2400;
            insn.toW = (word & 0x0200) == 0;
        }
        out.push_back(insn);
        last = address + length;
    }
    return out;
}

PointerUse useOf(const Instruction& insn, unsigned n) {
    const PointerFiles& p = kPointers[n];
    if (insn.transfer) return PointerUse::EndsTheScan;
    if (insn.lfsr && *insn.lfsr == n) return PointerUse::Sets;
    PointerUse use = PointerUse::None;
    for (const uint16_t file : insn.files) {
        if (file == p.low || file == p.high || file == p.indf || file == p.preinc || file == p.plusw)
            return PointerUse::Sets;
        if (file == p.postinc || file == p.postdec) use = PointerUse::StepsAfter;
    }
    return use;
}

constexpr unsigned kScanLength = 16;

}  // namespace

int64_t firstGpsimAddwfFault(const HexImage& image) {
    const std::vector<Instruction> program = decode(image);
    for (size_t i = 0; i < program.size(); ++i) {
        const Instruction& insn = program[i];
        if (!insn.addwf) continue;
        const uint16_t file = insn.files[0];
        for (unsigned n = 0; n < 3; ++n) {
            const PointerFiles& p = kPointers[n];
            if (file == p.preinc || ((file == p.postinc || file == p.postdec) && insn.toW)) return insn.address;
            if (file != p.indf && file != p.postinc && file != p.postdec) continue;
            // Back to what set gpsim's address of the pointer.
            for (size_t k = i, steps = 0; k > 0 && steps < kScanLength; --k, ++steps) {
                const PointerUse use = useOf(program[k - 1], n);
                if (use == PointerUse::StepsAfter) return insn.address;
                if (use != PointerUse::None) break;
            }
        }
    }
    return -1;
}

}  // namespace zul::testing
