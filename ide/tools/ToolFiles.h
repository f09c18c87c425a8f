// Reading and writing the files of the IDE's tools.
//
// In: paths and texts. Out: a file's whole content, its lines, or a written file; an error text
// naming the path and the system's reason when a file cannot be read or written. Output files are
// written whole through a temporary file and a rename, so a failed run never leaves half a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

// The bytes of the file; nothing, with errorText "Cannot open <path>: <reason>", when it cannot be read.
std::optional<std::string> ReadToolInput(const std::string& path, std::string* errorText);

// Writes the text as the whole file; false, with errorText naming the path and the reason, on failure.
bool WriteToolOutput(const std::string& path, const std::string& text, std::string* errorText);

// The lines of a text whose lines end in CR LF, CR or LF; a last line without an end counts, an
// empty text has no lines.
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace zul
