// gputils as test oracles: gpasm assembles reference programs, gpdasm disassembles HEX images.
// In: assembler source text or a HEX file, and a part name such as "p18f452".
// Out: the HEX file gpasm wrote, or gpdasm's text of every program word.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zul::testing {

// Assembles `source` with gpasm into `folder`/`name`.hex and returns that path. Throws ToolError
// with gpasm's messages when the source has errors.
std::filesystem::path assembleWithGpasm(const std::string& source, const std::string& part,
                                        const std::filesystem::path& folder, const std::string& name = "program");

// One line of gpdasm's output: a program word and its text. The second word of a two-word
// instruction has an empty text (the first word's line holds the whole instruction).
struct DisassembledWord {
    uint32_t byteAddress = 0;  // as gpdasm prints it: a word address for the 14-bit and 12-bit cores
    uint16_t word = 0;
    std::string text;  // as gpdasm prints it, blanks runs reduced to one blank
};

// Runs `gpdasm -p part` on a HEX file (comment lines are removed first) and returns its lines.
std::vector<DisassembledWord> disassembleWithGpdasm(const std::filesystem::path& hexPath, const std::string& part);

// The mnemonic gpdasm gives each instruction of a HEX file, in upper case, by byte address ("MOVLW").
std::map<uint32_t, std::string> gpdasmMnemonics(const std::filesystem::path& hexPath, const std::string& part);

}  // namespace zul::testing
