// How the IDE opens a file: the page a file gets by its extension or by the open type chosen in the
// open dialog, the open dialog's filters, the facts about a file that decide it, and the list of
// open files kept in a project file.
//
// In: paths, the open dialog's filter text, the include list, a project file. Out: the way to open
// (OpenRoute), the 1-based filter index for a file, whether a file is binary, a file-compare
// result or read-only, the candidate path of a source file, the "Opened Files" list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

enum class OpenRoute {
    Nothing,     // an empty path
    SourceFile,  // a syntax editor, looked for in the include folders when asked
    ListFile,    // the listing, read-only
    ReadOnly,    // a read-only editor
    CallTree,    // the call tree, read-only, in the "Terminal" font
    DiffView,    // the file-compare view
    TextEditor,  // a plain text editor
    HexViewer,   // the hexadecimal viewer
    CodDump,     // the text dump of a COD debug file
    CoffDump,    // the text dump of a COFF debug file
    Project,     // opens the project
};

// The open dialog's filter, "text|patterns|..." with the seven entries in order.
extern const char* const kOpenDialogFilter;
// The save dialog's one entry.
extern const char* const kSaveDialogFilter;
// Open types of OpenFileAs; they equal the open dialog's filter indexes.
enum OpenType {
    kOpenByContent = 0,
    kOpenSource = 1,
    kOpenReadOnly = 2,
    kOpenText = 3,
    kOpenCod = 4,
    kOpenCoff = 5,
    kOpenProject = 6,
    kOpenAllFiles = 7
};

// The text after the last "." of the file name in upper case; empty when it has none.
std::string GetFileExtUpper(const std::string& path);

// OpenFileByType: by the extension (C, H, LST, HEX, SYM, TRE, $$$, COD, COF, O, PJT); anything
// else goes the way of open type 0, which looks at the content.
OpenRoute RouteByType(const std::string& path);

// Whether a page shows the file in code page 437: the call tree (".tre"), whose lines the compiler
// draws with that code page's box characters. The file itself is never rewritten.
bool ShowsInCodePage437(const std::string& path);

// OpenFileAs: type 0 looks at the content (a file-compare result, a binary file, else text).
OpenRoute RouteForOpenType(const std::string& path, int openType);

// The 1-based index of the first pattern part of a "text|patterns|..." filter that contains
// "*." + the upper-cased extension; 0 for a path without "." or when none does.
int FilterIndexForFile(const std::string& path, const std::string& filter);

// The first 1024 bytes hold a byte 0, or a byte of 0x80 or more that is not part of a UTF-8
// sequence. False when the file cannot be opened.
bool IsBinaryFile(const std::string& path);
// A "$$$" file whose first bytes (at least 10 of them) begin with "Comparing".
bool IsDiffFile(const std::string& path);
// The file's permissions give no write access: no write bit at all, or none for this user.
bool IsReadOnlyFile(const std::string& path);
// The two paths name the same file (the same text, or the same file once links and "." are resolved).
bool SameFile(const std::string& a, const std::string& b);
// The file's modification time in nanoseconds; -1 when it does not exist.
int64_t FileStamp(const std::string& path);
bool FileExists(const std::string& path);

// OpenSourceFile's candidate: the name itself, else the current folder + name, else the first
// include folder holding it; when none exists, the last candidate tried.
std::string FindSourceFile(const std::string& name, bool searchIncludes, const std::string& currentFolder,
                           const std::string& includeList);

// A name without an extension gets ".c" (the save dialogs' rule).
std::string WithSourceExtension(const std::string& path);

// The project's "Opened Files": keys "1" ... "n" and an empty "n+1" that ends the list. Written only
// when the project file exists and names are given; false with errorText when it cannot be written.
bool SaveOpenFileList(const std::string& projectFile, const std::vector<std::string>& names,
                      std::string* errorText = nullptr);
// The names in key order up to the first empty value; nothing when the project file does not exist.
std::vector<std::string> LoadOpenFileList(const std::string& projectFile);

// [PROJECT] Processor = "0x" and the part's id in four upper-case hexadecimal digits; false with
// errorText when the project file cannot be read or written.
bool WriteProjectProcessor(const std::string& projectFile, uint16_t deviceId, std::string* errorText = nullptr);

}  // namespace zul
