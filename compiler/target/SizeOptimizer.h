// The size optimizer seam: what shrinks the finished instruction list of one procedure.
//
// In: the instruction list of a procedure that translated without error, with the word address
// where it will be placed. Out: the same list, smaller, running as before. A core without such an
// optimizer gets one that does nothing. The optimizer may keep sequences between procedures for the
// rest of the compile: ResetSharedSequences forgets them all (the start of program layout),
// KeepSharedSequences keeps what the last optimized procedure added (its code went into an image),
// and RestoreSharedSequences forgets it (its code is generated again, or thrown away). A procedure
// optimized before the last one was kept forgets it too.
#pragma once

#include <cstdint>

namespace zul::compiler {

class SizeOptimizer {
public:
    virtual ~SizeOptimizer() = default;
    virtual void ResetSharedSequences() {}
    virtual void KeepSharedSequences() {}
    virtual void RestoreSharedSequences() {}
    // labelsNamedElsewhere: code outside the list (the procedure's jump tables) names labels of it.
    virtual void OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) {}
};

}  // namespace zul::compiler
