// The production-test fixture of a debugger unit: a box on a second serial port of the PC (9600 baud)
// that reads the unit's port pins and the unit's supply current. In: the bytes the PC sends and the
// unit's last signal-state block (0x14). Out: the fixture's answers.
//
// - A digit g (the unit's hardware group) asks for the pins: the answer is "*" and four letters, taken
//   from group g's table of signal-state blocks (the vectors the production test sets); a block the
//   table does not hold answers "*????".
// - "C" asks for the supply-current reading: `currentReading` followed by CR LF.
// - Faults: `silent` answers nothing; `wrongLetters` changes the last letter of every pin answer.
#pragma once

#include "EmulatedUnit.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul::emu {

class TestFixture {
public:
    explicit TestFixture(const EmulatedUnit& unit) : unit_(unit) {}

    // The answer to the bytes the PC sent.
    Bytes FromPc(const Bytes& bytes);

    std::string currentReading = "250";
    bool silent = false;
    bool wrongLetters = false;
    std::string heard;  // every byte the PC sent

private:
    std::string pinLetters(int group) const;
    const EmulatedUnit& unit_;
};

}  // namespace zul::emu
