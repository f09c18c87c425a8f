// Code labels: the numbers that name places in the program, one counter per compile.
//
// In: requests for a fresh label. Out: 1, 2, 3 ... in order. Label numbers are 16-bit; asking past
// the last one raises Ecerror 99 "Internal compiler limit reached".
#pragma once

#include "frontend/Ecerror.h"
#include "frontend/ErrorTable.h"

#include <cstdint>

namespace zul::compiler {

class CodeLabels {
public:
    void ResetLabelCounter() { next_ = 1; }
    uint16_t NewLabel()
    {
        if (next_ > 0xFFFF)
            throw Ecerror(code::CompilerLimitReached, "too many code labels");
        return static_cast<uint16_t>(next_++);
    }

private:
    uint32_t next_ = 1;
};

}  // namespace zul::compiler
