/*
 * Chooses how a path is opened, from its extension first and, where that decides nothing, from the
 * first bytes of the file. RouteByType passes unknown extensions to RouteForOpenType, which asks
 * IsDiffFile and then IsBinaryFile. Further helpers match dialog filters, query the file system,
 * search include folders and keep the open-file list and the processor in a project file. No state
 * is held between calls, so an answer about a file is true only for the moment of the call.
 */
#include "OpenPolicy.h"

#include "AsciiCase.h"
#include "HexText.h"
#include "IniFile.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zul {

namespace fs = std::filesystem;

const char* const kOpenDialogFilter =
    "Source Code|*.c;*.h|Output files|*.lst;*.hex;*.sym;*.tre|Text files|*.txt|Debug files|*.cod|"
    "COFF Debug files|*.cof;*.out;*.o|Project files|*.pjt|All files|*.*";
const char* const kSaveDialogFilter = "Source files|*.c;*.h";

namespace {

const char kOpenedFiles[] = "Opened Files";

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A "\" a user wrote in a path is a folder separator.
std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Returns at most count bytes; a shorter file gives a shorter string because gcount trims the
// buffer. An empty result can mean an empty file or one that did not open, and *opened tells the
// two apart.
std::string firstBytes(const std::string& path, size_t count, bool* opened) {
    std::ifstream in(path, std::ios::binary);
    *opened = static_cast<bool>(in);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The length of the UTF-8 sequence starting at i, or 0 when the bytes there are none. A sequence cut
// off by the end of the sample counts as one.
size_t utf8SequenceAt(const std::string& bytes, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    size_t length;
    // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms,
    // and 0xF5 and above would lie past U+10FFFF, so none of them is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    for (size_t k = 1; k < length; ++k) {
        // Returning just the bytes that are left puts the caller's index exactly at the end. A
        // sample ending in E2 82 gives 2, so a text file is not called binary because the sample
        // stopped inside a character.
        if (i + k >= bytes.size()) return bytes.size() - i;
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

// The folder part is cut off first, so the dot in "v1.2/main" is not taken for the start of an
// extension.
std::string GetFileExtUpper(const std::string& path) {
    const std::string name = fileNameOf(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : UpperCaseAscii(name.substr(dot + 1));
}

// The extension alone decides for the listed types, without reading the file; a "$$$" file goes to
// the compare view whatever it holds. Only the last line can lead to a look at the content.
OpenRoute RouteByType(const std::string& path) {
    if (path.empty()) return OpenRoute::Nothing;
    const std::string ext = GetFileExtUpper(path);
    if (ext == "C" || ext == "H") return OpenRoute::SourceFile;
    if (ext == "LST") return OpenRoute::ListFile;
    if (ext == "HEX" || ext == "SYM") return OpenRoute::ReadOnly;
    if (ext == "TRE") return OpenRoute::CallTree;
    if (ext == "$$$") return OpenRoute::DiffView;
    if (ext == "COD") return OpenRoute::CodDump;
    if (ext == "COF" || ext == "O") return OpenRoute::CoffDump;
    if (ext == "PJT") return OpenRoute::Project;
    return RouteForOpenType(path, kOpenByContent);
}

bool ShowsInCodePage437(const std::string& path) { return GetFileExtUpper(path) == "TRE"; }

OpenRoute RouteForOpenType(const std::string& path, int openType) {
    switch (openType) {
    case kOpenByContent:
        // The compare check comes first because a compare result may quote bytes that are not
        // UTF-8, and the binary check would then send it to the hex viewer.
        if (IsDiffFile(path)) return OpenRoute::DiffView;
        if (IsBinaryFile(path)) return OpenRoute::HexViewer;
        return OpenRoute::TextEditor;
    case kOpenSource:
        return OpenRoute::SourceFile;
    case kOpenReadOnly:
        return OpenRoute::ReadOnly;
    case kOpenText:
        return OpenRoute::TextEditor;
    case kOpenCod:
        return OpenRoute::CodDump;
    case kOpenCoff:
        return OpenRoute::CoffDump;
    case kOpenProject:
        return OpenRoute::Project;
    default:
        return OpenRoute::Nothing;
    }
}

int FilterIndexForFile(const std::string& path, const std::string& filter) {
    const std::string name = fileNameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return 0;
    // The match is a plain text search, not a wildcard match, so "*.*" does not catch an unknown
    // extension and such a file gets 0.
    const std::string wanted = "*." + UpperCaseAscii(name.substr(dot + 1));
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    int index = 0;
    // Patterns stand at the odd places of parts, after their captions. For "a.hex" and the open
    // dialog's filter, parts[1] "*.c;*.h" fails and parts[3] holds "*.HEX" once upper-cased, so
    // the index is 2. At most 21 pairs are tried.
    for (size_t i = 1; i < parts.size() && index < 21; i += 2) {
        ++index;
        if (UpperCaseAscii(parts[i]).find(wanted) != std::string::npos) return index;
    }
    return 0;
}

// An empty sample never enters the loop, so an empty file and one that cannot be opened both count
// as not binary. Each pass moves i by at least 1, since a length of 0 returns at once.
bool IsBinaryFile(const std::string& path) {
    bool opened = false;
    const std::string bytes = firstBytes(path, 1024, &opened);
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return true;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8SequenceAt(bytes, i);
        if (length == 0) return true;
        i += length;
    }
    return false;
}

bool IsDiffFile(const std::string& path) {
    if (GetFileExtUpper(path) != "$$$") return false;
    bool opened = false;
    const std::string bytes = firstBytes(path, 50, &opened);
    // Ten bytes are asked for though the word has nine, so a file holding nothing but "Comparing"
    // does not count.
    return opened && bytes.size() >= 10 && bytes.compare(0, 9, "Comparing") == 0;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // The mode bits are tested separately because access() grants the superuser writing even to a
    // file with no write bit. access() adds the cases the bits do not show, such as a file system
    // mounted read-only.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Equal texts match without touching the disk, even for a file that does not exist. With the error
// code passed in, equivalent() gives false on failure instead of throwing.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

int64_t FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // The cast makes the product 64 bits wide: 1700000000 seconds become 1.7e18 nanoseconds,
    // within the limit of about 9.2e18.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Folders count as existing too, and an error while looking counts as not existing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// The result is not proof that the file exists: without searchIncludes the name comes back
// unchecked, and after a failed search the last candidate does. With name "a.h" and list
// "inc;lib/" the folders give "inc/a.h" and then "lib/a.h". An empty list leaves the current
// folder's candidate.
std::string FindSourceFile(const std::string& written, bool searchIncludes, const std::string& currentFolder,
                           const std::string& includeList) {
    const std::string name = withSlashes(written);
    if (!searchIncludes || FileExists(name)) return name;
    std::string candidate = currentFolder + (currentFolder.empty() || currentFolder.back() == '/' ? "" : "/") + name;
    if (FileExists(candidate)) return candidate;
    size_t start = 0;
    while (start < includeList.size()) {
        size_t end = includeList.find(';', start);
        if (end == std::string::npos) end = includeList.size();
        std::string folder = withSlashes(includeList.substr(start, end - start));
        if (!folder.empty() && folder.back() != '/') folder += '/';
        candidate = folder + name;
        if (FileExists(candidate)) return candidate;
        start = end + 1;
    }
    return candidate;
}

// Any dot in the file name counts as an extension, so "main." stays as it is, while "v1.2/main"
// becomes "v1.2/main.c".
std::string WithSourceExtension(const std::string& path) {
    const std::string name = fileNameOf(path);
    return name.find('.') == std::string::npos ? path + ".c" : path;
}

bool SaveOpenFileList(const std::string& projectFile, const std::vector<std::string>& names, std::string* errorText) {
    // With no names nothing is written, so a list saved earlier stays in the project file.
    if (names.empty() || !FileExists(projectFile)) return true;
    IniFile project(projectFile);
    if (!project.load()) {
        if (errorText) *errorText = "cannot read " + projectFile;
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) project.writeString(kOpenedFiles, std::to_string(i + 1), names[i]);
    // The empty value ends the list for LoadOpenFileList, so old keys need not be removed. When
    // five names shrink to two, key 3 is emptied and keys 4 and 5 are no longer reached.
    project.writeString(kOpenedFiles, std::to_string(names.size() + 1), "");
    return !project.modified() || project.save(errorText);
}

std::vector<std::string> LoadOpenFileList(const std::string& projectFile) {
    std::vector<std::string> names;
    if (!FileExists(projectFile)) return names;
    IniFile project(projectFile);
    if (!project.load()) return names;
    // Only an empty value ends this loop, so an empty name inside the list would hide the names
    // after it.
    for (int key = 1;; ++key) {
        const std::string name = project.readString(kOpenedFiles, std::to_string(key));
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

bool WriteProjectProcessor(const std::string& projectFile, uint16_t deviceId, std::string* errorText) {
    IniFile project(projectFile);
    if (!project.load()) {
        if (errorText) *errorText = "cannot read " + projectFile;
        return false;
    }
    project.writeString("PROJECT", "Processor", "0x" + WordToHex(deviceId));
    // An unchanged project file is not written again and counts as success.
    return !project.modified() || project.save(errorText);
}

}  // namespace zul
