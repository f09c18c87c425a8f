// Test helper: the program images of a compile as an INHX32 file, for gpdasm and gpsim.
//
// In: a compile session whose images hold resolved code. Out: a HEX file of every used image slot
// encoded by the target's instruction set (empty slots between used ones as 0xFFFF, as erased
// memory reads), and gpdasm's text of a word. The output stage writes the real HEX file; this
// stand-in lets layout tests run their images before it exists.
#pragma once

#include "Gputils.h"
#include "HexFile.h"

#include "CompileSession.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zul::compiler::test {

// Every used image slot encoded, by byte address (empty slots left out).
testing::HexImage ImagesAsHex(CompileSession& session);
std::filesystem::path WriteImagesAsHex(CompileSession& session, const std::filesystem::path& path);

// gpdasm's text of the instruction at a byte address ("" when gpdasm shows none there).
std::string DisassembledAt(const std::vector<testing::DisassembledWord>& words, uint32_t byteAddress);

}  // namespace zul::compiler::test
