// The flow questions the whole-procedure passes ask of a complete procedure's instruction list.
//
// In: the instruction sink holding the procedure's list, every jump of it known. Out: answers about
// the list (the operation at an entry, where a way goes on from it, which labels lie where, whether
// a way reads a file or the flags before it writes them) and, for the passes built on it, the
// sink's own edits (an entry rewritten in place, the code of an operation). A core's passes derive
// from it.
#pragma once

#include "CoreRegisters.h"
#include "InsnList.h"
#include "InstructionSink.h"
#include "OpClasses.h"
#include "isa/InstructionSet.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zul::compiler {

namespace rewrite {
// The STATUS bits (C, DC, Z, OV, N) and W, as WAndFlagsSetFirst reads them.
inline constexpr unsigned kAllFlags = 31, kW = 32;

// Where a walk along the straight code stops: a jump, call or return, a reset, the return stack's own
// operations, and the paged jump.
constexpr bool EndsWalkedWay(isa::Op op) {
    using isa::Op;
    return op_class::EndsStraightCode(op) || op == Op::Reset || op == Op::Pop || op == Op::Push || op == Op::Trap ||
           op == Op::TRet || op == Op::PagedGotoLabel;
}
}  // namespace rewrite

// A loop that counts a byte, as the translator leaves it for `for (i = c; i < n; i++)`,
// `for (i = c; i != n; i++)`, `for (i = c; i != 0; i--)` and the like `while` loops:
//   init: CLRF i | MOVLW c; MOVWF i
//   test: the counter read, a skip on C or Z, a jump to the exit
//   body: ...
//   step: INCF i,F (DECF i,F down to 0)
//   back: a jump to the test
//   exit: ...
// Each core's passes find its loops in their own instructions.
struct CountingLoop {
    enum class Kind : uint8_t { UpToLimit, UpToValue, DownToZero };
    Kind kind = Kind::UpToLimit;
    uint32_t init = 0;     // CLRF i, or the MOVLW of MOVLW c; MOVWF i
    uint32_t test = 0;     // the loop's top
    uint32_t skip = 0;     // the test's skip
    uint32_t testEnd = 0;  // the last entry of the test's jump
    uint32_t step = 0;
    uint32_t back = 0;
    uint32_t exit = 0;
    uint16_t file = 0;
    uint16_t id = 0;
    uint8_t first = 0;  // c
    uint8_t limit = 0;  // k
    uint16_t bodyLabel = 0;
    // The trips the loop makes: it runs at least once.
    uint32_t Trips() const;
    // Whether the first test passes, the counter starting at `first`.
    bool FirstTestPasses() const;
};

class ProcedureFlow {
public:
    explicit ProcedureFlow(InstructionSink& sink);

    // Whether every way from entry `from` on writes what `opened` names (STATUS bits 0 to 4, bit 5
    // for W) before it reads it, as the PIC18 instructions read and write them (the word cores'
    // passes ask WordFlow::WordWAndFlagsSetFirst). With `flagsEndAtReturn` a way may reach the
    // procedure's return with flags open (no caller reads the flags a procedure leaves), W written
    // (or given a literal on the way out).
    bool WAndFlagsSetFirst(uint32_t from, unsigned opened, bool flagsEndAtReturn = false) const;
    // A procedure with computed jumps (writes to PCL), data words or code stored under the mode word:
    // the whole-procedure passes leave it as it is.
    bool KeptAsItIs() const;
    // Whether some way through the procedure from entry `from` on reads the file before it writes it
    // (true as well where a way cannot be followed).
    bool ReadOnSomeWay(uint32_t from, uint16_t file) const;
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
    // Whether a jump of the procedure names a label placed at entry k.
    bool NamedLabelAt(uint32_t k) const;
    // The one entry that names a label placed at entry k (0 where none does, or more than one).
    uint32_t OnlyJumpTo(uint32_t k) const;
    // Whether the n entries from `again` on repeat those from `first` on (operation, operand,
    // address, bank, reference, and flags but the block start), none stored as data or under the
    // mode word, no label among them after the first.
    bool RepeatsEntries(uint32_t first, uint32_t again, uint32_t n) const;
    // Whether only the jumps of the loop enter it, and none comes to its jump back.
    bool LoopEnclosed(const CountingLoop& loop) const;

protected:
    // The sink's edits and facts the passes use.
    uint8_t CodeOf(isa::Op op, isa::Dest dest = isa::Dest::W) const { return sink_.CodeOf(op, dest); }
    std::optional<isa::OpForm> FormOf(uint8_t code) const { return sink_.FormOf(code); }
    void RewriteEntry(uint32_t index, isa::Op op, isa::Dest dest, std::optional<uint16_t> literal = std::nullopt) {
        sink_.RewriteEntry(index, op, dest, literal);
    }
    bool InScratchArea(uint16_t address) const { return sink_.InScratchArea(address); }
    // Whether entry k is MOVLW `value` (its low byte), a plain number (no reference, no label).
    bool LiteralAt(uint32_t k, uint16_t value) const;
    // Entry k rewritten as `op` on the file (or bit) of `like`, keeping k's block start.
    void RewriteLike(uint32_t k, const isa::InsnEntry& like, isa::Op op, isa::Dest dest, uint16_t operand);
    // The entries `naming` (each naming one byte) name the byte entry `like` names instead: its
    // address, reference and reference flags; a bit operation keeps its bit.
    void NameAs(const std::vector<uint32_t>& naming, uint32_t like);
    // Entries first..last go; a block start at the first passes to the entry after them.
    void DropEntries(uint32_t first, uint32_t last);
    // The loop's test, its skip turned round and its jump leading to `bodyLabel` (at the body's
    // first entry), takes the place of the jump back; the labels there come to its first entry, the
    // exit's stay at the exit. Answers the words saved.
    uint32_t MoveTestToBottom(const CountingLoop& loop, uint16_t bodyLabel);
    // The jump back goes to `bodyLabel` (at the body's first entry), the step counts down and skips
    // it at 0 (DECFSZ), the test goes, and a counter that counted up starts at the number of trips.
    // Answers the words saved.
    uint32_t CountDown(const CountingLoop& loop, uint16_t bodyLabel);

    InstructionSink& sink_;
    InsnList& list_;
    const isa::InstructionSet& isa_;
    const CoreRegisters& registers_;
    const ScratchWindow& window_;
    const CodeGenSettings& settings_;
};

}  // namespace zul::compiler
