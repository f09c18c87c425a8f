// A text file as its lines.
//
// In: a path. Out: the file's lines without their ends (CR LF, CR or LF; a last line without an end
// counts), or nullopt with the reason when the file cannot be read.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The next line of a text stream without its end (CR LF, CR or LF; a last line without an end
// counts); false at the end of the stream, with nothing read.
bool GetTextLine(std::istream& in, std::string& line);

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path, std::string* errorText = nullptr);

}  // namespace zul
