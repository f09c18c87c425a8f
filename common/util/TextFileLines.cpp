/*
 * Splits a stream into lines and gathers a file's lines with the same reader.
 */
#include "TextFileLines.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace zul {

bool GetTextLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            // Peeking leaves the character after a lone CR for the next line: "a\rb" gives "a" and
            // "b".
            if (in.peek() == '\n') in.get(c);
            return true;
        }
        line += c;
    }
    // True for a last line without an end; after a final line end nothing was read, so no extra
    // empty line appears.
    return any;
}

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path, std::string* errorText) {
    // Binary mode leaves CR and LF untranslated for GetTextLine.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errorText) *errorText = "Cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    while (GetTextLine(in, line)) lines.push_back(line);
    if (in.bad()) {
        if (errorText) *errorText = "Cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return lines;
}

}  // namespace zul
