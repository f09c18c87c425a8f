/*
 * Reads whole files as bytes, writes whole files through writeFileAtomically, and cuts text into
 * lines. Failures come back as an empty optional or false, with a message if the caller passed a
 * place for it.
 */
#include "ToolFiles.h"

#include "IniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zul {

namespace {

std::string UpperFirst(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::optional<std::string> ReadToolInput(const std::string& path, std::string* errorText) {
    std::error_code ec;
    // Checked first because some systems let a stream open a directory and fail only when reading
    // it.
    if (std::filesystem::is_directory(path, ec)) {
        if (errorText) *errorText = "Cannot open " + path + ": " + std::strerror(EISDIR);
        return std::nullopt;
    }
    // Cleared so that an older error code is not reported as the reason.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        if (errorText) *errorText = "Cannot open " + path + ": " + (errno ? std::strerror(errno) : "read error");
        return std::nullopt;
    }
    return bytes.str();
}

bool WriteToolOutput(const std::string& path, const std::string& text, std::string* errorText) {
    std::string reason;  // names the path and the system's reason
    if (writeFileAtomically(path, text, &reason)) return true;
    if (errorText) *errorText = reason.empty() ? "Cannot create " + path : UpperFirst(reason);
    return false;
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one end: "a\r\n\nb" gives "a", "" and "b", the second LF ending an empty
        // line.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace zul
