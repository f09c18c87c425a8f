// Test fixture of the 14-bit instruction sink and peephole pass: a sink over the 14-bit instruction
// set, the list as text ("BSF STATUS,RP0", "MOVWF 0xA0", "DECFSZ 0x20,F", "GOTO L1", "L1:"; labels
// renamed L1, L2 ... in order of first appearance) and the list as gpasm source for gpsim runs.
#pragma once

#include "CodeLabels.h"
#include "WordInsnSink.h"
#include "pic14/isa/Pic14InstructionSet.h"

#include <string>
#include <vector>

namespace zul::compiler::testing {

using Lines = std::vector<std::string>;

// The RAM map of PIC16F877A: general RAM at 0x20..0x7F, 0xA0..0xEF, 0x110..0x16F, 0x190..0x1EF.
class Pic16F877ARam : public isa::DataMemoryMap {
public:
    bool isGeneralRamByte(uint16_t address) const override;
};

struct SinkFixture {
    SinkFixture();

    Lines Listing() const;
    // The list as gpasm source for p16f877a: labels, instructions with 7-bit file operands.
    std::string AsmSource() const;

    pic14::Pic14InstructionSet isa;
    CodeLabels labels;
    WordInsnSink sink{isa, labels};
};

}  // namespace zul::compiler::testing
