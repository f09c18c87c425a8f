// Projects as the IDE reads and writes them: the project file list of the symbol file, the main file
// and compiler a project file names, the include lists, the templates that make a project file, and
// the stub of a new main file.
//
// In: paths of the symbol file, project file and compiler folder, the option text, include lists,
// the part's name, processor number and family. Out: file lists, the main file's path, the compiler's
// short name, include entries, a project file written from DEFAULT.PJT (or an MPLAB project from
// DEFAULT.MCP), the stub's text, and error texts naming the path when a file cannot be written or a
// project cannot be opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The names listed under "Project Files:" of a symbol file, leading blanks removed, up to the first
// empty line; nothing when the symbol file cannot be read.
std::optional<std::vector<std::string>> ReadProjectFileList(const std::string& symbolFile);

// The main file of a project: the first name of [Target Data] FileList ("noname.c" when absent); a
// name without a folder is in the project file's folder. A "\" a user wrote counts as "/".
std::string ProjectMainFile(const std::string& projectFile);

// Why a project file cannot be opened, found before anything is closed; empty when it can be. It
// does not exist or cannot be read; it is no project file (it has none of the sections [PROJECT],
// [Target Data] and [Directories]); or the main file it names does not exist.
std::string ProjectOpenProblem(const std::string& projectFile);

// The compiler (its short name, "QOI" ...) the letter after the first "+F" of an OptionString
// chooses; empty for "U", an unknown letter, or no "+F".
std::string CompilerForOptionString(const std::string& options);
// The letter the "%O" macro writes for a family (0..5); 0 for any other family.
char CompilerLetterForFamily(int family);

// An include list as the Include Files dialog shows it: split at ";", an empty text between two ";"
// is an empty entry, a ";" at the end adds none. Joining writes every entry followed by ";".
std::vector<std::string> SplitIncludeEntries(const std::string& list);
std::string JoinIncludeEntries(const std::vector<std::string>& entries);

// [Directories] Include of a project file; writing it keeps every other line of the file.
std::string ReadProjectIncludeList(const std::string& projectFile);
bool WriteProjectIncludeList(const std::string& projectFile, const std::string& list, std::string* errorText);

// What a template's macros stand for in the IDE.
struct ProjectTemplateValues {
    std::string base;        // the main file's path without its extension
    std::string extension;   // without "."
    uint16_t processor = 0;  // the part's processor number
    std::string includeList;
    int family = 0;
};

enum class ProjectTemplate { Project, Mplab };

// Writes <base>.pjt (<base>.mcp for MPLAB) from DEFAULT.PJT (DEFAULT.MCP) of the compiler folder,
// unless the file exists. The base loses only its file name's extension, never a folder part holding
// "."; lines are written whole. Without a readable template the file is made empty. False with
// errorText when the file cannot be written. `target` (when given) receives the file's path.
bool ExpandProjectTemplate(const std::string& compilerFolder, ProjectTemplate kind, const ProjectTemplateValues& values,
                           std::string* errorText = nullptr, std::string* target = nullptr);

// The five lines of a new main file for a part ("PIC16F877" includes "16F877.h").
std::string ManualProjectStub(const std::string& partName);

// A main file's name split at its last "." into the base and at most three characters of extension;
// a name without "." (in its file name) is all base.
struct MainFileName {
    std::string base, extension;
};
MainFileName SplitMainFileName(const std::string& name);

}  // namespace zul
