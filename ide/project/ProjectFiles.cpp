/*
 * Reads and updates project files in INI form, checks whether one can be opened, and creates new
 * ones from a compiler's template. The functions share no state: each loads the project from its
 * path again, so a change reaches the others only once it is saved. The main file lookup also
 * serves the check before opening, and the compiler letter for a family feeds the template macros.
 * Include lists travel as one text with semicolons and are split or joined separately from reading
 * and writing them.
 */
#include "ProjectFiles.h"

#include "HexText.h"
#include "IniFile.h"
#include "TemplateLine.h"
#include "TextFileLines.h"

#include <filesystem>

namespace zul {

namespace {

// A line of nothing but blanks and tabs becomes empty, which is what ends the listing in
// ReadProjectFileList.
std::string trimLeft(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Gives 0 for a bare name, so the text before this index is either empty or a folder that still
// has its separator. Both kinds of slash count.
size_t fileNameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

bool exists(const std::string& path) {
    // With an error code the query returns false on failure where the other overload would throw.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The template of the compiler folder in its lower-case staged name, else in the upper-case one.
std::string templatePath(const std::string& folder, const char* name) {
    // The folder is joined without a separator, so it must already end in one.
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return exists(folder + lower) ? folder + lower : folder + name;
}

}  // namespace

// No value means the file could not be read; an empty list means the heading was absent or had
// nothing below it.
std::optional<std::vector<std::string>> ReadProjectFileList(const std::string& symbolFile) {
    const auto lines = ReadTextFileLines(symbolFile);
    if (!lines) return std::nullopt;
    std::vector<std::string> files;
    bool listing = false;
    for (const std::string& line : *lines) {
        if (!listing) {
            // The heading must match the whole line exactly, and it is not itself added to the
            // list.
            listing = line == "Project Files:";
            continue;
        }
        const std::string name = trimLeft(line);
        if (name.empty()) break;
        files.push_back(name);
    }
    return files;
}

std::string ProjectMainFile(const std::string& projectFile) {
    IniFile project(projectFile);
    project.load();
    std::string name = project.readString("Target Data", "FileList", "noname.c");
    // The first entry is the main file: "main.c;util.c" gives "main.c". Without a semicolon, find
    // returns npos and the whole text is kept.
    name = name.substr(0, name.find(';'));
    // A bare name belongs to the project's own folder: "main.c" in "/p/x.pjt" becomes "/p/main.c".
    if (name.find_first_of("/\\") == std::string::npos) return projectFile.substr(0, fileNameStart(projectFile)) + name;
    return slashes(name);
}

// An empty result means that the project can be opened. The checks run from the file itself to its
// contents, so the message names the first obstacle.
std::string ProjectOpenProblem(const std::string& projectFile) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(projectFile, error))
        return "Cannot open the project " + projectFile + ": the file does not exist";
    IniFile project(projectFile);
    if (!project.load()) return "Cannot open the project " + projectFile + ": the file cannot be read";
    // Any one of the three sections is enough to accept the file.
    if (!project.sectionExists("PROJECT") && !project.sectionExists("Target Data") &&
        !project.sectionExists("Directories"))
        return projectFile + " is not a project file: it has none of the sections [PROJECT], [Target Data] and "
                             "[Directories]";
    const std::string main = ProjectMainFile(projectFile);
    if (!std::filesystem::is_regular_file(main, error))
        return "Cannot open the project " + projectFile + ": its main file " + main + " does not exist";
    return {};
}

std::string CompilerForOptionString(const std::string& options) {
    const size_t at = options.find("+F");
    // Guards the letter read below: a "+F" at the very end has none. Only the first "+F" is looked
    // at, and "+FH" gives "QOI".
    if (at == std::string::npos || at + 2 >= options.size()) return {};
    switch (options[at + 2]) {
    case 'A':
        return "QOV";
    case 'B':
        return "QOA";
    case 'C':
    case 'S':
        return "QOW";
    case 'G':
        return "QOY";
    case 'H':
        return "QOI";
    case 'M':
        return "QOE";
    default:
        return {};
    }
}

char CompilerLetterForFamily(int family) {
    static const char kLetters[] = "BMUHSA";
    // The upper bound must follow the length of kLetters. Other numbers give 0, which
    // ExpandProjectTemplate turns into an empty option.
    return family >= 0 && family <= 5 ? kLetters[family] : 0;
}

// An empty entry between semicolons is kept, but a closing semicolon adds none: "a;;b;" gives "a",
// "" and "b".
std::vector<std::string> SplitIncludeEntries(const std::string& list) {
    std::vector<std::string> entries;
    size_t from = 0;
    while (from < list.size()) {
        const size_t end = list.find(';', from);
        if (end == std::string::npos) {
            entries.push_back(list.substr(from));
            break;
        }
        entries.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return entries;
}

// The last entry gets its semicolon too, so SplitIncludeEntries restores the same entries, empty
// ones included, as long as none contains a semicolon.
std::string JoinIncludeEntries(const std::vector<std::string>& entries) {
    std::string list;
    for (const std::string& entry : entries) list += entry + ";";
    return list;
}

std::string ReadProjectIncludeList(const std::string& projectFile) {
    IniFile project(projectFile);
    project.load();
    return project.readString("Directories", "Include");
}

bool WriteProjectIncludeList(const std::string& projectFile, const std::string& list, std::string* errorText) {
    IniFile project(projectFile);
    // Stops before anything is written, so a project that cannot be read is not replaced by one
    // holding just this key.
    if (!project.load()) {
        if (errorText) *errorText = "Cannot read " + projectFile;
        return false;
    }
    project.writeString("Directories", "Include", list);
    // Without a modification the disk is left alone and the call still succeeds.
    return !project.modified() || project.save(errorText);
}

// An existing project file, with its extension in lower or upper case, is kept unchanged and
// counts as success.
bool ExpandProjectTemplate(const std::string& compilerFolder, ProjectTemplate kind, const ProjectTemplateValues& values,
                           std::string* errorText, std::string* target) {
    const bool mplab = kind == ProjectTemplate::Mplab;
    std::string base = values.base;
    const size_t name = fileNameStart(base);
    const size_t dot = base.rfind('.');
    // The dot must lie in the file name, not in a folder such as "/a.b/main". For .mcp any
    // extension is cut; for .pjt the name must contain an upper-case ".C", so "MAIN.C" gives
    // "MAIN.pjt" while "main.v2" gives "main.v2.pjt".
    const bool cut = dot != std::string::npos && dot >= name && (mplab || base.find(".C", name) != std::string::npos);
    if (cut) base.erase(dot);
    const std::string path = base + (mplab ? ".mcp" : ".pjt");
    // Set before the early return, so the caller learns the path of an existing project as well.
    if (target) *target = path;
    if (exists(path) || exists(base + (mplab ? ".MCP" : ".PJT"))) return true;

    const std::string fileName = base.substr(fileNameStart(base));
    const char letter = CompilerLetterForFamily(values.family);
    const auto macros = [&](char macro) -> std::optional<std::string> {
        switch (macro) {
        case 'E':
            return values.extension;
        case 'F':
            return fileName;
        case 'I':
            return values.includeList;
        case 'O':
            // The std::string is needed: adding a char to the bare literal would move a pointer
            // instead of appending.
            return letter ? std::string("+F") + letter : std::string();
        case 'P':
            return WordToHex(values.processor);
        case 'S':
            return fileName + "." + values.extension;
        default:
            return std::nullopt;
        }
    };
    std::string text;
    if (const auto lines = ReadTextFileLines(templatePath(compilerFolder, mplab ? "DEFAULT.MCP" : "DEFAULT.PJT")))
        for (const std::string& line : *lines) text += ExpandTemplateLine(line, macros) + "\n";
    return writeFileAtomically(path, text, errorText);
}

std::string ManualProjectStub(const std::string& partName) {
    // Drops the first three characters and keeps at most ten more, so "ABC1234" gives "1234". The
    // size test matters because substr throws when its start lies past the end.
    const std::string header = partName.size() > 3 ? partName.substr(3, 10) : std::string();
    return "#include <" + header + ".h>\n\nvoid main() {\n\n}\n";
}

MainFileName SplitMainFileName(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A dot before the file name belongs to a folder, so the name stays whole and the extension is
    // empty.
    if (dot == std::string::npos || dot < fileNameStart(name)) return {name, {}};
    // The extension loses its dot and is cut to three characters: "main.html" gives "main" and
    // "htm".
    return {name.substr(0, dot), name.substr(dot + 1, 3)};
}

}  // namespace zul
