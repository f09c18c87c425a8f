// Test helper: the program images of a compile as an INHX32 file, for gpdasm and gpsim.
//
// In: the program memory of a compile whose images hold resolved code, with its target and part. Out: a HEX file of every used image slot
// encoded by the target's instruction set (empty slots between used ones as 0xFFFF, as erased
// memory reads), and gpdasm's text of a word. The output stage writes the real HEX file; this
// stand-in lets layout tests run their images before it exists.
#pragma once

#include "Gputils.h"
#include "HexFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zul::compiler {
class ProgramMemory;
class SelectedPart;
class Target;
}  // namespace zul::compiler

namespace zul::compiler::test {

// The images of a compile and what encodes them: the target's instruction set and the part's
// access-bank split.
struct CompiledImages {
    const Target& target;
    const SelectedPart& part;
    const ProgramMemory& memory;
};

// Every used image slot encoded, by byte address (empty slots left out).
testing::HexImage ImagesAsHex(const CompiledImages& images);
std::filesystem::path WriteImagesAsHex(const CompiledImages& images, const std::filesystem::path& path);

// gpdasm's text of the instruction at a byte address ("" when gpdasm shows none there).
std::string DisassembledAt(const std::vector<testing::DisassembledWord>& words, uint32_t byteAddress);

}  // namespace zul::compiler::test
