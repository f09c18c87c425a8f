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
    // Where the code names the scratch bytes (see ScratchWindow).
    const ScratchWindow& window() const { return window_; }
    bool InScratchArea(uint16_t address) const;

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
