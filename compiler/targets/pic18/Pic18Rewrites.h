// The PIC18's whole-procedure rewrites, run once a procedure's instruction list is complete (the
// passes Pic18ProcedurePasses lists, in their order). One file for each family of rewrites.
//
// In: the sink holding the procedure's list, every jump known. Out: the list rewritten in place;
// each pass answers the words it saved.
#pragma once

#include "ProcedureFlow.h"

namespace zul::compiler {

class Pic18Rewrites final : public ProcedureFlow {
public:
    using ProcedureFlow::ProcedureFlow;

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
    // third entry, nothing skips to the first, and f is a RAM byte. Answers the
    // words saved.
    uint32_t LiteralOpsInPlace();
    // An address built into a scratch pair and moved into FSR0 for one access,
    //   MOVWF s; CLRF s+; RLCF s+,F; X...; MOVFF s+,FSR0H; MOVFF s,FSR0L; (access through INDF0)
    // (the two copies in either order; the high byte also CLRF s+ alone or MOVLW page; MOVWF s+ for
    // an array within one page) is built into FSR1 and the access goes through INDF1 when X
    // is straight code (no label, skip, jump or call) that names neither s, s+ nor FSR1, nothing
    // reads s or s+ after it, the way on sets FSR0 before it reads it, and nothing else in the
    // procedure names FSR1. Run only where every interrupt keeps FSR1 (the pass's guard). Answers
    // the words saved.
    uint32_t StoreThroughSecondPointer();
    // An element address built into FSR1 again where an earlier build of the same address into
    // FSR0 lies on the straight way before it (no label, call or write of the index, nor a write
    // through a pointer, between them): the earlier build goes into FSR1 instead, the accesses
    // through INDF0 up to where FSR0 is set again go through INDF1, and the later build goes.
    // Only where every use of FSR1 in the procedure is an access through INDF1 on the straight way
    // after such a build, and the ways on from the later build write W and the flags before they
    // read them; run only where every interrupt keeps FSR1 (the pass's guard). Answers the words
    // saved.
    uint32_t EarlierBuildIntoSecondPointer();
    // MOVWF t; MOVFF t,u where t is a scratch slot of the procedure that no way on reads and u lies
    // in the access bank becomes MOVWF u. Answers the words saved.
    uint32_t StoresPastScratchSlots();
    // A 0 or 1 made by a test, once the procedure is complete:
    //   op setting Z from W; MOVLW 0; BTFSS Z; MOVLW k   drops the MOVLW 0 (W is 0 where Z is set)
    //   MOVLW 0; RLCF WREG,W; MOVWF f                    becomes CLRF f; RLCF f,F (the same flags)
    //   MOVLW 0; BTFSx b; MOVLW 1; MOVWF f               becomes CLRF f; BTFSx b; INCF f,F
    //   MOVLW 0; BTFSx b; MOVLW 1; ADDWF t,W             becomes MOVF t,W; BTFSx b; ADDLW 1
    //                                                    or BTFSx b; INCF t,F; MOVF t,W
    // (1 and 0 with the test inverted), where the ways on write W (where it changes) and the flags
    // before they read them, nothing jumps or skips into the sequence, b is no bit of f or t nor
    // read through W, the CLRF form tests no Z, the MOVF t,W form neither Z nor N, and the INCF t
    // form takes a scratch slot no way on reads. Answers the words saved.
    uint32_t FlagValuesInPlace(const CounterQuestion& counter);
    // MOVF f,W; ANDLW 1<<b; ADDWF/XORWF/IORWF g,F (ADDWF with b 0 only) becomes BTFSC f,b; INCF g,F /
    // BTG g,b / BSF g,b where the ways on write W and the flags before they read them.
    // Answers the words saved.
    uint32_t BitsMergedBySkips();
    // BTFSx b; GOTO L; MOVLW k; X; L: becomes MOVLW k; BTFSy b; X for one plain one-word instruction X
    // where every way from L writes W before it reads it and nothing jumps into the sequence.
    // Answers the words saved.
    uint32_t LiteralsAheadOfSkips();
    // INCF/DECF f,F; MOVF f,F: the test goes (the increment set Z and N from f already) where no
    // jump names a label at the test. Answers the words saved.
    uint32_t DropTestsAfterCounters();
    // BCF C; RLCF f,W; ADDLW 1 (or BCF C; RLCF f,F; INCF f,F): f * 2 + 1 becomes BSF C; RLCF f,W
    // (RLCF f,F) where every way on writes C, DC and OV before it reads them.
    // Answers the words saved.
    uint32_t OddDoublesByCarry();
    // A word halved and added to another word, stored back into itself through two scratch slots,
    //   BCF C; RRCF a1,W; MOVWF t1; RRCF a0,W; MOVWF t0; MOVF b0,W; ADDWF t0,W; MOVWF a0;
    //   MOVF b1,W; ADDWFC t1,W; MOVWF a1
    // becomes BCF C; RRCF a1,F; RRCF a0,F; MOVF b0,W; ADDWF a0,F; MOVF b1,W; ADDWFC a1,F (the same
    // flags) where b is neither a nor a slot, no way on reads t0 or t1, every way on writes W before
    // it reads it, nothing jumps into the sequence, and every file is a RAM byte.
    // Answers the words saved.
    uint32_t HalvedSumsInPlace();
    // MOVLW 0; BTFSx b; MOVLW 1; ADDWF/SUBWF f,F (1 and 0 with the test inverted): a 0 or 1 made by
    // a test added to or taken from a file becomes BTFSy b; INCF/DECF f,F (the test skipping the
    // change where the 0 was chosen) where every way on writes W and the flags before it reads them,
    // nothing jumps or skips into the sequence, f is a RAM byte and b is not read through W.
    // Answers the words saved.
    uint32_t FlagValuesAddedToFiles();
    // MOVFF PREINC0,t; MOVF POSTDEC0,F; MOVF INDF0,W (a two-byte value behind FSR0, the high byte
    // into t) becomes MOVF POSTINC0,W; MOVFF POSTDEC0,t (the same W, Z, N and FSR0) where nothing
    // jumps or skips into the sequence and t is a RAM byte. Answers the words saved.
    uint32_t WordReadsStepBack();
    // MOVF s,W; MOVFF p,t; MOVWF x; MOVFF t,u (a two-byte value copied through W and a scratch slot t)
    // becomes MOVFF s,x; MOVFF p,u where t is a scratch slot no way on reads, every way on writes W,
    // Z and N before it reads them, nothing jumps or skips into the sequence, s and p are RAM bytes
    // or FSR0's indirect files, x and u RAM bytes, and the six bytes named are apart. Answers the words saved.
    uint32_t WordCopiesPastW();
    // MOVLW 0xFF; MOVWF f; ... MOVWF g becomes SETF f; ... SETF g where f..g are RAM bytes, nothing
    // jumps or skips into the sequence and every way on writes W before it reads it. Answers the words saved.
    uint32_t OnesSetInPlace();
    // A loop that counts a byte i, as the translator leaves it:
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
    // no interrupt handler runs in the program (the pass's guard). Answers the words saved.
    uint32_t LocalsKeptInTheirCopies(const LocalQuestion& local);
    // MOVF a,W; MOVWF t; MOVF p,W; MOVWF q; MOVFF t,u (two bytes swapped through a local t)
    // becomes MOVF a,W; MOVFF p,q; MOVWF u where `local` says t is private to the procedure, no way
    // on reads t, every way on writes W, Z and N before it reads them, nothing jumps or skips into
    // the sequence, and p, q and u are RAM bytes or indirect files other than PLUSWn (u in the
    // access bank). Answers the words saved.
    uint32_t SwapsPastLocals(const CounterQuestion& local);
    // An element address built into FSR0 (the build of ReuseElementAddress) right at a label some
    // jump names, where every way in (each jump to the label, and the way on from the entry before)
    // comes straight from the same build: no other way in between, no call, nothing that writes the
    // index file, FSR0L or FSR0H, nothing written through FSR0 (nor through FSR1 or FSR2), and the
    // steps of FSR0 between add up to nothing, none of them skipped. The build goes when the code
    // after it writes W and the flags before it reads them. Answers the words saved.
    uint32_t ElementAddressKeptAtJoins();
    // A sum worked out into scratch slots, MOVF a,W; (ADDWF/ADDWFC/SUBWF/SUBWFB/IORWF/ANDWF/XORWF
    // b,W | MOVWF s)..., worked out again on the straight way after it (conditional branches and
    // skipped jumps leave it, no label a jump names, no call) goes where nothing between writes a
    // byte it reads or a slot it stores into, the bytes it reads are apart from its slots, it takes
    // the carry only after setting it, and every way on writes W and the flags before it reads
    // them; run only where no interrupt handler runs in the program (the pass's guard), so a
    // volatile byte the sum reads holds still between the two. Answers the words saved.
    uint32_t RepeatedSumsInSlots();

private:
    // The counting loop whose test starts at entry t (its top), as CountLoopsDown describes it.
    bool CountingLoopAt(uint32_t t, CountingLoop& loop) const;
    // Whether every way from entry `from` sets FSR0 (both bytes, or LFSR) before anything names it
    // or its files; a call or an interrupt's return on the way answers false, the procedure's
    // return true.
    bool PointerSetBeforeUse(uint32_t from) const;
    // The element-address build of ReuseElementAddress at entry i: its entries (0 when there is
    // none), the file f it reads and its constant c (with the page, when the build loads FSR0H with it).
    // The same build into another pointer pair names its low byte (FSR1L); its high byte follows it.
    uint32_t ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base) const;
    uint32_t ElementAddressBuildAt(uint32_t i, uint16_t& file, uint16_t& base, uint16_t pointerLow) const;
    // Whether the straight way from entry k on sets FSR0L and FSR0H before anything reads FSR0.
    bool PointerSetFirst(uint32_t k) const;
};

}  // namespace zul::compiler
