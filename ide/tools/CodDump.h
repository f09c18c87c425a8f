// The text dump of a ".cod" debug file that the IDE shows in place of the binary file.
//
// In: the COD file (512-byte blocks; block 0 the first directory, each directory naming the next),
// the program's listing file (optional) and the source files the COD file names. Out: the dump:
// the chain of directory blocks with their address ranges, then for each directory its header,
// memory map, code words, source file names, symbols, long symbols, local symbols, debug-message
// table and line records (each with its listing line and source line).
//
// A damaged file never stops the dump: a block the file does not hold whole adds the line
// "**** Error reading block N" and the dump goes on with what was read; a directory chain that
// loops ends at the first repeated block; a long symbol that would cross its block's end ends that
// block. Line records are read 84 to a block, as the compiler and gputils write them; unused
// (all-zero) records are skipped. The date is the seven characters after its length byte, which
// gputils leaves 0.
#pragma once

#include <string>
#include <vector>

namespace zul {

// The dump of the COD file's bytes. `listLines` are the listing's lines; `codFolder` (ending with
// "/") is where a source file is looked for by its bare name when its recorded path does not exist.
std::string CodDumpText(const std::string& codBytes, const std::vector<std::string>& listLines,
                        const std::string& codFolder);

// Reads the COD file and the listing (when it can be read) and writes the dump; false, with
// errorText naming the file and the reason, when the COD file cannot be read or the dump written.
bool DumpCodFile(const std::string& codFile, const std::string& outputFile, const std::string& listFile,
                 std::string* errorText);

}  // namespace zul
