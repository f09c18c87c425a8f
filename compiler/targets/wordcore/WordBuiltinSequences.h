// The word cores' walks of the built-ins through memory: without auto-increment the pointer steps
// with INCF/DECF FSR,F (or ADDWF FSR,F), which leave the carry alone, and the bytes rotate with
// RLF/RRF on INDF.
//
// In: the compile session, the record, FSR loaded with the value's address. Out: the items.
#pragma once

#include "BuiltinSequences.h"

namespace zul::compiler {

class WordBuiltinSequences final : public BuiltinSequences {
public:
    void PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                 bool left) const override;
    void PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                  bool left) const override;
};

}  // namespace zul::compiler
