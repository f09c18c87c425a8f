// What the built-in generators (builtins/) have a core write in its own instructions where the
// cores step through memory differently.
//
// In: the compile session, the record being built, and the pointer register (FSR0 / FSR) already
// loaded with the address of the value's lowest byte. Out: the items of the walk. The PIC18 steps
// with its auto-increment files (PREINC0, POSTINC0, POSTDEC0); the word cores with INCF/DECF FSR.
#pragma once

namespace zul::compiler {

class CompileSession;
struct EXPR_RECORD;

class BuiltinSequences {
public:
    virtual ~BuiltinSequences() = default;
    // SHIFT_LEFT/RIGHT on `bytes` bytes through the pointer: the carry, already set to the bit that
    // enters, rotates through each byte from the lowest up (left) or from the highest down; the
    // pointer's moves leave the carry alone.
    virtual void PushShiftThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                         bool left) const = 0;
    // ROTATE_LEFT/RIGHT on `bytes` bytes through the pointer: the bit that leaves one end is read
    // into the carry first, then the value rotates through the carry into the other end.
    virtual void PushRotateThroughPointer(CompileSession& session, EXPR_RECORD& record, unsigned bytes,
                                          bool left) const = 0;
};

}  // namespace zul::compiler
