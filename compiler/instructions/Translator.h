// The translator: intermediate items of one procedure into machine instructions.
//
// In: a range of PR_ITEMs (the procedure's items in the global store, or an inline copy), the
// procedure's record (its scratch slots), the identifier table and the selected part. Out:
// instructions appended through the instruction sink, item by item; the status byte (147, or the
// code of an internal error with its context text set).
//
// The driver (TranslatorDriver.cpp) walks the range, groups items into statements for the peephole
// pass, applies the pre-pass and constant folding, and dispatches on the item kind to the generators:
// operand resolution and byte access (OperandAccess.cpp), moves (MoveGenerators.cpp), addition,
// subtraction and logic (ArithmeticGenerators.cpp), increments (IncDecGenerators.cpp), shifts
// (ShiftGenerators.cpp), bit tests and branches (BranchGenerators.cpp) and compares
// (CompareGenerators.cpp). Every instruction is named by symbolic operation; the steps that differ
// between cores (indirect access, carries, the file-to-file move, negation, increments through the
// pointer, the bit toggle) are virtual and supplied by the core's translator (targets/<core>/).
// The control items (calls, jumps, switch, returns, in-line machine code, initial-value blocks) and
// the peephole pass are supplied by the stages that own them (ControlItemGenerators, StatementPass).
#pragma once

#include "ExprRecord.h"
#include "InstructionSink.h"
#include "ProcedureStore.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class Diagnostics;
class Directives;
class IdentifierTable;
class ProcedureStore;
class ProgramMemory;
class SegmentMap;
class SelectedPart;
class Target;
class Types;
class Translator;
struct CompileArguments;

// What the translator, the core's code generator around it and the target hooks it is handed to
// read: the part, the types, identifiers and procedures of the program, the diagnostics, new code
// labels; the target (its instruction set), the compile's arguments and the directives (the
// optimization level) for the code generator; the segment map and program memory for the call
// vectors a 12-bit code address loaded into W goes through.
struct TranslatorTables {
    const Target& target;
    const CompileArguments& arguments;
    const Directives& directives;
    SelectedPart& part;
    Diagnostics& diagnostics;
    IdentifierTable& identifiers;
    Types& types;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    ProgramMemory& programMemory;
};

// An item whose operands have been resolved to Const, Addr, W or Lab.
struct ResolvedItem {
    uint8_t kind = 0;
    OPERAND_RECORD a;
    OPERAND_RECORD b;
    OPERAND_RECORD c;
};

// One byte of an operand, as an instruction names it: a constant, a file, or W.
struct ByteRef {
    enum class Kind : uint8_t { Const, File, W };
    Kind kind = Kind::Const;
    uint16_t value = 0;      // the constant (0..255, or above for compares) or the file address
    uint16_t reference = 0;  // scratch reference of a file

    static ByteRef Constant(uint32_t v) { return {Kind::Const, static_cast<uint16_t>(v), 0}; }
    static ByteRef File(uint16_t address, uint16_t reference = 0) { return {Kind::File, address, reference}; }
    static ByteRef InW() { return {Kind::W, 0, 0}; }
    bool isConst() const { return kind == Kind::Const; }
    bool isFile() const { return kind == Kind::File; }
    bool isW() const { return kind == Kind::W; }
    FileRef file() const { return {value, reference}; }
    bool sameFileAs(const ByteRef& other) const { return isFile() && other.isFile() && value == other.value; }
};

// The W record of one generator call: how far byte accesses have moved the pointer register past
// the base of the pointed-to value, and which file holds a copy of the low byte of a W value.
struct WRecord {
    int fsrStep = 0;
    int wFile = -1;
};

// Where a bit field lies: the byte, its lowest bit, its mask (right-aligned).
struct FieldPlace {
    ByteRef byte;
    unsigned position = 0;
    uint8_t mask = 1;
};

// The generators of the control items, owned by the stage that places procedures and calls.
class ControlItemGenerators {
public:
    virtual ~ControlItemGenerators() = default;
    // FUNCTION (kind 33) with its arguments up to End Func; leaves the index on the last item taken.
    // The driver has started the instruction block at the item's label already.
    virtual void GenFunctionItem(Translator& translator, uint16_t procedure, uint32_t& index) = 0;
    // GOTO (7) and DISP (44).
    virtual void GenGoto(Translator& translator, const ResolvedItem& item) = 0;
    // Mach Code (35).
    // May take the next item too: the second word of a two-word instruction.
    virtual void GenMachCode(Translator& translator, const ResolvedItem& item, uint32_t& index) = 0;
    // Switch (36) with its Case and Default items.
    virtual void GenSwitch(Translator& translator, const ResolvedItem& item, uint32_t& index) = 0;
    // Return (39).
    virtual void GenReturn(Translator& translator, const ResolvedItem& item, uint32_t index) = 0;
    // The block of global initialisations (45), above optimization level 10.
    virtual void GenOptimizedBlock(Translator& translator, uint32_t& index) = 0;
    // Interrupts held off over a statement (the main-line SPRINTF statement whose output routine
    // interrupt code also runs, up to its closing mark, IsInterruptHoldMark): true when the item at
    // index, about to be translated, begins such a stretch, whose opening code is then emitted. The
    // translator closes the stretch at the mark. By default nothing is held.
    virtual bool OpensInterruptHold(Translator& /*translator*/, uint16_t /*procedure*/, uint32_t /*index*/) {
        return false;
    }
    // Interrupts back on when they were on where the stretch began.
    virtual void CloseInterruptHold(Translator& /*translator*/) {}
};

// The pass run over the instructions of each statement group.
class StatementPass {
public:
    virtual ~StatementPass() = default;
    // first..last: the group's entries; closing: the group ends the procedure or a Return was
    // translated in it; nextLabel: the label of the item that begins the next group (0 none).
    virtual void PeepholePass(uint32_t first, uint32_t last, bool closing, uint16_t nextLabel) = 0;
};

class Translator {
public:
    Translator(const TranslatorTables& tables, InstructionSink& sink, const CoreRegisters& registers);
    virtual ~Translator() = default;
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    void SetControlItemGenerators(ControlItemGenerators* generators) { control_ = generators; }
    void SetStatementPass(StatementPass* pass) { statementPass_ = pass; }

    // --- driver ---

    // Translates items index..last of the array; the index ends past the last item translated.
    void TranslateFunction(uint16_t procedure, PR_TYPE& items, uint32_t& index, uint8_t& status, uint32_t last);
    // Translates one item; a generator that consumes further items leaves the index on the last.
    void GenerateOp(uint16_t procedure, uint32_t last, uint32_t& index);
    // The label defined where the next statement group begins, 0 when none.
    uint16_t NextItemLabel() const;

    // --- what the generators of other stages use ---

    const TranslatorTables& tables() const { return tables_; }
    InstructionSink& sink() { return sink_; }
    const CoreRegisters& registers() const { return regs_; }
    PR_TYPE& items() { return *items_; }
    uint32_t lastIndex() const { return last_; }
    uint16_t currentProcedure() const { return procedure_; }
    // Interrupts are held off over the statement being translated: a call needs no protection of
    // its own.
    bool InterruptsHeld() const { return interruptsHeld_; }
    bool indirectStillUsed() const { return indirectStillUsed_; }

    // The array an inline expansion copies the callee's items into; emptied per compile.
    PR_TYPE& InlineWorkArray() { return inlineWork_; }
    void ResetInlineWorkArray();

    ResolvedItem ResolveItemOperands(uint16_t procedure, uint32_t index);
    OPERAND_RECORD ResolveOperand(uint16_t procedure, OPERAND_RECORD operand, int16_t line);
    // Byte n of a resolved operand; may emit pointer steps or a bit-field load.
    ByteRef GetOperandByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w);
    // A one-byte move: CLRF, MOVLW/MOVWF, MOVF, MOVWF or the file-to-file move.
    void GenMoveByteViaW(ByteRef destination, ByteRef source);
    // The last byte of a jump: read (through the pointer register: its bank bit is cleared after
    // the read where one-byte pointers raise it, as the code jumped to expects it clear), then
    // stored.
    void GenJumpByteClearingPointerBank(ByteRef destination, ByteRef source);
    // Stores a one- or two-byte value into two files.
    void GenCopyToFile(FileRef low, FileRef high, uint16_t type, const OPERAND_RECORD& operand);
    // valueMayLieInPlace: B may name bytes A reaches through the pointer register (false for a
    // temporary of the compiler's, which no pointer of the program reaches).
    void GenMove(uint8_t kind, OPERAND_RECORD a, OPERAND_RECORD b, const OPERAND_RECORD& c,
                 bool valueMayLieInPlace = true);
    // true when label L is reached anyway from here (next: the next item's index).
    bool IsFallThroughLabel(uint16_t here, uint32_t next, uint16_t label) const;
    void GenJumpUnlessNext(uint16_t label, uint32_t next);
    // With sense 1: to label2 when the bit is set, to label1 when clear; sense 0 the reverse.
    void GenBitBranch(uint16_t bitAddress, uint16_t label1, uint16_t label2, bool sense, uint16_t here, uint32_t next,
                      uint16_t reference = 0);
    FileRef ScratchByte(unsigned n) const;
    uint8_t SizeOf(const OPERAND_RECORD& operand) const;

protected:
    // --- the steps each core does its own way ---

    // Byte n of the value the pointer register points at (s = the W record's step).
    virtual ByteRef IndirectByte(unsigned n, WRecord& w) = 0;
    // Moves the pointer register by delta bytes with dummy accesses (flags on each).
    virtual void StepPointer(int delta, uint16_t flags) = 0;
    // File to file.
    virtual void MoveFileToFile(ByteRef destination, ByteRef source) = 0;
    // One byte of an addition with a carry pending from the byte below.
    virtual void AddWithCarry(ByteRef a, ByteRef b, ByteRef c) = 0;
    // The same for the top byte of a sum, where no carry out of it is used.
    virtual void AddWithCarryAtTop(ByteRef a, ByteRef b, ByteRef c) { AddWithCarry(a, b, c); }
    // One byte of a subtraction b - c (reversed: the operands were exchanged).
    virtual void SubtractByte(ByteRef a, ByteRef b, ByteRef c, bool borrowIn) = 0;
    // The same for the top byte of a difference with a borrow coming in, where no borrow out of it is used.
    virtual void SubtractByteAtTop(ByteRef a, ByteRef b, ByteRef c) { SubtractByte(a, b, c, true); }
    // A := -C on variables (not through the pointer), over n bytes.
    virtual void GenNegate(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w) = 0;
    // Increments and decrements of a 2- and 4-byte value behind the pointer register.
    virtual void GenIncDecIndirect16(bool increment, bool post, uint32_t step, WRecord& w) = 0;
    virtual void GenIncDecIndirect32(bool increment, bool post, uint32_t step, WRecord& w) = 0;
    // A bit := NOT itself.
    virtual void ToggleBit(uint16_t bitAddress, uint16_t reference) = 0;
    // Rotations through the carry.
    virtual isa::Op RotateLeftOp() const = 0;
    virtual isa::Op RotateRightOp() const = 0;
    // True when INCF sets the carry on a wrap, so a carry into a constant byte may travel by INCF.
    virtual bool IncrementSetsCarry() const { return true; }
    // True when a carry into a byte made 0 travels as CLRF and a rotation through the carry (the
    // rotation leaving the carry clear, as the skipped increment does).
    virtual bool RotatesCarryIntoClearedByte() const { return false; }
    // The low byte of the hardware multiplier's product (the high byte follows), kNoRegister on a
    // core without a multiplier (no MULLW).
    virtual uint16_t ProductLow() const { return kNoRegister; }
    // A pointer register without a high byte (pointerHigh kNoRegister) has a bank bit instead: set
    // from bit 0 of the high byte of a two-byte pointer moved into it (W untouched), read back as
    // that high byte (0 or 1) of one moved out of it.
    virtual void SetPointerBank(ByteRef high) {}
    virtual void GetPointerBank(ByteRef high) {}
    // One-byte pointers on such a register: a constant address past the first 256 bytes moved or
    // added into it sets the bank bit for the access that follows, which every other load of the
    // register expects clear. True for such a constant.
    bool RaisesPointerBank(const OPERAND_RECORD& operand) const;
    void FindRaisedBankTargets(uint32_t first, uint32_t last);
    bool ReachedWithPointerBankRaised(uint32_t index) const;
    // The bank bit cleared again once the access through it is over.
    void LowerPointerBank();
    // MOVE W := W of one type, or of two pointer types of one size: no code.
    bool MovesWIntoItself(const PR_ITEM& item) const;
    // W := W + k, the carry set on a wrap past 255 (ADDLW).
    virtual void AddLiteral(uint16_t k);
    // W := W + k where the carry out is not used (the top byte of a sum).
    virtual void AddLiteralWithoutCarry(uint16_t k) { AddLiteral(k); }
    // W := k - W, the carry set when nothing was borrowed and Z when the two were equal (SUBLW).
    virtual void SubtractFromLiteral(uint16_t k);
    // W := W + the carry pending in STATUS.C (a W byte: no carry out of it is used).
    virtual void AddCarryToW();
    // STATUS.Z := W equals k; W may change.
    virtual void CompareWithLiteral(uint16_t k) { SubtractFromLiteral(k); }
    // W := a file byte + k, the carry as AddLiteral leaves it.
    virtual void AddLiteralToFile(ByteRef file, uint16_t k);
    // A file byte compared with a constant by MOVLW k; SUBWF file,W (the carry set when file >= k),
    // where the core's subtraction from a literal costs more than the load of the file.
    virtual bool ComparesFileMinusLiteral() const { return false; }
    // Skips the next instruction when the byte is 0, W kept (TSTFSZ).
    virtual void SkipWhenZero(ByteRef byte);
    // True when the last instruction made the value now in W and set Z from it, so that a test of W
    // against 0 needs no XORLW 0 (by default: a MOVF f,W that no label follows).
    virtual bool ZeroFlagOfW() const;
    // True when a variable of several file bytes is tested against 0 by MOVF b0,W; IORWF b1,W ... and
    // one test of Z, rather than a test of each byte.
    virtual bool WideZeroByOr() const { return false; }
    // True when the core skips on a file byte below or above W (CPFSLT, CPFSGT), W kept.
    virtual bool SkipsOnCompare() const { return false; }
    // Multi-byte compares by one subtraction through the bytes: true when the core has the form for
    // such a compare (signed or not, an operand read through the pointer register or not).
    virtual bool ComparesBySubtraction(bool isSigned, bool indirect) const { return false; }
    // True when a two-byte element read through the pointer into a temporary that only the next
    // unsigned compare reads may be compared where it lies instead (at levels 7 and above).
    virtual bool ComparesElementInPlace() const { return false; }
    // True when a byte of X - Y may have a constant minuend with a borrow coming in.
    virtual bool BorrowsFromConstants() const { return true; }
    // True when a signed compare of a one-byte variable against a wider one reads the narrow variable
    // where it lies, its upper bytes a sign fill made in scratch (or 0 against an unsigned variable,
    // once the sign test sent the negative values away), rather than widened into W first.
    virtual bool ComparesNarrowSigned() const { return false; }
    // One byte of X - Y for a compare: W := x - y - borrow (none when !borrowIn), the carry set when
    // nothing was borrowed; x or y may be a constant, not both.
    virtual void CompareSubtractByte(ByteRef x, ByteRef y, bool borrowIn) {}
    // After the top byte of a signed X - Y: makes the bit that is set when X < Y and answers its
    // address.
    virtual uint16_t SignedBelowBit() { return regs_.statusCarryBit; }
    // The same with the top bytes of X and Y at hand (Y's may be a constant): answers the bit's address
    // and whether it is set (true) or clear (false) when X < Y.
    virtual uint16_t SignedBelowBit(ByteRef xTop, ByteRef yTop, bool& setWhenBelow) {
        setWhenBelow = true;
        return SignedBelowBit();
    }
    // Sets a file byte to 0xFF in one instruction (SETF) where the core has one; false elsewhere.
    virtual bool SetFile(ByteRef byte);
    // A := B shifted by a constant count of 1 to 7, both one byte: made in W by rotations that do
    // not go through the carry, a nibble swap and one mask, where the core has them and the form is
    // the shorter one; false when it is not (nothing emitted then).
    virtual bool ShiftByteInW(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned n, WRecord& w) {
        return false;
    }

    // --- operand access (OperandAccess.cpp) ---

    bool IsIndirect(const OPERAND_RECORD& operand) const;
    bool IsIndirectByte(const ByteRef& byte) const;
    // Byte n with the pointer moved onto it, named through the plain indirect register: usable
    // more than once and under a skip.
    ByteRef PositionedByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w);
    // Byte n whatever the type's size (blocks of bytes).
    ByteRef RawByte(const OPERAND_RECORD& operand, unsigned n, WRecord& w);
    void LoadToW(ByteRef source);
    void StoreW(ByteRef destination);
    void GenLoadFieldToW(const OPERAND_RECORD& operand, WRecord& w);
    void GenStoreBitField(const FieldPlace& field, const OPERAND_RECORD& source, WRecord& w, bool resultInW = false);
    FieldPlace FieldOf(const OPERAND_RECORD& operand, WRecord& w);
    static uint8_t OperandBitMask(uint16_t type);
    // A bit-field result is computed as a W byte and stored into the field at the end.
    std::optional<OPERAND_RECORD> TakeBitFieldTarget(OPERAND_RECORD& result);
    void StoreBitFieldTarget(const std::optional<OPERAND_RECORD>& field, WRecord& w);
    void EmitMovwfCached(WRecord& w, FileRef file);
    void GenAdjustFsr(WRecord& w);
    void GenPendingFsrStep(WRecord& w);
    // Moves the pointer so that the W record's step becomes `step`.
    void MovePointerTo(WRecord& w, int step);
    bool IsPortPinOperand(const OPERAND_RECORD& bit) const;
    // The bit address of a resolved one-bit operand (W: bit 0 of WREG).
    uint16_t BitAddressOf(const OPERAND_RECORD& bit) const;
    uint16_t BitReference(const OPERAND_RECORD& bit) const;
    void EmitBitAddress(isa::Op op, uint16_t bitAddress, uint16_t reference = 0);
    void EmitOnByte(isa::Op op, isa::Dest dest, ByteRef file);
    // True when the bit lies in one of the operand's bytes.
    bool BitLiesIn(uint16_t bitAddress, const OPERAND_RECORD& operand) const;

    // --- moves (MoveGenerators.cpp) ---

    void GenBitToValue(const OPERAND_RECORD& a, const OPERAND_RECORD& bit, bool invert, WRecord& w);
    // Sign-extends A's bytes from n to its size; the upper bytes hold 0.
    void GenSignExtend(const OPERAND_RECORD& a, unsigned n, WRecord& w);
    void GenMoveBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b, uint32_t count, WRecord& w);
    void GenMovePart(const ResolvedItem& item, uint32_t& index);
    // Byte moves that may each need W: moves out of W go first, a move into W last, and a value
    // that stays in W is kept there.
    struct BytePair {
        ByteRef destination;
        ByteRef source;
    };
    void GenParallelMove(const std::vector<BytePair>& pairs);
    void GenNot(ResolvedItem item, uint32_t& index);
    // Bytes from..size(A)-1 of A: 0, or the sign of byte from-1 when signExtend.
    void GenExtendResult(const OPERAND_RECORD& a, unsigned from, bool signExtend, WRecord& w);

    // --- addition, subtraction, logic (ArithmeticGenerators.cpp) ---

    // A := -C over n bytes by complement and increment, the increment carried up while bytes wrap.
    void GenNegateByComplement(const OPERAND_RECORD& a, const OPERAND_RECORD& c, unsigned n, WRecord& w);

    void GenAdd(OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c);
    // True when base is an array's address (or one within the array or just past it) and index an
    // unsigned byte, with the array and the address just past it in base's 256-byte page: every
    // index that stays within the array leaves the high byte of the sum base's own (PIC18).
    bool IndexStaysInPage(const OPERAND_RECORD& base, const OPERAND_RECORD& index) const;
    // The list ends CLRF f; RLCF f,F of such a sum: the CLRF is marked (InsnFlag::CarryClear).
    void MarkClearCarryRotation();
    void GenSubtract(OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c);
    void GenLogic(uint8_t kind, OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c);
    void GenAddOperands(ByteRef a, ByteRef b, ByteRef c, bool& carryPending, bool carryOutUsed = true);
    void GenSubtractOperands(ByteRef a, ByteRef b, ByteRef c, bool borrowIn, bool moreBytes);
    void GenLogicByte(uint8_t kind, ByteRef a, ByteRef b, ByteRef c);
    void GenSetByte(ByteRef a, uint16_t k);
    // Byte i of A (placed for repeated access when A is behind the pointer) and of B and C, an
    // operand that is A itself named by the same byte.
    struct ByteTriple {
        ByteRef a, b, c;
    };
    ByteTriple OperandBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c, unsigned i,
                            WRecord& w);
    // A := a constant, for items whose two sources are constants.
    bool MoveConstantResult(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c);

    // --- increments (IncDecGenerators.cpp) ---

    void INCDEC(const ResolvedItem& item, uint32_t index);

    // --- shifts (ShiftGenerators.cpp) ---

    void GenShift(bool left, OPERAND_RECORD a, OPERAND_RECORD b, OPERAND_RECORD c);
    // Where a shift computes: A itself, or a block of scratch bytes for a W result or for a
    // variable narrower than the source; the source (a W source stored into the block); the width.
    struct ShiftPlan {
        OPERAND_RECORD destination;
        OPERAND_RECORD source;
        bool throughBlock = false;
        unsigned width = 1;
    };
    ShiftPlan PlanShift(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b);
    void FinishShift(const ShiftPlan& plan, const OPERAND_RECORD& a, WRecord& w);
    void GenShiftByBytes(const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned right, unsigned left, WRecord& w);
    void GenShiftConstant(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, unsigned n, WRecord& w);
    void GenShiftVariable(bool left, const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                          WRecord& w);
    // Byte i of A := byte j of B (both may lie behind the pointer).
    void CopyByte(const OPERAND_RECORD& a, unsigned i, const OPERAND_RECORD& b, unsigned j, WRecord& w);

    // --- bit tests and branches (BranchGenerators.cpp) ---

    void GenBitTest(const ResolvedItem& item, uint32_t index);
    void GenBitAssign(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b);
    void GenBitCompare(const ResolvedItem& item, uint32_t& index);

    // --- compares (CompareGenerators.cpp) ---

    void GenRelational(const ResolvedItem& item, uint32_t& index);
    // A one-byte signed variable widened into W only for the signed compare after it: the compare
    // reads the variable instead (ComparesNarrowSigned); true when it was translated so.
    bool CompareReadsNarrowSigned(const ResolvedItem& item, uint32_t& index);
    void GenZeroTest(const ResolvedItem& item, uint32_t index);
    // Where a compare goes: the true and false labels, the next item and the label defined here
    // (both for IsFallThroughLabel).
    struct CompareLabels {
        uint16_t trueLabel = 0;
        uint16_t falseLabel = 0;
        uint32_t next = 0;
        uint16_t here = 0;
    };
    // The three ways out of one byte of a multi-byte compare.
    struct ThreeWay {
        uint16_t carry = 0;     // decided by the carry: the first operand's byte is greater
        uint16_t notEqual = 0;  // the first operand's byte is smaller
        uint16_t equal = 0;     // go on with the next byte
    };
    // make_rel: one byte compared, relation 15 <, 17 <=, 21 ==, 22 <>.
    void MakeRel(uint8_t relation, ByteRef x, ByteRef y, const CompareLabels& labels,
                 const ThreeWay* threeWay = nullptr);
    void GenEqualityCompare(bool equal, ByteRef x, ByteRef y, const CompareLabels& labels);
    void GenCompareVariables(bool lessEqual, ByteRef x, ByteRef y, const CompareLabels& labels,
                             const ThreeWay* threeWay);
    void GenCompareWithConstant(bool lessEqual, ByteRef x, ByteRef y, const CompareLabels& labels,
                                const ThreeWay* threeWay);
    void GenByteRelational(uint8_t kind, OPERAND_RECORD b, OPERAND_RECORD c, const CompareLabels& labels, WRecord& w);
    void GenMultiByteEquality(bool equal, const OPERAND_RECORD& b, const OPERAND_RECORD& c, const CompareLabels& labels,
                              WRecord& w);
    void GenMultiByteRelational(uint8_t kind, OPERAND_RECORD b, OPERAND_RECORD c, const CompareLabels& labels,
                                WRecord& w);
    // == and <> of a signed and an unsigned value: a negative value equals no unsigned one; true when
    // that decided the compare for every value (no code follows).
    bool GenMixedSignEquality(bool equal, const OPERAND_RECORD& b, const OPERAND_RECORD& c, const CompareLabels& labels,
                              WRecord& w);
    // The top byte of a value, where its sign bit is tested (a W byte is stored in scratch byte 0).
    ByteRef SignByte(const OPERAND_RECORD& operand, WRecord& w);
    // The signs decide first; true when they decided the compare for every value (no code follows).
    bool GenSignedPrecheck(OPERAND_RECORD& b, OPERAND_RECORD& c, uint8_t& relation, const CompareLabels& labels,
                           WRecord& w);
    // <, <=, signed or not, of values of two bytes and more as one subtraction through the bytes and a
    // single test at the end; false when the values have no such form (nothing emitted then).
    bool GenSubtractionCompare(uint8_t kind, const OPERAND_RECORD& b, const OPERAND_RECORD& c,
                               const CompareLabels& labels, WRecord& w);
    // A jump that leaves a compare: through a stub that moves the pointer back when it stands off
    // the value's base and the pointer must be kept.
    void EmitExitJump(uint16_t label);
    struct CompareExit {
        bool active = false;
        WRecord* w = nullptr;
        uint16_t trueLabel = 0;
        uint16_t falseLabel = 0;
        struct Stub {
            uint16_t label;
            int step;
            uint16_t stub;
        };
        std::vector<Stub> stubs;
    };
    CompareExit compareExit_;
    // MOVE t <- element; t < y (or y < t), t a temporary of two bytes that nothing else reads before
    // it is written again: the move is left out and the compare reads the element's low byte through
    // POSTINC and its high byte through POSTDEC, so the pointer ends where it was. True when the move
    // at `index` was left out so.
    bool ForwardElementIntoCompare(const ResolvedItem& item, uint32_t index);
    // The temporary's file address while the compare that reads the element in its place is made.
    std::optional<uint16_t> elementInPlace_;

    // --- driver helpers (TranslatorDriver.cpp) ---

    [[noreturn]] void InternalError(const std::string& context, const std::string& message);
    const PR_ITEM& ItemAt(uint32_t index) const { return items_->at(index); }
    int16_t currentLine() const { return line_; }
    bool isW(const OPERAND_RECORD& operand) const { return operand.kind == operand_kind::W; }

    // Handed on to the target's hooks.
    const TranslatorTables tables_;
    InstructionSink& sink_;
    const CoreRegisters& regs_;
    // The tables the generators read.
    SelectedPart& part_;
    Types& types_;
    ProcedureStore& procedures_;
    IdentifierTable& identifiers_;
    Diagnostics& diagnostics_;

private:
    void PrepareItem(uint32_t index);
    bool AddressIntoPointerAtOnce(uint32_t index);
    bool MoveThroughScratchAtOnce(uint32_t index);
    bool LeavesPointerAlone(const PR_ITEM& item, const OPERAND_RECORD& slot) const;
    bool SumIntoSlotAtOnce(uint32_t widen, uint32_t sum, uint32_t park);
    bool NarrowedResultAtOnce(uint32_t index);
    // A shift by a constant made in W and combined at once into a variable (A := A ^ W, A := A | W):
    // the bytes the shift leaves zero are neither made nor combined.
    bool ShiftCombinedAtOnce(const ResolvedItem& item, uint32_t index);
    // The same by the multiplier, for a count that is not a whole number of bytes nor one bit past
    // one: each byte of the source times 2^k (the shift of its bits within two bytes) has its two
    // product bytes combined straight into the variable's bytes.
    bool ShiftCombinedByProducts(const OPERAND_RECORD& source, const OPERAND_RECORD& a, bool left, unsigned size,
                                 unsigned n, isa::Op fileOp);
    // W := X & k (k from 1 to 7) read at once as the count of A := 1 << W, one byte each: the bit is
    // made without a loop from X's low three bits, 1 or 4 doubled and nibble-swapped.
    bool BitOfCountAtOnce(const ResolvedItem& item, uint32_t index);
    // T := X + Y, then X := Y and Y := T, with T read nowhere after: Y takes the sum in place while
    // X takes Y's old bytes, and T is not written.
    bool SumMovedOnAtOnce(uint32_t index);
    // A local variable of the procedure, its address never taken, that nothing after the item at
    // `from` reads before writing it whole.
    bool LocalDeadAfter(uint32_t from, const OPERAND_RECORD& variable) const;
    bool ScratchSlotDeadAfter(uint32_t index, const OPERAND_RECORD& slot) const;
    bool MachCodeOnLiteral(const PR_ITEM& item) const;
    // The pre-pass's fusions of an operation into a temporary with the bitwise operation with a
    // constant that reads it (above level 0); true when a shift by whole bytes went into the
    // operation, which now reads the shifted temporary's lower bytes.
    bool FuseIntoBitwiseItem(uint32_t index);
    bool TemporaryReadAfter(uint32_t index, const OPERAND_RECORD& temporary) const;
    bool PlainVariable(const OPERAND_RECORD& operand) const;
    bool FoldConstantItem(const ResolvedItem& item, uint32_t index, uint32_t last);
    void DispatchItem(const ResolvedItem& item, uint32_t& index);
    uint32_t IndirectHorizon(uint32_t first, uint32_t last) const;
    // The stretch of held interrupts ends here: interrupts back on when they were on.
    void EndInterruptHold();
    OPERAND_RECORD ScratchSlotOperand(uint16_t procedure, OPERAND_RECORD operand);

    PR_TYPE inlineWork_;
    ControlItemGenerators* control_ = nullptr;
    StatementPass* statementPass_ = nullptr;
    PR_TYPE* items_ = nullptr;
    uint32_t first_ = 0;
    uint32_t last_ = 0;
    uint16_t procedure_ = 0;
    int16_t line_ = 0;
    bool indirectStillUsed_ = false;
    // The pointer's bank bit is set for the access in progress; somewhere in the procedure it is.
    bool pointerBankRaised_ = false;
    // Bytes of a shift's result that nothing reads (bit i: byte i): not cleared.
    uint8_t shiftDeadBytes_ = 0;
    // Raised by loading the pointer register with a constant: the address of a function pointer
    // that the call after it jumps through, with the bank bit kept up to the call.
    bool pointerBankForCall_ = false;
    // The labels (and items by index) that a jump may reach with that bank bit still raised.
    struct RaisedBankTargets {
        std::set<uint16_t> labels;
        std::set<uint32_t> items;
    };
    RaisedBankTargets raisedBankTargets_;
    uint32_t groupNextIndex_ = 0;
    bool interruptsHeld_ = false;
};

}  // namespace zul::compiler
