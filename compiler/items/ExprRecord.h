// Expression records, operands and intermediate items.
//
// In: the parsers' and generators' requests: operands to make, items to push, scratch positions to
// take and give back. Out: EXPR_RECORDs, growable arrays of PR_ITEMs used as an operand stack while an
// expression or statement is built (the top item holds the value so far), each with a pool of 32
// scratch positions for temporaries. The procedure store takes the items when a statement is done;
// the translator turns them into instructions at link time.
//
// An operand is a plain value (OPERAND_RECORD): the constructors return one and the pushes copy it
// into the item. Items are numbered from 1; index 0 of the array is never used.
#pragma once

#include "IdentifierTable.h"

#include <bitset>
#include <initializer_list>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

class Types;

// The kind byte of an operand.
namespace operand_kind {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Const = 1;        // value: the number (a float holds the target float)
inline constexpr uint8_t Var = 2;          // a RAM variable; offset: byte offset
inline constexpr uint8_t Addr = 3;         // a fixed file register or pseudo-register
inline constexpr uint8_t Dyn = 4;          // a scratch position of the record (1..32)
inline constexpr uint8_t W = 5;            // the working register, by the W convention
inline constexpr uint8_t Str = 6;          // a string literal: value is the number of its table
inline constexpr uint8_t Lab = 7;          // a code label
inline constexpr uint8_t VarAddress = 8;   // "&Var": the address of a variable as a value
inline constexpr uint8_t IndirectW = 9;    // "*W": the bytes at the address held in W
inline constexpr uint8_t IndirectW2 = 10;  // "*W/2": the same through a two-byte pointer
inline constexpr uint8_t DynAddress = 11;  // "&Dyn": the address of a scratch position
inline constexpr uint8_t Usa = 12;         // a variable of a #TYPEMOD memory whose read is pending
inline constexpr uint8_t Funct = 13;       // a function used as a value; value: its name number
}  // namespace operand_kind

// PR_KIND: the kind byte of an item.
namespace pr_kind {
inline constexpr uint8_t Nop = 0;
inline constexpr uint8_t Move = 1;
inline constexpr uint8_t MoveSE = 2;  // move with sign extension
inline constexpr uint8_t MovePart = 3;
inline constexpr uint8_t Not = 4;
inline constexpr uint8_t BitTest = 5;  // B: label when false, C: label when true
inline constexpr uint8_t NotBitTest = 6;
inline constexpr uint8_t Goto = 7;
inline constexpr uint8_t Mul = 8;
inline constexpr uint8_t Add = 9;
inline constexpr uint8_t Div = 10;
inline constexpr uint8_t Mod = 11;
inline constexpr uint8_t Sub = 12;
inline constexpr uint8_t ShiftRight = 13;
inline constexpr uint8_t ShiftLeft = 14;
inline constexpr uint8_t Less = 15;
inline constexpr uint8_t Greater = 16;  // rewritten into Less with the sources exchanged
inline constexpr uint8_t LessEqual = 17;
inline constexpr uint8_t LessSigned = 18;
inline constexpr uint8_t LessEqualSigned = 19;
inline constexpr uint8_t GreaterEqual = 20;  // rewritten into LessEqual with the sources exchanged
inline constexpr uint8_t Equal = 21;
inline constexpr uint8_t NotEqual = 22;
inline constexpr uint8_t EqualZero = 23;
inline constexpr uint8_t BitAnd = 24;
inline constexpr uint8_t Xor = 25;
inline constexpr uint8_t BitOr = 26;
inline constexpr uint8_t LogOr = 27;
inline constexpr uint8_t LogAnd = 28;
inline constexpr uint8_t Inc = 29;
inline constexpr uint8_t Dec = 30;
inline constexpr uint8_t IncPrel = 31;
inline constexpr uint8_t DecPrel = 32;
inline constexpr uint8_t Function = 33;  // A: callee's name, B: highest scratch in use, C: callee's id
inline constexpr uint8_t EndFunc = 34;
inline constexpr uint8_t MachCode = 35;  // B: instruction code, C: its operand
inline constexpr uint8_t Switch = 36;
inline constexpr uint8_t Case = 37;
inline constexpr uint8_t Default = 38;
inline constexpr uint8_t Return = 39;
inline constexpr uint8_t BitToBit = 40;
inline constexpr uint8_t BitToNotBit = 41;
inline constexpr uint8_t BitCompare = 42;
inline constexpr uint8_t PendingAccess = 43;  // access to a #TYPEMOD variable not generated yet
inline constexpr uint8_t Disp = 44;
inline constexpr uint8_t InitBlock = 45;     // opens and closes the block of global initialisations
inline constexpr uint8_t CodeGenState = 46;  // CGEN: B selector, C value

// A code-generation state item with this selector brackets a constant delay made two ways: value 1
// opens the way through calls of the delay routines, 2 the way through inline loops, 0 closes both.
// The opening item's A operand holds the words the calls save (its offset the words of a call vector;
// its bit 1 where the calls need the large scratch area).
// The call tree keeps the calls where the return stack has a level left for them and the words they
// save outweigh the words of routines that nothing else calls, and turns the other way's items into
// Nop items.
inline constexpr uint8_t DelayChoiceSelector = 7;
inline constexpr int32_t DelayChoiceCalls = 1;
inline constexpr int32_t DelayChoiceInline = 2;
inline constexpr int32_t DelayChoiceEnd = 0;
inline constexpr uint8_t DelayChoiceMade = 0;  // the selector once the way is chosen (no state)

// Compare kinds 15 to 22.
constexpr bool IsCompare(uint8_t kind) { return kind >= Less && kind <= NotEqual; }
constexpr bool IsConditionTest(uint8_t kind) { return kind == BitTest || kind == NotBitTest; }
}  // namespace pr_kind

// True when kind is one of kinds (item or operand kinds).
constexpr bool IsAnyOf(uint8_t kind, std::initializer_list<uint8_t> kinds) {
    for (uint8_t k : kinds)
        if (kind == k) return true;
    return false;
}

// Data addresses above the RAM space that name the compiler's four scratch bytes, and the bit
// addresses of their bits. A value "in W": one byte in W; two bytes with the high byte in scratch
// byte 3; four bytes in scratch bytes 0 to 3, low byte first.
namespace pseudo_register {
inline constexpr uint16_t ScratchByte0 = 0x1001;
inline constexpr uint16_t ScratchByte1 = 0x1002;
inline constexpr uint16_t ScratchByte2 = 0x1003;
inline constexpr uint16_t ScratchByte3 = 0x1004;
inline constexpr uint16_t ScratchBit0 = 0x8008;  // + 8 * byte + bit
}  // namespace pseudo_register

// A bit operand's bit field holds this when the bit number is in the offset instead.
inline constexpr uint8_t kBitInOffset = 255;

struct OPERAND_RECORD {
    uint8_t kind = operand_kind::None;
    uint16_t type = type_code::Byte;
    int32_t value = 0;
    int16_t offset = 0;
    uint8_t bit = 0;
    // A constant folded from an expression that names a variable (b >= 0 for an unsigned b, x * 0,
    // x || 1, and any fold that takes such a constant in): it converts to a narrower type as its
    // type says, where a constant written in the source must lie in the range of its target type.
    // It is no part of the operand's identity.
    bool foldedFromVariable = false;
    // A constant with a type of its own: a cast, an element of a constant table, or a fold that
    // took such a constant in. An operation folded from it has the value the operation has at run
    // time, in the operation's type ((unsigned int16)13673 << 9 is 0xD200), where a fold of plain
    // numbers keeps the whole value. It is no part of the operand's identity.
    bool typed = false;
    // An address taken with & of an element of an array (or of a member of one, or of a value
    // reached through a pointer): the type of what it addresses. Its own type, a pointer to Byte,
    // would step by bytes; + and - step it by that type's size. 0 for every other operand. It is no
    // part of the operand's identity.
    uint16_t addressedType = 0;
    bool operator==(const OPERAND_RECORD& other) const {
        return kind == other.kind && type == other.type && value == other.value && offset == other.offset &&
               bit == other.bit;
    }
};

struct PR_ITEM {
    int16_t line = 0;    // source line index, set when the procedure store takes the item
    uint16_t label = 0;  // label defined at this item, 0 none
    uint8_t kind = pr_kind::Nop;
    OPERAND_RECORD a;  // result or destination
    OPERAND_RECORD b;  // first source
    OPERAND_RECORD c;  // second source
    bool operator==(const PR_ITEM&) const = default;
};

// Items of a record made for a statement or an expression.
inline constexpr uint16_t kExprRecordItems = 150;
// Items added each time a record is full.
inline constexpr uint16_t kExprRecordGrowth = 1000;
// Scratch positions an expression's temporaries may take (1..32): the dialect's limit.
inline constexpr uint8_t kScratchPositions = 32;
// Positions a record hands out while it is built: a value keeps its positions until the record is
// done with it, and often longer, so a record may be handed more than 32; FitScratchPositions lays
// its temporaries out again within 32 when it is stored. The set has room for 0..207.
inline constexpr uint8_t kScratchPositionsWhileBuilding = 200;

struct EXPR_RECORD {
    uint16_t top = 0;     // index of the top item, 0 when empty
    uint8_t max = 0;      // highest scratch position ever marked
    uint8_t fsrItem = 0;  // low byte of the item after which FSR0 holds a reusable pointer
    std::bitset<208> scratch;
    std::vector<PR_ITEM> items = std::vector<PR_ITEM>(kExprRecordItems + 1);

    // Items the array holds (indexes 1 .. length).
    uint16_t length() const { return static_cast<uint16_t>(items.size() - 1); }
    PR_ITEM& item(uint16_t index) { return items.at(index); }
    const PR_ITEM& item(uint16_t index) const { return items.at(index); }
    PR_ITEM& topItem() { return items.at(top); }
    const PR_ITEM& topItem() const { return items.at(top); }
};

// What the operand-form routines hand back (form: 0 simple operand, 1 value in a temporary,
// 2 the value is still the top item's result, 3 a location through a pointer in a temporary,
// 5 a #TYPEMOD location).
struct EXPR_RESULT {
    uint8_t form = 0;
    OPERAND_RECORD operand;
    uint16_t item = 0;     // the item that produces the value (forms 2 and 3)
    uint16_t top = 0;      // the record's top after the routine (forms 0, 1 and 5)
    uint16_t bitItem = 0;  // the top item when it was a plain one-bit Var, Addr or Dyn
    int16_t extra = 0;     // low 16 bits of C.value of the item the operand came from
};

namespace result_form {
inline constexpr uint8_t Simple = 0;
inline constexpr uint8_t Temporary = 1;
inline constexpr uint8_t Complex = 2;
inline constexpr uint8_t ThroughPointer = 3;
inline constexpr uint8_t Typemod = 5;
}  // namespace result_form

// --- records ---

// An empty record of 150 items.
void InitExprRecord(EXPR_RECORD& record);
// An empty record for a whole generated routine (the build's large-record size).
void InitExprRecordLarge(EXPR_RECORD& record, uint16_t items);

// Removes the item at index; the items above move down one place, and so do the references to them
// (the item index of a "USA" operand, the record's FSR0 item).
void RemoveItem(EXPR_RECORD& record, uint16_t index);
// Opens an empty item at index; the items from there move up one place, with their references.
void InsertEmptyItem(EXPR_RECORD& record, uint16_t index);
// Drops every item above newTop.
void CutBackTo(EXPR_RECORD& record, uint16_t newTop);

// --- operand constructors ---

OPERAND_RECORD NewNoneOperand();
OPERAND_RECORD NewConstOperand(int32_t value);
OPERAND_RECORD NewConstOperand16(int32_t value);
OPERAND_RECORD NewConstOperand32(int32_t value);
OPERAND_RECORD NewBitConstOperand(int32_t value);
OPERAND_RECORD NewConstOperandTyped(int32_t value, uint16_t type);
OPERAND_RECORD NewRegOperand(uint16_t address);
OPERAND_RECORD NewRegOperand16(uint16_t address);
OPERAND_RECORD NewRegOperandTyped(uint16_t address, uint16_t type);
OPERAND_RECORD NewVarOperand(uint16_t address, int16_t offset, uint16_t type);
OPERAND_RECORD NewVarOperandTyped(uint16_t address, uint16_t type);
OPERAND_RECORD NewVarAddressOperand(uint16_t address, int16_t offset);
OPERAND_RECORD NewVarAddressByteOperand(uint16_t address);
OPERAND_RECORD NewDynAddressOperand(uint16_t position, uint16_t type);
OPERAND_RECORD NewScratchOperand(uint16_t position);
OPERAND_RECORD NewScratchOperandTyped(uint16_t position, uint16_t type);
OPERAND_RECORD NewLabelOperand(uint16_t label);
OPERAND_RECORD NewWOperand();
OPERAND_RECORD NewWOperandTyped(uint16_t type);
// Byte n of the value: a constant divided by 2^(8n) (truncating), any other kind n bytes further on.
OPERAND_RECORD OperandPart(const OPERAND_RECORD& operand, unsigned n);

// --- item pushes (each pushes a fresh item first; those that answer give its index) ---

uint16_t PushExprItem(EXPR_RECORD& record);
void PushAssign(EXPR_RECORD& record, const OPERAND_RECORD& dest, const OPERAND_RECORD& src);
void PushOperandPair(EXPR_RECORD& record, const OPERAND_RECORD& a, const OPERAND_RECORD& b);
void PushOpInPlace(EXPR_RECORD& record, uint8_t kind, const OPERAND_RECORD& operand);
void PushOp3(EXPR_RECORD& record, uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b,
             const OPERAND_RECORD& c);
void PushWorkingItem(EXPR_RECORD& record, uint16_t type);
// Mach Code: B the instruction code, C an operand of kind mode; a bit number passed with bit 7 set
// goes into C.offset with C.bit 255.
uint16_t PushPrInsn(EXPR_RECORD& record, uint8_t code, uint8_t mode, uint8_t bit, int32_t value);
// A Mach Code item whose A is the constant kInterruptGuardMark holds interrupts off around a table
// read: code generation leaves it out of a program that has no interrupt handler.
inline constexpr int32_t kInterruptGuardMark = 0x4749;
uint16_t PushPrInsnEx(EXPR_RECORD& record, uint8_t code, uint8_t mode, uint8_t flag, uint8_t bit, int32_t value);
void PushPrInsnOp(EXPR_RECORD& record, uint8_t code, const OPERAND_RECORD& operand);
void PushPrBitInsn(EXPR_RECORD& record, uint8_t code, const OPERAND_RECORD& operand, uint8_t bit);
// The build's jump-to-label code comes from the target's instruction set.
uint16_t PushJumpToLabel(EXPR_RECORD& record, uint8_t jumpCode, uint16_t label);
void PushCodeGenState(EXPR_RECORD& record, uint8_t selector, int32_t value);
// A plain item whose A copies the previous top item's A.
void DupTopOperand(EXPR_RECORD& record);
// FUNCTION: A.value the callee's name number, B.value the highest scratch position in use at the
// call, C.value the callee's identifier id. The arguments follow as plain items up to End Func.
void PushCallStart(EXPR_RECORD& record, uint16_t name, uint8_t highestScratch, uint16_t calleeId);
// End Func: A = B = W, the result being in W.
void PushCallEnd(EXPR_RECORD& record);

void SetItemLabel(EXPR_RECORD& record, uint16_t label);
// Slot 0 A, 1 B, 2 C of the top item, 3 the A of a new item; Byte widens to Word above 255, then
// Word to DWord above 65535.
void SetConstOperandSlot(EXPR_RECORD& record, int slot, int32_t value, uint16_t type);

// --- scratch positions ---

// The first run of free positions that holds a value of the type (a size of 0 takes one position).
// Status 42 "Expression too complex" and 0 when 32 positions do not hold it.
uint8_t AllocScratch(EXPR_RECORD& record, const Types& types, uint16_t type, uint8_t& status);
// Gives back exactly the positions AllocScratch took for a value of the type at p.
void FreeScratch(EXPR_RECORD& record, const Types& types, uint8_t p, uint16_t type);
uint8_t HighestScratchInUse(const EXPR_RECORD& record);
// A record whose temporaries took more than kScratchPositions positions while it was built gets
// them laid out again by where in its items each is used: temporaries used in items apart share
// positions. Status 42 ("Expression too complex") when they still need more than 32; a record
// within 32 is left as it is.
void FitScratchPositions(EXPR_RECORD& record, const Types& types, uint8_t& status);
// Marks a FUNCTION item whose result comes back through an address above the temporaries in use.
inline constexpr int16_t kCallReturnsByAddress = 1;
// For an operation on 4-byte operands: one scratch byte reserved and a CGEN item (selector 2) placed
// before the operation it serves: in front of the value on top (of its compare, for a condition).
void PushLongScratchState(EXPR_RECORD& record, const Types& types, uint16_t type1, uint16_t type2, uint8_t& status);

// --- types ---

// False (no range) for types without one: floats, user types, 15, void and 0.
bool GetTypeRange(const Types& types, uint16_t type, int64_t& max, int64_t& min);
uint16_t TypeForConstant(int64_t value);
uint8_t BitFieldMask(uint16_t type);
uint16_t SignedTypeOf(uint16_t type);
constexpr uint16_t PointerTypeTo(uint16_t type) { return type | type_code::PointerFlag; }
constexpr uint16_t PointedType(uint16_t type) { return type & ~type_code::PointerFlag; }
constexpr bool IsPointerType(uint16_t type) { return (type & type_code::PointerFlag) != 0; }
constexpr bool IsSignedType(uint16_t type) {
    return type == type_code::SByte || type == type_code::SWord || type == type_code::SDWord;
}
// Resolves the type; true for a structure or other user type that is not a pointer.
bool ResolveToUserType(const Types& types, uint16_t& type);
bool IsPowerOfTwo(int64_t value);
uint8_t Log2Floor(int64_t value);
bool AreTypesCompatible(uint16_t a, uint16_t b);

// --- predicates on the top item (a plain operand, kind NOP) ---

bool IsTopPlain(const EXPR_RECORD& record);
bool IsConstItem(const EXPR_RECORD& record);
bool IsConstantExpression(const EXPR_RECORD& record);
bool IsTopAddressable(const EXPR_RECORD& record);
bool IsTopSimpleOperand(const EXPR_RECORD& record);

// --- the text dump ---

const char* ItemKindText(uint8_t kind);
std::string DumpOperand(const OPERAND_RECORD& operand);
void DumpExprRecord(std::ostream& out, const EXPR_RECORD& record);

}  // namespace zul::compiler
