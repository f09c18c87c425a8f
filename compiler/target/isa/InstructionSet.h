// The instruction-set seam between the core code generator and one PIC core (PIC18, 14-bit, 12-bit).
//
// In: symbolic operations (an Op and, for file operations, the destination), instruction-list
// entries, and the listing settings. Out: the core's own 8-bit instruction codes, its program words
// and the listing text of those words. The core code generator names instructions only by Op; the
// numbers behind them belong to each target's table and are never shared between targets.
#pragma once

#include "InsnEntry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zul::isa {

// Every operation some PIC core knows, plus the pseudo forms the instruction list carries until
// label resolution (label jumps and calls, label-address loads) and the special image slots.
// clang-format off
enum class Op : uint8_t {
    // file operations with a W/F destination
    AddWF, AddWFC, AndWF, ComF, DecF, DecFSZ, DcFSNZ, IncF, IncFSZ, InFSNZ, IorWF, MovF,
    RLCF, RLNCF, RRCF, RRNCF, SubFWB, SubWF, SubWFB, SwapF, XorWF,
    RLF, RRF,  // 14-bit and 12-bit cores
    // file operations without a destination
    ClrF, CpFSEq, CpFSGt, CpFSLt, MovWF, MulWF, NegF, SetF, TstFSZ,
    MovFF,  // source file, then the destination file in the second word
    // bit operations (operand: register address * 8 + bit number)
    BCF, BSF, BTFSC, BTFSS, BTG,
    // literal operations
    AddLW, AndLW, IorLW, MovLB, MovLW, MulLW, RetLW, SubLW, XorLW,
    LFSR,  // FSR number * 0x1000 + 12-bit literal
    // relative branches and calls (operand: target word address)
    BC, BN, BNC, BNN, BNOV, BNZ, BOV, BRA, BZ, RCall,
    // absolute calls and jumps to a word address
    Call, CallFast, Goto,
    // no operand
    ClrW, ClrWdt, DAW, Nop, Pop, Push, Reset, RetFIE, RetFIEFast, Return, ReturnFast, Sleep,
    Trap, TRet,
    TblRd, TblRdPostInc, TblRdPostDec, TblRdPreInc, TblWt, TblWtPostInc, TblWtPostDec, TblWtPreInc,
    Option, Tris,  // 14-bit and 12-bit cores
    // label forms, replaced by label resolution before anything is encoded (operand: label number)
    CallLabel, GotoLabel, JumpLabel, RelJumpLabel, PagedGotoLabel, MovPHW, MovPLW, MovPUW, DataLabel,
    // image slots
    DataWord,    // the operand is the word itself
    SecondWord,  // second word of a two-word instruction
    FNop,        // the filler word 0xFFFF
    EmptySlot,   // a program word that holds no instruction
};
// clang-format on

enum class Dest : uint8_t { W, F };

struct OpForm {
    Op op;
    Dest dest = Dest::W;  // W for operations without a destination
    bool operator==(const OpForm&) const = default;
};

// A record of a core's assembler table: the inline assembler looks mnemonics up here.
struct AsmRecord {
    std::string_view mnemonic;  // upper case
    uint8_t code;               // the code of the record (the W form for a W/F choice)
    uint32_t firstKinds;        // operand forms the first operand may take
    uint32_t secondKinds;       // operand forms of the second operand
};

// Operand-kind bits of the assembler tables (AsmRecord::firstKinds and secondKinds).
namespace OperandKind {
inline constexpr uint32_t File = 0x1;  // data address
inline constexpr uint32_t Literal = 0x2;
inline constexpr uint32_t ConstantExpression = 0x4;  // used in the destination set
inline constexpr uint32_t BitAddress = 0x8;          // register address * 8 + bit number
inline constexpr uint32_t CodeAddress = 0x10;        // a label or a number
inline constexpr uint32_t MayBeOmitted = 0x20;
inline constexpr uint32_t Destination = 0x40;           // F (or omitted) selects the code one below
inline constexpr uint32_t TablePointerMode = 0x400000;  // PIC18: *, *+, *-, +* add 0 to 3 to the code
inline constexpr uint32_t FastFlag = 0x2000000;         // PIC18: a value of 1 adds 1 to the code
inline constexpr uint32_t DestinationSet = Destination | MayBeOmitted | ConstantExpression;
}  // namespace OperandKind

// Part facts the encoder needs.
struct EncodeContext {
    uint16_t accessBankSplit = 0x7F;  // PIC18: the last general address of the access bank
};

// The program words of one instruction: one, or two for a two-word instruction.
struct CodeWords {
    uint16_t word[2] = {0, 0};
    uint8_t count = 0;
};

// Names the listing shows in place of numbers ("List/Sym"). The front end provides them.
class ListingNames {
public:
    virtual ~ListingNames() = default;
    // Text of a RAM operand naming identifier `id` at byte `address`; `bit` 0..7, or 8 and up for none.
    virtual std::string identifierOperand(uint16_t id, uint16_t address, unsigned bit) const = 0;
    virtual std::string procedureName(uint16_t procedure) const = 0;
};

// What the 14-bit and 12-bit listings ask of the part's data memory. The part model provides it.
class DataMemoryMap {
public:
    virtual ~DataMemoryMap() = default;
    // True for a general-purpose RAM byte; an operand at any other address shows its register name.
    virtual bool isGeneralRamByte(uint16_t address) const = 0;
};

struct ListingContext {
    bool symbolic = false;  // show register, variable and procedure names
    uint16_t accessBankSplit = 0x7F;
    uint16_t scratchAddress = 0;  // the compiler's scratch area
    uint16_t scratchSize = 0;
    uint32_t scratchReserved = ~0u;       // the bytes of the area kept from variables (bit k for byte k)
    const ListingNames* names = nullptr;  // may be null: numbers are shown then
    // 14-bit and 12-bit cores; may be null: every address is taken for general RAM then.
    const DataMemoryMap* dataMemory = nullptr;
    // The part compiled for ("PIC16F628A"), whose register names the 14-bit and 12-bit listings show;
    // empty: only the registers every part of the core has are named.
    std::string partName{};
};

// One program word with the image entry it was encoded from.
struct ListedWord {
    uint16_t word = 0;
    InsnEntry entry;
};

struct Disassembly {
    std::string text;
    uint8_t words = 1;  // program words the text covers (2 for a complete two-word instruction)
};

class InstructionSet {
public:
    virtual ~InstructionSet() = default;

    virtual std::string_view coreName() const = 0;

    // The code of an operation in this core's numbering; none when the core lacks the operation or
    // the operation has no such destination.
    virtual std::optional<uint8_t> code(Op op, Dest dest = Dest::W) const = 0;
    // The operation behind a code; none for a code the numbering does not use.
    virtual std::optional<OpForm> operation(uint8_t code) const = 0;
    // True when the image slot after an entry of this code holds the instruction's second word.
    virtual bool isTwoWord(uint8_t code) const = 0;
    // The assembler table; record n (counted from 1) is element n - 1.
    virtual std::span<const AsmRecord> assemblerTable() const = 0;

    // Encodes the instruction `first` placed at `wordAddress`. For a two-word code, `second` is the
    // entry of the next image slot (or null at the end of memory) and both words are returned.
    virtual CodeWords encode(const InsnEntry& first, const InsnEntry* second, uint32_t wordAddress,
                             const EncodeContext& context) const = 0;

    // Listing text of the instruction starting at words[0]; a two-word instruction reads words[1].
    // `position` is the word address used for relative branch targets.
    virtual Disassembly disassemble(std::span<const ListedWord> words, uint32_t position,
                                    const ListingContext& context) const = 0;
};

}  // namespace zul::isa
