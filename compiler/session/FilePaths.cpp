// Path helpers: separators, folders, extensions and the case-tolerant search for input files.
#include "FilePaths.h"

#include "IniFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace zul::compiler {

// Takes paths apart as plain text and looks up files on disk. The text helpers split at "/" only,
// so a path that may hold "\" goes through ToInternalPath first; ResolveExistingFile does this
// itself before it calls FindInputFile. The lookups take error codes, so a folder that cannot be
// read counts as no match instead of throwing.
std::string ToInternalPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileStemOf(const std::string& path) { return WithoutExtension(FileNameOf(path)); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string AbsoluteAgainst(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) return path;
    return JoinPath(folder, path);
}

std::string WithoutExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/main" stays whole, while "a.b/main.c"
    // becomes "a.b/main".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool IsExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::optional<std::string> FindInputFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (IsExistingFile(path)) return path;
    const std::string folder = DirectoryOf(path);
    const std::string name = FileNameOf(path);
    std::error_code ec;
    // An empty folder scans the current directory, but the result below is still built from the
    // empty folder and stays a bare name.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    std::vector<std::string> matches;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (zul::equalsNoCase(candidate, name) && IsExistingFile(folder + candidate)) matches.push_back(candidate);
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting makes the choice repeatable when names differ
    // only in case: "MAIN.C" wins over "main.c".
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

bool ResolveExistingFile(std::string& path) {
    path = ToInternalPath(path);
    std::optional<std::string> found = FindInputFile(CanonicalFileName(path));
    // A missing file still leaves the path with its separators converted.
    if (!found) return true;
    path = *found;
    return false;
}

std::string CanonicalFileName(const std::string& path) { return path; }

std::string GetShortFileName(const std::string& path) { return path; }

std::string GetLongFileName(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) return path;
    return full.lexically_normal().string();
}

}  // namespace zul::compiler
