// Code labels: the numbers that name places in the program, one counter per compile.
//
// In: requests for a fresh label. Out: 1, 2, 3 ... in order; labels are never reused within a
// compile, so the items of all procedures can be joined without renaming. Label numbers are 16-bit,
// 0 means "no label" and 0xFFFF marks "no label" or "one target only" in items and instructions, so
// the last label handed out is 0xFFFE; asking for one more raises Ecerror 99 "Internal compiler
// limit reached".
#pragma once

#include "Ecerror.h"
#include "ErrorTable.h"

#include <cstdint>

namespace zul::compiler {

inline constexpr uint16_t kNoLabelMark = 0xFFFF;
inline constexpr uint16_t kLastLabel = 0xFFFE;

class CodeLabels {
public:
    void ResetLabelCounter() { next_ = 1; }
    uint16_t NewLabel() {
        if (next_ > kLastLabel) throw Ecerror(code::CompilerLimitReached, "too many code labels");
        return static_cast<uint16_t>(next_++);
    }

private:
    uint32_t next_ = 1;
};

}  // namespace zul::compiler
