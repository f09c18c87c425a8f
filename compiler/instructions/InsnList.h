// The instruction list of one procedure: its machine-instruction entries, the code labels defined
// among them, the bank each label is entered with, and the scratch references that describe operands
// for the listing and the debug files.
//
// In: entries appended by the instruction sink (InstructionSink), labels defined by it, and the
// edits of the peephole pass and the size optimizer (moves and deletions). Out: the entries from
// index 1 with their labels, which program layout copies into an image. Deleting or moving entries
// keeps labels, the pending skip fix and the statement-group start on the entries they name.
// The list is the same for every core; the sink decides what goes into it.
#pragma once

#include "isa/InsnEntry.h"

#include <cstdint>
#include <vector>

namespace zul::compiler {

// What a scratch reference describes: a location an operand came from.
struct SCRATCH_REF {
    uint16_t address = 0;
    uint8_t size = 1;
    uint16_t type = 0;  // the identifier, scratch slot or procedure it names
    uint8_t kind = 0;   // 2 scratch slot, 4 identifier, 8 procedure
    uint16_t line = 0;
};

// Reference kinds.
namespace ref_kind {
inline constexpr uint8_t ScratchSlot = 2;
inline constexpr uint8_t Identifier = 4;
inline constexpr uint8_t Procedure = 8;
}  // namespace ref_kind

inline constexpr uint8_t kScratchRefs = 32;
// The bank in force is not known (FSR loaded with a pointer on the 12-bit core): the next selection
// sets every bank bit.
inline constexpr uint8_t kUnknownBank = 255;
// No bank recorded for a label yet; distinct from kUnknownBank, which a jump taken with the bank not
// known records so that the code at the label does not take the bank of the way falling into it.
inline constexpr uint8_t kNoLabelBank = 254;

// A skip followed by a jump that the peephole pass noticed: when the jump's target turns out to be
// defined right after the one instruction that follows the jump, the skip is inverted and the jump
// deleted (StartInsnBlock does it).
struct PendingSkipFix {
    bool active = false;
    uint32_t testIndex = 0;    // the BTFSC or BTFSS
    uint32_t jumpEntries = 0;  // entries of the jump after it
    uint16_t label = 0;        // the jump's target
};

class InsnList {
public:
    struct LabelPlace {
        uint16_t label;
        uint32_t index;
    };

    // No entries, labels or label banks; the group start 0.
    void Clear();

    uint32_t count() const { return static_cast<uint32_t>(entries_.size() - 1); }
    // Grows with every append, deletion, insertion and move: while it stands still, every index
    // names the entry it named before.
    uint64_t edits() const { return edits_; }
    isa::InsnEntry& entry(uint32_t index) { return entries_.at(index); }
    const isa::InsnEntry& entry(uint32_t index) const { return entries_.at(index); }
    // Appends an entry and answers its index.
    uint32_t Append(const isa::InsnEntry& entry);
    // The code of the entry at count + k (0 the last, -1 the one before); 0 past either end.
    uint8_t PeekInsnOpcode(int k) const;

    // --- labels ---

    void DefineInsnLabel(uint16_t label, uint32_t index);
    // Index of the first place of the label: 0 (LabelInsnIndex) or -1 (FindLabelInsn) when none.
    uint32_t LabelInsnIndex(uint16_t label) const;
    int64_t FindLabelInsn(uint16_t label) const;
    bool IsLabelOfInsn(uint32_t index, uint16_t label) const;
    // True when some label names the entry at index (the next entry, for count + 1).
    bool HasLabelAt(uint32_t index) const;
    const std::vector<LabelPlace>& labels() const { return labels_; }
    // The last bank recorded for the label, kNoLabelBank when none.
    uint8_t GetLabelBank(uint16_t label) const;
    void SetLabelBank(uint16_t label, uint8_t bank);

    // --- edits ---

    // replace: entry `from` overwrites entry `to` and is removed; otherwise it moves to position `to`
    // and the entries between shift by one place. Labels follow their entries; labels at `from` go
    // to `to`.
    void MoveInsn(uint32_t to, uint32_t from, bool replace);
    // Removes entries first..last; labels inside the range move to `first`, later ones move down.
    void DeleteInsnRange(uint32_t first, uint32_t last);
    // Puts an entry at `at` (1..count + 1); the entries from `at` on and their labels move up.
    void InsertInsn(uint32_t at, const isa::InsnEntry& entry);

    PendingSkipFix pendingSkipFix;
    // First entry of the statement group the translator is working on; kept right by deletions.
    uint32_t groupStart = 0;

    // --- scratch references (numbered from 1) ---

    // A 33rd reference overwrites the 32nd.
    uint16_t AddScratchRef(uint16_t address, uint8_t size, uint16_t type, uint8_t kind, uint16_t line);
    void ClearScratchRefs() { scratchRefs_.clear(); }
    // The type field of reference n; 0 past the count.
    uint16_t GetScratchRefType(uint16_t n) const;
    const SCRATCH_REF* scratchRef(uint16_t n) const;

private:
    std::vector<isa::InsnEntry> entries_ = std::vector<isa::InsnEntry>(1);
    uint64_t edits_ = 0;
    std::vector<LabelPlace> labels_;
    struct LabelBank {
        uint16_t label;
        uint8_t bank;
    };
    std::vector<LabelBank> labelBanks_;
    std::vector<SCRATCH_REF> scratchRefs_;
};

}  // namespace zul::compiler
