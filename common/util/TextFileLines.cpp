#include "TextFileLines.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace zul {

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path, std::string* errorText) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errorText) *errorText = "Cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    char c;
    while (in.get(c)) {
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
            if (c == '\r' && in.peek() == '\n') in.get(c);
        } else {
            line += c;
            pending = true;
        }
    }
    if (in.bad()) {
        if (errorText) *errorText = "Cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (pending) lines.push_back(line);
    return lines;
}

}  // namespace zul
