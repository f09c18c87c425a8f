// The PIC18's walks of the built-ins through memory: the pointer steps with the auto-increment
// files (MOVF PREINC0/POSTINC0/POSTDEC0,F, which leave the carry alone) and the bytes rotate with
// RLCF/RRCF, on INDF0 or on the file that steps on to the next byte.
//
// In: the compile session, the record, FSR0 loaded with the value's address. Out: the items.
#pragma once

#include "BuiltinSequences.h"

namespace zul::compiler {

class Pic18BuiltinSequences final : public BuiltinSequences {
public:
    void PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                 bool left) const override;
    void PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                  bool left) const override;
};

}  // namespace zul::compiler
