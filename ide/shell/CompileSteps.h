// The decisions of the Compile command that need no window.
//
// In: the File Formats settings, whether a debug session exists, the main file's base path, the lines
// of the error file, the chosen compiler and the compiler table. Out: the option word of the compile,
// the output files whose pages are released during it, the error line that counts as the first error,
// the compiler the error file asks to try, the text of the box for a first error that begins with
// a blank, and the line that stands for an error file the compiler could not write.
#pragma once

#include "FileFormats.h"
#include "MainState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// 0x01 call tree, 0x02 statistics, 0x08 scratch files, 0x40 a debug build.
uint16_t CompileOptionWord(const FileFormats& formats, bool debugBuild);

// The outputs whose pages are released while the compiler writes them: base path + "." + the
// output-file and listing extensions, ".sym", ".sta" and ".tre".
std::vector<std::string> ReleasedOutputs(const std::string& basePath, const std::string& outputExtension,
                                         const std::string& listingExtension);

// The index of the first line beginning with "*" or with "Error"; nullopt when there is none.
std::optional<size_t> FirstErrorLine(const std::vector<std::string>& lines);

// The "- Try" switch: when the first line names another compiler after "- Try ", the index in `table`
// of the first compiler whose name contains that rest. Nullopt when there is no such line, when the
// rest is part of the chosen compiler's name, or when no name contains it.
std::optional<int> CompilerToTry(const std::vector<std::string>& lines, int chosen,
                                 const std::array<CompilerChoice, 6>& table);

// The Output window's line for a compile whose error file cannot be read (the compiler could not
// write it, in a folder the user cannot write): the compiler's first error in the current error
// form, *** Error <status> "<file>" Line <line>(<column>,<last column>): <text>.
std::string FirstErrorAsLine(const std::string& text, const std::string& file, int line, int column, int lastColumn,
                             int status);

// The box for a first error that begins with a blank: the error, an empty line, then every line of
// the error file from its second on.
std::string FirstErrorBoxText(const std::string& firstErrorText, const std::vector<std::string>& lines);

}  // namespace zul
