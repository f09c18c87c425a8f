// A whole-procedure rewrite of the 14-bit and 12-bit cores: a local variable whose last value is
// copied into another byte (MOVF a,W; MOVWF g) is kept in that byte from the start, and the copy goes.
#pragma once

#include "ProcedurePass.h"
#include "WordFlow.h"

#include <vector>

namespace zul::compiler {

class WordLocalCopies final : public WordFlow {
public:
    using WordFlow::WordFlow;

    // MOVF a,W; MOVWF g where a is a byte of a local of the procedure that no way reads after the copy,
    // g a byte of general RAM in a's bank, the procedure reaches nothing through a pointer and jumps
    // only to its own labels, every entry naming a does so with a's bank selected, no entry but the
    // copy writes a or g where a way after it reads the other before writing it (unless g is a local
    // of the procedure too, every call reads and writes g, and leaving the procedure reads it), and
    // no way reads W or Z after the copy before setting them: every entry naming a names g instead
    // and the copy goes. Answers the words saved.
    uint32_t LocalsKeptInTheirFinalByte(const LocalQuestion& local);

private:
    // Whether the byte is general RAM of a bank's own (no special register, no RAM every bank shares).
    bool BankedRam(uint16_t file) const;
    // Whether no way from the copy (MOVF a,W at `copy`) writes a, and every way from an entry of
    // `naming` that writes a comes to the copy, wherever it goes (a loop it never leaves fails).
    bool WaysEndAtCopy(uint32_t copy, uint16_t a, const std::vector<uint32_t>& naming) const;
};

}  // namespace zul::compiler
