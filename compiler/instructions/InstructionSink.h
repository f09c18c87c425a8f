// The instruction sink: the only way machine instructions enter the instruction list.
//
// In: instructions named by symbolic operation (or, for in-line machine code, by the core's own
// code) with their operand and the reference it came from; labels to start blocks at; the
// code-generation settings (optimization level, absolute addressing, mode word, current line).
// Out: entries in the InsnList. On the way the sink
//   - selects the data-memory bank in front of an instruction that needs another one, keeping a skip
//     instruction effective when such a selection has to follow it (each core does this its own way:
//     AppendInstruction and SelectBank are the core's part);
//   - drops a load of W whose value W already holds (optimization level 6 and above);
//   - fuses a decrement or increment followed by a zero test into one skip instruction;
//   - adds the second word of a two-word instruction and the filler words some parts need.
// Labels are defined with StartInsnBlock, which also settles the bank in force at the label.
#pragma once

#include "CoreRegisters.h"
#include "InsnList.h"
#include "ProcedurePass.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zul::compiler {

class CodeLabels;
struct OPERAND_RECORD;

// Settings of code generation for one compile.
struct CodeGenSettings {
    uint16_t optimization = 5;  // COMPILE argument 10, or the level #opt set
    // Loads of a value W holds already are dropped: by default from level 6 on; when #opt changed
    // the level, as COMPILE's level says.
    std::optional<bool> reuseW;
    uint16_t savedOptimization = 5;
    bool absoluteAddresses = false;  // file addresses are cut to their low byte (#asm ASIS)
    uint16_t modeWord = 0;
    uint16_t currentLine = 0;
};

// The W content: 0 unknown, kWHoldsLiteral + k, kWHoldsFile + (f & 0xFF).
inline constexpr uint16_t kWUnknown = 0;
inline constexpr uint16_t kWHoldsFile = 0x100;
inline constexpr uint16_t kWHoldsLiteral = 0x200;

// One instruction on its way into the list.
struct SinkInsn {
    uint8_t code = 0;
    uint16_t operand = 0;
    uint16_t line = 0;
    uint16_t flags = 0;
    uint16_t referenceType = 0;
    uint16_t fileAddress = 0;
    // A two-word instruction whose second word names a file (written by the instruction), with its
    // own flags and reference.
    bool hasSecond = false;
    uint16_t secondOperand = 0;
    uint16_t secondFlags = 0;
    uint16_t secondReferenceType = 0;
};

// A byte-sized location or value an instruction names, with the scratch reference it came from.
struct FileRef {
    uint16_t address = 0;
    uint16_t reference = 0;  // scratch-reference number, 0 none
};

// Where the code names the scratch bytes when they do not lie where it names them (scratch bytes
// by use): byte k named codeBase + k lies at realBase + k. Measuring, the sink notes each byte an
// instruction names in *used; else a byte outside `reserved` is an internal error (its RAM may hold
// a variable).
struct ScratchWindow {
    uint16_t codeBase = 0;
    uint16_t realBase = 0;
    uint8_t size = 0;  // 0: the code names the bytes where they lie
    bool measuring = false;
    uint32_t reserved = 0;
    uint32_t* used = nullptr;
};

class InstructionSink {
public:
    InstructionSink(const isa::InstructionSet& isa, const CoreRegisters& registers, CodeLabels& labels);
    // Whether every way from entry `from` on writes what `opened` names (STATUS bits 0 to 4, bit 5
    // for W) before it reads it. With `flagsEndAtReturn` a way may reach the procedure's return
    // with flags open (no caller reads the flags a procedure leaves), W written (or given a
    // literal on the way out).
    bool WAndFlagsSetFirst(uint32_t from, unsigned opened, bool flagsEndAtReturn = false) const;
    virtual ~InstructionSink() = default;
    InstructionSink(const InstructionSink&) = delete;
    InstructionSink& operator=(const InstructionSink&) = delete;

    // --- part facts, set when the part is known ---

    void SetScratchArea(uint16_t address, uint16_t size);
    void SetScratchWindow(const ScratchWindow& window) { window_ = window; }
    // Parts whose table reads must be followed by a filler word.
    void SetTableReadFiller(bool on) { tableReadFiller_ = on; }

    InsnList& list() { return list_; }
    const InsnList& list() const { return list_; }
    CodeGenSettings& settings() { return settings_; }
    const CodeGenSettings& settings() const { return settings_; }
    const isa::InstructionSet& isa() const { return isa_; }
    const CoreRegisters& registers() const { return registers_; }
    CodeLabels& labels() { return labels_; }

    // --- emitters ---

    // An instruction named by operation; the operand is a file address, literal, bit address or
    // label. Bit operations carry a bit address.
    void Emit(isa::Op op, isa::Dest dest, uint16_t operand, uint16_t flags = 0);
    void Emit(isa::Op op, uint16_t operand = 0, uint16_t flags = 0) { Emit(op, isa::Dest::W, operand, flags); }
    // The same on a file that carries a scratch reference (its line, type and kind go to the entry).
    void EmitFile(isa::Op op, isa::Dest dest, FileRef file, uint16_t flags = 0);
    void EmitFile(isa::Op op, FileRef file, uint16_t flags = 0) { EmitFile(op, isa::Dest::W, file, flags); }
    // A bit operation on bit `bit` of the file.
    void EmitBit(isa::Op op, FileRef file, unsigned bit, uint16_t flags = 0);
    // A two-word instruction that reads the first file and writes the file its second word names.
    void EmitFilePair(isa::Op op, FileRef source, FileRef destination);
    // The jump to a label (the list stores it as the label form of GOTO).
    void EmitJump(uint16_t label, uint16_t flags = 0);
    // EmitInsn: an instruction given by the core's code (in-line machine code).
    void EmitInsn(uint8_t code, uint16_t operand, uint16_t flags = 0);
    // EmitInsnVar: the code with a resolved operand (its offset field is the reference number);
    // byteOffset is added to the operand.
    void EmitInsnVar(uint8_t code, const OPERAND_RECORD& operand, uint16_t flags = 0, int byteOffset = 0);

    // Defines a label at the end of the list and settles the bank in force there.
    void StartInsnBlock(uint16_t label);
    // The code-generation state item: 1 select a bank now, 2 announce a scratch slot, 3 and 6 switch
    // optimization (and absolute addressing for 3) off and back on, 4 the mode word, 5 the bank in
    // force without code.
    void SetCodeGenState(uint8_t selector, int32_t value);
    // The scratch slot the last selector-2 item announced, taken away (none when there was none).
    std::optional<int32_t> TakeAnnouncedScratchSlot();
    void SetCurrentLine(uint16_t line) { settings_.currentLine = line; }
    uint16_t AddScratchRef(uint16_t address, uint8_t size, uint16_t type, uint8_t kind);
    // Noted by the peephole pass: see PendingSkipFix.
    void SetPendingSkipFix(uint32_t testIndex, uint32_t jumpEntries, uint16_t label);
    // An entry of the current block given another operation (and literal) in place, its file, bank
    // and flags kept; what W holds is no longer known.
    void RewriteEntry(uint32_t index, isa::Op op, isa::Dest dest, std::optional<uint16_t> literal = std::nullopt);

    uint16_t WContent() const { return wContent_; }
    uint8_t BankInForce() const { return bankInForce_; }
    // The code of an operation in this core; internal error 36 when the core lacks it.
    uint8_t CodeOf(isa::Op op, isa::Dest dest = isa::Dest::W) const;
    // The operation behind a code (none for a code the core does not use).
    std::optional<isa::OpForm> FormOf(uint8_t code) const { return isa_.operation(code); }

    // Start of a procedure: no entries, labels or label banks; bank 0 in force.
    void ClearInsnList();

    // A value chosen by a bit test, once the procedure is complete (every jump to its labels known):
    // BTFSx b; GOTO L1; MOVLW k0; GOTO L2; L1: MOVLW k1; L2: becomes MOVLW k0; BTFSx b; MOVLW k1
    // where nothing else jumps to L1 or into the sequence. A compare CPFSLT f in place of the bit test
    // becomes SUBWF f,W and BTFSC C (W is loaded on both ways). Answers the words saved.
    uint32_t FoldTestedLoads();
    // A bit test whose two ways both start by rotating the tested bit out through the carry:
    // BTFSx f,7; GOTO E; P; T...; E: P; F... where P clears or sets C and rotates bytes left, f last
    // (RRCF and bit 0 likewise), becomes P; BTFSx STATUS,C; GOTO E; T...; E: F..., once the
    // procedure is complete and nothing else jumps to E. The first way's last rotation may leave its
    // result in W (RLCF f,W): it becomes MOVF f,W when the way writes f before it reads f again.
    // A jump to the entry right after it, left at the end of the first way, goes too. Answers the
    // words saved.
    uint32_t HoistCarryRotation();
    // A store of W into a scratch slot of the procedure that no way on from it reads before the slot
    // is written again goes, unless it follows a skip. Answers the words saved.
    uint32_t DropStoresNothingReads();
    // MOVFF s,t; ...; MOVFF t,u where t is a scratch slot of the procedure that no way on reads
    // becomes MOVFF s,u; ... when the entries between are plain moves that name neither t nor u nor
    // a special register, and none is a label's place. Answers the words saved.
    uint32_t CopyPastScratchSlots();
    // An element address built into FSR0 again while FSR0 still holds it: the build
    //   MOVLW c; ADDWF f,W  |  INCF/MOVF/DECF f,W; ADDLW c  |  BCF C; RLCF f,W; ADDLW c
    // followed by MOVWF FSR0L; CLRF FSR0H; RLCF FSR0H,F goes when the same build came before it on
    // the straight way (no label, call or jump between), nothing between wrote f, FSR0 or memory
    // the element's address may reach from f (a write through INDF0 that may hit f), steps of FSR0
    // through PREINC0, POSTINC0 and POSTDEC0 between add up to nothing, and the code after it
    // writes W and the flags before it reads them. Where a scratch slot still holds the byte read
    // through the same build (MOVFF INDF0,slot), the build and its read MOVF INDF0,W or MOVFF INDF0,x
    // become a read of the slot when FSR0 is set again before anything reads it. Cores without
    // FSR0H have no such build. Answers the words saved.
    uint32_t ReuseElementAddress();
    // A compare-and-jump whose subtraction result and flags no way on reads, on a core with the
    // compare skips (CPFSLT, CPFSGT, CPFSEQ):
    //   SUBWF f,W; BTFSC C; GOTO L        becomes CPFSLT f; GOTO L       (W as it was)
    //   SUBWF/XORWF f,W; BTFSS Z; GOTO L  becomes CPFSEQ f; GOTO L
    //   MOVF f,W; SUBLW k; BTFSS C; GOTO L  becomes MOVLW k+1; CPFSLT f; GOTO L  (k < 255)
    //   MOVF f,W; SUBLW k; BTFSC C; GOTO L  becomes MOVLW k; CPFSGT f; GOTO L
    //   MOVF f,W; SUBLW/XORLW k; BTFSS Z; GOTO L  becomes MOVLW k; CPFSEQ f; GOTO L
    // when both ways from the jump write W and the STATUS flags before they read them, nothing jumps
    // to the test or the jump (nor to the subtraction where the load goes), nothing skips to the
    // first entry, and f is no register read through W. Answers the words saved.
    uint32_t CompareJumpsAsSkips();
    // MOVF f,W; ADDLW/ANDLW/IORLW/XORLW k; MOVWF f becomes MOVLW k; ADDWF/ANDWF/IORWF/XORWF f,F (the
    // same flags) where every way on writes W before it reads it, nothing jumps to the second or
    // third entry, nothing skips to the first, and f is a RAM byte (the PIC18 only). Answers the
    // words saved.
    uint32_t LiteralOpsInPlace();
    // An address built into a scratch pair and moved into FSR0 for one access,
    //   MOVWF s; CLRF s+; RLCF s+,F; X...; MOVFF s+,FSR0H; MOVFF s,FSR0L; (access through INDF0)
    // (the two copies in either order; the high byte also CLRF s+ alone or MOVLW page; MOVWF s+ for
    // an array within one page) is built into FSR1 and the access goes through INDF1 when X
    // is straight code (no label, skip, jump or call) that names neither s, s+ nor FSR1, nothing
    // reads s or s+ after it, the way on sets FSR0 before it reads it, and nothing else in the
    // procedure names FSR1. Only where `secondPointerFree` (every interrupt keeps FSR1). Answers
    // the words saved.
    uint32_t StoreThroughSecondPointer(bool secondPointerFree);
    // An element address built into FSR1 again where an earlier build of the same address into
    // FSR0 lies on the straight way before it (no label, call or write of the index, nor a write
    // through a pointer, between them): the earlier build goes into FSR1 instead, the accesses
    // through INDF0 up to where FSR0 is set again go through INDF1, and the later build goes.
    // Only where `secondPointerFree`, every use of FSR1 in the procedure is an access through INDF1
    // on the straight way after such a build, and the ways on from the later build write W and the
    // flags before they read them. Answers the words saved (the PIC18 only).
    uint32_t EarlierBuildIntoSecondPointer(bool secondPointerFree);
    // MOVWF t; MOVFF t,u where t is a scratch slot of the procedure that no way on reads and u lies
    // in the access bank becomes MOVWF u. Answers the words saved (the PIC18 only).
    uint32_t StoresPastScratchSlots();
    // A 0 or 1 made by a test, once the procedure is complete (the PIC18 only):
    //   op setting Z from W; MOVLW 0; BTFSS Z; MOVLW k   drops the MOVLW 0 (W is 0 where Z is set)
    //   MOVLW 0; RLCF WREG,W; MOVWF f                    becomes CLRF f; RLCF f,F (the same flags)
    //   MOVLW 0; BTFSx b; MOVLW 1; MOVWF f               becomes CLRF f; BTFSx b; INCF f,F
    //   MOVLW 0; BTFSx b; MOVLW 1; ADDWF t,W             becomes MOVF t,W; BTFSx b; ADDLW 1
    //                                                    or BTFSx b; INCF t,F; MOVF t,W
    // (1 and 0 with the test inverted), where the ways on write W (where it changes) and the flags
    // before they read them, nothing jumps or skips into the sequence, b is no bit of f or t nor
    // read through W, the CLRF form tests no Z, the MOVF t,W form neither Z nor N, and the INCF t
    // form takes a scratch slot no way on reads. Answers the words saved.
    uint32_t FlagValuesInPlace();
    // MOVF f,W; ANDLW 1<<b; ADDWF/XORWF/IORWF g,F (ADDWF with b 0 only) becomes BTFSC f,b; INCF g,F /
    // BTG g,b / BSF g,b where the ways on write W and the flags before they read them (the PIC18 only).
    // Answers the words saved.
    uint32_t BitsMergedBySkips();
    // BTFSx b; GOTO L; MOVLW k; X; L: becomes MOVLW k; BTFSy b; X for one plain one-word instruction X
    // where every way from L writes W before it reads it and nothing jumps into the sequence (the
    // PIC18 only). Answers the words saved.
    uint32_t LiteralsAheadOfSkips();
    // INCF/DECF f,F; MOVF f,F: the test goes (the increment set Z and N from f already) where no
    // jump names a label at the test (the PIC18 only). Answers the words saved.
    uint32_t DropTestsAfterCounters();
    // BCF C; RLCF f,W; ADDLW 1 (or BCF C; RLCF f,F; INCF f,F): f * 2 + 1 becomes BSF C; RLCF f,W
    // (RLCF f,F) where every way on writes C, DC and OV before it reads them (the PIC18 only).
    // Answers the words saved.
    uint32_t OddDoublesByCarry();
    // A word halved and added to another word, stored back into itself through two scratch slots,
    //   BCF C; RRCF a1,W; MOVWF t1; RRCF a0,W; MOVWF t0; MOVF b0,W; ADDWF t0,W; MOVWF a0;
    //   MOVF b1,W; ADDWFC t1,W; MOVWF a1
    // becomes BCF C; RRCF a1,F; RRCF a0,F; MOVF b0,W; ADDWF a0,F; MOVF b1,W; ADDWFC a1,F (the same
    // flags) where b is neither a nor a slot, no way on reads t0 or t1, every way on writes W before
    // it reads it, nothing jumps into the sequence, and every file is a RAM byte (the PIC18 only).
    // Answers the words saved.
    uint32_t HalvedSumsInPlace();
    // MOVLW 0; BTFSx b; MOVLW 1; ADDWF/SUBWF f,F (1 and 0 with the test inverted): a 0 or 1 made by
    // a test added to or taken from a file becomes BTFSy b; INCF/DECF f,F (the test skipping the
    // change where the 0 was chosen) where every way on writes W and the flags before it reads them,
    // nothing jumps or skips into the sequence, f is a RAM byte and b is not read through W (the
    // PIC18 only). Answers the words saved.
    uint32_t FlagValuesAddedToFiles();
    // MOVFF PREINC0,t; MOVF POSTDEC0,F; MOVF INDF0,W (a two-byte value behind FSR0, the high byte
    // into t) becomes MOVF POSTINC0,W; MOVFF POSTDEC0,t (the same W, Z, N and FSR0) where nothing
    // jumps or skips into the sequence and t is a RAM byte (the PIC18 only). Answers the words saved.
    uint32_t WordReadsStepBack();
    // MOVF s,W; MOVFF p,t; MOVWF x; MOVFF t,u (a two-byte value copied through W and a scratch slot t)
    // becomes MOVFF s,x; MOVFF p,u where t is a scratch slot no way on reads, every way on writes W,
    // Z and N before it reads them, nothing jumps or skips into the sequence, s and p are RAM bytes
    // or FSR0's indirect files, x and u RAM bytes, and the six bytes named are apart (the PIC18
    // only). Answers the words saved.
    uint32_t WordCopiesPastW();
    // MOVLW 0xFF; MOVWF f; ... MOVWF g becomes SETF f; ... SETF g where f..g are RAM bytes, nothing
    // jumps or skips into the sequence and every way on writes W before it reads it (the PIC18
    // only). Answers the words saved.
    uint32_t OnesSetInPlace();
    // A loop that counts a byte i (the PIC18 only), as the translator leaves it:
    //   CLRF i | MOVLW c; MOVWF i                       the start, right before the loop's top
    //   T: MOVF i,W; SUBLW k; BTFSS C; GOTO E            while i <= k (i < k + 1)
    //    | MOVF i,W; SUBLW k; BTFSC Z; GOTO E            while i != k
    //   B: body; INCF i,F; GOTO T
    //   E:
    // where only the jump back names T and the first test passes (c <= k < 255, c != k): the test
    // goes to the end, turned round (... INCF i,F; MOVF i,W; SUBLW k; BTFSC C; GOTO B; E:), when
    // the body writes W and the flags before it reads them and `counter` says i is private to the
    // procedure. Answers
    // the words saved.
    uint32_t LoopTestsAtBottom(const CounterQuestion& counter);
    // The same loops counting a byte only for their trips, and the loops that count a byte down to 0
    // (MOVLW c; MOVWF i; T: MOVF i,F; BTFSC Z; GOTO E; B: body; DECF i,F; GOTO T; E: with c != 0),
    // become MOVLW trips; MOVWF i; B: body; DECFSZ i,F; GOTO B; E:. Counting up, i must be private
    // to the procedure, named by no entry of the body, read by no way from E on, and the jumps into
    // the loop come from within it; both ways (B and E) write W and the flags before they read them
    // (counting down, the flags). Answers the words saved.
    uint32_t CountLoopsDown(const CounterQuestion& counter);
    // The same loops counting up without wrapping round, whose body starts on its straight way
    // with the element address of a one-byte element indexed by the counter (i, i + 1 or i - 1,
    // the build of ReuseElementAddress) and the one access through INDF0 right after it: the
    // build goes, the access goes through POSTINC0 and LFSR 0 loads the first element's address
    // before the loop's top, when i is private to the procedure and nothing in the loop but the
    // step writes it, nothing else in the loop names FSR0 or calls, the jumps into the loop come
    // from within it and none skips the step, the access reads neither W nor the flags, and every
    // way from the exit sets FSR0 before it reads it. Answers the words saved.
    uint32_t WalkElementsByPointer(const CounterQuestion& counter);
    // MOVFF a,g where a is a byte of a local variable (as `local` answers) and g a RAM byte of
    // the access bank that no other entry of the procedure names: a is kept in g all along, so the
    // entries naming a name g and the copy goes, when no way on from the copy reads a, every way
    // from an entry naming a reaches the copy before the procedure returns, and nothing can see g
    // meanwhile: the procedure calls nothing and reads or writes nothing through a pointer, and
    // `unobserved` (no interrupt handler runs in the program). Answers the words saved (the PIC18
    // only).
    uint32_t LocalsKeptInTheirCopies(const LocalQuestion& local, bool unobserved);
    // MOVF a,W; MOVWF t; MOVF p,W; MOVWF q; MOVFF t,u (two bytes swapped through a local t)
    // becomes MOVF a,W; MOVFF p,q; MOVWF u where `local` says t is private to the procedure, no way
    // on reads t, every way on writes W, Z and N before it reads them, nothing jumps or skips into
    // the sequence, and p, q and u are RAM bytes or indirect files other than PLUSWn (u in the
    // access bank). Answers the words saved (the PIC18 only).
    uint32_t SwapsPastLocals(const CounterQuestion& local);
    // An element address built into FSR0 (the build of ReuseElementAddress) right at a label some
    // jump names, where every way in (each jump to the label, and the way on from the entry before)
    // comes straight from the same build: no other way in between, no call, nothing that writes the
    // index file, FSR0L or FSR0H, nothing written through FSR0 (nor through FSR1 or FSR2), and the
    // steps of FSR0 between add up to nothing, none of them skipped. The build goes when the code
    // after it writes W and the flags before it reads them. Answers the words saved (the PIC18 only).
    uint32_t ElementAddressKeptAtJoins();
    // A sum worked out into scratch slots, MOVF a,W; (ADDWF/ADDWFC/SUBWF/SUBWFB/IORWF/ANDWF/XORWF
    // b,W | MOVWF s)..., worked out again on the straight way after it (conditional branches and
    // skipped jumps leave it, no label a jump names, no call) goes where nothing between writes a
    // byte it reads or a slot it stores into, the bytes it reads are apart from its slots, it takes
    // the carry only after setting it, and every way on writes W and the flags before it reads
    // them, and `unobserved` (no interrupt handler runs in the program, so a volatile byte the sum
    // reads holds still between the two) (the PIC18 only). Answers the words saved.
    uint32_t RepeatedSumsInSlots(bool unobserved);

private:
    struct CountingLoop;
    // The counting loop whose test starts at entry t (its top), as CountLoopsDown describes it.
    bool CountingLoopAt(uint32_t t, CountingLoop& loop) const;
    // Whether the loop's labels after its top are named only by its own entries, none the jump back.
    bool LoopEnclosed(const CountingLoop& loop) const;
    // Whether every way from entry `from` sets FSR0 (both bytes, or LFSR) before anything names it
    // or its files; a call or an interrupt's return on the way answers false, the procedure's
    // return true.
    bool PointerSetBeforeUse(uint32_t from) const;
    // A procedure with computed jumps (writes to PCL), data words or code stored under the mode word:
    // the whole-procedure passes leave it as it is.
    bool KeptAsItIs() const;
    // Whether some way through the procedure from entry `from` on reads the file before it writes it
    // (true as well where a way cannot be followed).
    bool ReadOnSomeWay(uint32_t from, uint16_t file) const;
    // The element-address build of ReuseElementAddress at entry i: its entries (0 when there is
    // none), the file f it reads and its constant c (with the page, when the build loads FSR0H with it).
    // The same build into another pointer pair names its low byte (FSR1L); its high byte follows it.
    uint32_t ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base) const;
    uint32_t ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base, uint16_t pointerLow) const;
    // Whether the straight way from entry k on sets FSR0L and FSR0H before anything reads FSR0.
    bool PointerSetFirst(uint32_t k) const;
    // Entries first..last as one straight sequence: no skip before the first, no label a jump of
    // the procedure names after it, nothing stored under the mode word or as data.
    bool PlainEntries(uint32_t first, uint32_t last) const;
    // Whether a bit test reads W: a bit of W itself or of a register that adds W to a pointer.
    bool TestReadsW(uint16_t bit) const;
    // Whether entry k is the jump a procedure entered by a jump ends with: back to its one call
    // site, outside the procedure's code, as a return leaves it.
    bool ReturnJumpAt(uint32_t k) const;
    // What the whole-procedure passes ask of the list: the operation at entry i with its destination,
    // and the operation alone (EmptySlot outside the list), the entries of a jump to a label starting at i (0 when there is none), the labels
    // placed at i, the places of a label, whether entry k names the label, and how many entries do.
    isa::OpForm FormAt(uint32_t i) const;
    isa::Op OpAt(uint32_t i) const;
    uint32_t JumpWidthAt(uint32_t i) const;
    // The words entry i takes: 2 for a two-word instruction followed by its second word, else 1.
    uint32_t WidthAt(uint32_t i) const;
    // Where a way goes on from entry k (`labelled`: its operand names a label), each carrying `state`:
    // the label of a jump, both ways of a conditional branch or a skip, else the next entry. False
    // where a jump cannot be followed.
    bool PushWaysOn(uint32_t k, bool labelled, unsigned state, std::vector<std::pair<uint32_t, unsigned>>& ways) const;
    unsigned LabelsAt(uint32_t i) const;
    unsigned PlacesOf(uint16_t label) const;
    bool NamesLabel(uint32_t k, uint16_t label) const;
    // Whether entry k's operand names a code label rather than a file register.
    bool LabelledAt(uint32_t k) const;
    unsigned JumpsTo(uint16_t label) const;

protected:
    // The core's part: bank selection in front of the instruction, then AppendInsnTrackingW.
    virtual void AppendInstruction(SinkInsn insn) = 0;
    // Selects a bank when it differs from the bank in force.
    virtual void SelectBank(uint8_t bank) = 0;
    // Whether a label is entered with the bank recorded for it (the bank in force where it is first
    // met) rather than with bank 0.
    virtual bool LabelsKeepBank() const { return settings_.optimization >= 8; }

    // Drops a load of W whose value W holds already (level 6 and above), keeps the W content.
    void AppendInsnTrackingW(const SinkInsn& insn);
    // Stores an entry: flags, block start, W after skips, the decrement-test fusion, then the words
    // the core puts after it (AppendFollowingWords).
    void StoreInsnEntry(SinkInsn insn);
    // The core's part: the words that follow an entry just stored (none by default).
    virtual void AppendFollowingWords(const SinkInsn& insn, isa::OpForm form) {}
    bool TableReadFiller() const { return tableReadFiller_; }
    isa::InsnEntry entryOf(const SinkInsn& insn) const;
    // StartInsnBlock, the bank at the label given (the guard of a skipped instruction uses it).
    void StartBlockWithBank(uint16_t label, std::optional<uint8_t> bank);
    // Appends the jump without bank selection (inside the guard of a skipped instruction).
    void AppendRawJump(uint16_t label);
    // Makes room for a bank selection after the skip just stored, so that the skip still skips the
    // selection and the instruction; answers the label where both paths meet.
    uint16_t GuardSkippedInsn();
    // Where the current block of straight code starts in the list (from 1).
    uint32_t BlockStart() const { return blockStart_; }
    bool InScratchArea(uint16_t address) const;

    uint8_t bankInForce_ = 0;
    bool previousWasSkip_ = false;

private:
    SinkInsn MakeInsn(uint8_t code, uint16_t operand, uint16_t flags) const;
    // A file or literal operand that names a scratch byte through the window: where the byte lies.
    void PlaceWindowOperand(SinkInsn& insn, isa::Op op) const;
    void ApplyReference(SinkInsn& insn, uint16_t reference) const;
    void InvertSkipForPendingFix(uint16_t label);
    void FuseCounterTest(const SinkInsn& insn, isa::OpForm form);

    const isa::InstructionSet& isa_;
    const CoreRegisters& registers_;
    CodeLabels& labels_;
    InsnList list_;
    CodeGenSettings settings_;
    uint16_t scratchAddress_ = 0;
    uint16_t scratchSize_ = 0;
    ScratchWindow window_;
    bool tableReadFiller_ = false;

    uint16_t wContent_ = kWUnknown;
    bool skipJustStored_ = false;
    uint32_t blockStart_ = 0;
    // The decrement or increment a zero test may fuse with.
    enum class Fusion : uint8_t { None, Dec, Inc, DecTested, IncTested };
    Fusion fusion_ = Fusion::None;
    uint16_t fusionFile_ = 0;
    // Where each bank was in force at a run of consecutive labels.
    struct BankPlace {
        uint8_t bank;
        uint32_t index;
    };
    std::vector<BankPlace> labelRuns_;
    uint64_t editsAtLastLabel_ = 0;
    std::optional<int32_t> announcedScratchSlot_;
};

}  // namespace zul::compiler
