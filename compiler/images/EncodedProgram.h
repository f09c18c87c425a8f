// Program memory as every writer of it reads it: each word's image entry and the word it encodes to.
//
// In: the code images (after label resolution), the selected part's program-memory size and
// access-bank split, and the core's encoder. Out: for every word address from 0 to the last word of
// program memory, the image entry, whether it holds something, and its encoded word (a two-word
// instruction encoded together with the slot after it, in address order, as the part executes it).
#pragma once

#include "HexImage.h"
#include "isa/InsnEntry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zul::compiler {

class ProgramMemory;
class SelectedPart;
class Target;
class LinkedProgram;

struct EncodedProgram {
    ProgramImage image;                   // the encoded words and which of them are used
    std::vector<isa::InsnEntry> entries;  // the image entry of every word
};

EncodedProgram EncodeProgramMemory(const ProgramMemory& memory, const Target& target, const SelectedPart& part);
EncodedProgram EncodeProgramMemory(const LinkedProgram& program);

// (word address, line index) of every used word that carries the line code generation recorded.
std::vector<std::pair<uint32_t, uint16_t>> WordLines(const ProgramMemory& memory, const EncodedProgram& program);

}  // namespace zul::compiler
