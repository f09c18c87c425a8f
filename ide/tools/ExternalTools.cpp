/*
 * Turns five numbered tool entries into window actions and a typed command line into a running
 * program. Stored commands are decoded on reading and encoded on writing, so the rest of the code
 * sees them as the user typed them. A run splits the command, prepares MPLAB or ICEPIC32 settings
 * when there is a project base, looks the program up, expands the macros in the argument words and
 * hands both to the launcher. Preparation has to come before the expansion, because it may create
 * the project file whose existence decides the value of %P.
 */
#include "ExternalTools.h"

#include "AsciiCase.h"
#include "HexText.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Messages.h"
#include "ProjectProcessor.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "ToolFiles.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace zul {

namespace {

struct ToolEntry {
    const char* section;
    const char* actionName;
    const char* defaultName;
    const char* defaultCommand;  // tool 4's default is made from the icd folder
};

// The row index is the tool number, so rows cannot be reordered on their own: RefreshToolActions
// treats 0 and 4 as the programmers. The empty default names keep tools 2 and 3 hidden until they
// are given a name.
constexpr std::array<ToolEntry, kExternalToolCount> kEntries = {{
    {"prgmer", "ActionToolsProgramChip2", "WARP-13", "C:\\PROGRA~1\\WARP13\\WARP13.EXE  %H /%D"},
    {"debugger1", "tool1action", "MPLAB", "c:\\program files\\mplab ide\\dlls\\mplab.exe %P"},
    {"debugger2", "tool2action", "", ""},
    {"debugger3", "tool3action", "", ""},
    {"prgmer2", "ActionToolsProgramChip", "ICD", nullptr},
}};

// Only the text is raised to upper case, so the word must be passed in capitals; one with small
// letters is never found.
bool contains(const std::string& text, const char* word) {
    return UpperCaseAscii(text).find(word) != std::string::npos;
}

// The error_code overload makes an inaccessible path count as false instead of throwing; a folder
// is not a regular file and gives false too.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::vector<std::string> splitPathList(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    for (size_t end; (end = list.find(':', start)) != std::string::npos; start = end + 1)
        folders.push_back(list.substr(start, end - start));
    folders.push_back(list.substr(start));
    return folders;
}

// The program's file: the path as given, or for a bare name the first match on PATH; empty when none.
std::string programFile(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) return fileExists(program) ? program : "";
    const char* path = std::getenv("PATH");
    for (const std::string& folder : splitPathList(path ? path : ""))
        if (fileExists(folder + "/" + program)) return folder + "/" + program;
    return "";
}

// The first `extension` (any case) that ends a word of the command; npos when none does.
size_t extensionEnd(const std::string& command, const char* extension) {
    const std::string upper = UpperCaseAscii(command);
    for (size_t at = upper.find(extension); at != std::string::npos; at = upper.find(extension, at + 1)) {
        // The extensions passed in have four characters, dot included. A hit inside a word is
        // passed over: in "C:\A.EXE.OLD\B.EXE %H" a dot follows the first one, so the end after
        // B.EXE is returned.
        const size_t end = at + 4;
        if (end == upper.size() || upper[end] == ' ') return end;
    }
    return std::string::npos;
}

// A quote switches the splitting at blanks off or on and may stand inside a word: -T"a b" gives
// the single word -Ta b. It also counts as the start of a word, so "" yields an empty argument. An
// unclosed quote runs to the end of the text.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Replaces %P, %C, %H and %D (any case) in one pass: a replacement is never read again.
std::string expandMacros(const std::string& word, const std::array<std::string, 4>& values) {
    // A letter's position here is its index into the values, so both must keep the same order.
    // With "a.hex" as values[2], -T%h becomes -Ta.hex; a % at the end or before another letter is
    // copied unchanged.
    static const char kLetters[] = "PCHD";
    std::string text;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size()) {
            const size_t macro = std::string(kLetters).find(UpperCaseAscii(word.substr(i + 1, 1)));
            if (macro != std::string::npos) {
                text += values[macro];
                ++i;
                continue;
            }
        }
        text += word[i];
    }
    return text;
}

// The part the HEX file names in its last line (";PIC16F877" gives "PIC16F877"); empty when unreadable.
std::string partOfHexFile(const std::string& hexFile, const std::string& program) {
    const auto text = ReadToolInput(hexFile, nullptr);
    if (!text) return "";
    std::vector<std::string> lines = SplitTextLines(*text);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return "";
    // The first character is dropped whatever it is. The last line is known to be non-empty here,
    // so substr(1) cannot throw.
    std::string part = lines.back().substr(1);
    // WARP programs get the part without its prefix: ";PIC16F877" ends up as "16F877".
    if (contains(program, "WARP") && UpperCaseAscii(part).rfind("PIC", 0) == 0) part.erase(0, 3);
    return part;
}

// The file is loaded first so that its other entries can be kept; when loading fails, nothing is
// changed or saved.
void writeIniValues(const std::string& path, const std::vector<std::array<std::string, 3>>& values) {
    IniFile ini(path);
    if (!ini.load()) return;
    for (const auto& [section, key, value] : values) ini.writeString(section, key, value);
    ini.save();
}

// MPLAB without "dlls" in its command: the part goes into MPLAB's settings file, which lies beside
// the program the set-up found. Before any set-up, zulc runs it. False when the project's part is
// not a number: the tool does not start then.
bool prepareOlderMplab(const std::string& projectBase, ExternalToolContext& context) {
    const std::string mplab = ReadMplabProgram(context.settings->read());
    if (mplab.empty()) {
        // The set-up is waited for, but its result is not read again in this call: the tool goes
        // on to start without the processor entry being written.
        context.launcher->runAndWait(context.cmdCompilerDir + "zulc", {"+SETUP"});
        return true;
    }
    const std::string value = ReadProjectProcessorText(projectBase + ".pjt");
    const auto processor = ParseProcessorNumber(value);
    if (!processor) {
        ShowErrorMessage(*context.presenter, "'" + value + "' is not a valid integer value");
        return false;
    }
    // The last three characters are taken for the extension, so ".../mplab.exe" becomes
    // ".../mplab.ini".
    std::string path = mplab.size() >= 3 ? mplab.substr(0, mplab.size() - 3) + "ini" : mplab + "ini";
    const std::string folder = cutToFolder(path);
    // An entry that differs only in case, such as MPLAB.INI, is used under its own spelling, which
    // avoids a second file beside it.
    if (const auto entry = findEntryNoCase(folder, path.substr(folder.size()))) path = folder + *entry;
    writeIniValues(path, {{"configuration", "Processor", "0x" + WordToHex(static_cast<uint16_t>(*processor))}});
    return true;
}

}  // namespace

// The number must be 0 to 4, as it indexes the table without a range check.
const char* ExternalToolSection(int tool) { return kEntries[size_t(tool)].section; }
const char* ExternalToolActionName(int tool) { return kEntries[size_t(tool)].actionName; }

// The inner quotes are replaced before the outer pair is added, which leaves that pair as the only
// real quotes: "c:\program files\x.exe" %H is stored as "{c:\program files\x.exe{ %H".
std::string EncodeToolCommand(const std::string& command) {
    std::string stored = command;
    for (char& c : stored)
        if (c == '"') c = '{';
    if (stored.find("am files") != std::string::npos) stored = "\"" + stored + "\"";
    return stored;
}

std::string DecodeToolCommand(std::string stored) {
    // The settings reader removes a pair of enclosing quotes, as the file's writer added them.
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        stored = stored.substr(1, stored.size() - 2);
    // This must follow the removal of the outer pair. Stored as {a b{, a command has to come back
    // as "a b" with its quotes; in the opposite order they would be stripped.
    for (char& c : stored)
        if (c == '{') c = '"';
    return stored;
}

ExternalTools ReadExternalTools(const IniFile& settings, const std::string& icdDir) {
    ExternalTools tools;
    for (int i = 0; i < kExternalToolCount; ++i) {
        const ToolEntry& entry = kEntries[size_t(i)];
        const std::string defaultCommand =
            entry.defaultCommand ? entry.defaultCommand : "\"" + icdDir + "icd\" \"-T%H\"";
        tools[size_t(i)].name = settings.readString(entry.section, "name", entry.defaultName);
        const auto stored = settings.find(entry.section, "command");
        // The default is already in the typed form, so it is used as it stands; only a stored
        // command is decoded.
        tools[size_t(i)].command = stored ? DecodeToolCommand(*stored) : defaultCommand;
    }
    return tools;
}

void WriteExternalTools(IniFile& settings, const ExternalTools& tools) {
    for (int i = 0; i < kExternalToolCount; ++i) {
        settings.writeString(kEntries[size_t(i)].section, "name", tools[size_t(i)].name);
        settings.writeString(kEntries[size_t(i)].section, "command", EncodeToolCommand(tools[size_t(i)].command));
    }
}

std::array<ToolActionState, kExternalToolCount> RefreshToolActions(const ExternalTools& tools) {
    std::array<ToolActionState, kExternalToolCount> states;
    for (int i = 0; i < kExternalToolCount; ++i) {
        const ExternalTool& tool = tools[size_t(i)];
        ToolActionState& state = states[size_t(i)];
        state.visible = !tool.name.empty();
        // A hidden tool keeps the default empty caption and hint and the image index -1.
        if (!state.visible) continue;
        state.caption = tool.name;
        if (i == 0 || i == 4) {
            state.hint = tool.name;
        } else {
            // Both tests run, so the ICEPIC image wins when a command names both.
            if (contains(tool.command, "MPLAB")) state.imageIndex = 53;
            if (contains(tool.command, "ICEPIC")) state.imageIndex = 54;
        }
    }
    return states;
}

ToolCommand SplitToolCommand(const std::string& given) {
    const size_t first = given.find_first_not_of(' ');
    const std::string command =
        first == std::string::npos ? "" : given.substr(first, given.find_last_not_of(' ') - first + 1);
    ToolCommand split;
    size_t rest;
    if (!command.empty() && command[0] == '"') {
        const size_t close = command.find('"', 1);
        // For "a b" %H the closing quote is at index 4, so three characters from index 1 give the
        // program a b, and the arguments start at index 5.
        split.program = command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? command.size() : close + 1;
    } else {
        // Looking for an extension before a blank keeps unquoted paths whole: c:\program
        // files\mplab ide\dlls\mplab.exe %P is cut after mplab.exe, not after c:\program. The
        // extensions are tried in turn, the next one only when the previous ended no word.
        rest = extensionEnd(command, ".EXE");
        if (rest == std::string::npos) rest = extensionEnd(command, ".COM");
        if (rest == std::string::npos) rest = extensionEnd(command, ".BAT");
        if (rest == std::string::npos) rest = std::min(command.find(' '), command.size());
        split.program = command.substr(0, rest);
    }
    split.arguments = splitWords(command.substr(rest));
    return split;
}

void RunExternalTool(const ExternalTool& tool, const std::string& hexFile, const std::string& projectBase,
                     ExternalToolContext& context) {
    const ToolCommand command = SplitToolCommand(tool.command);
    const bool mplab = contains(tool.name, "MPLAB");
    // The name decides whether the tool is MPLAB at all; DLLS in its command then selects the .mcp
    // project over the ini file entry.
    const bool mplabProject = mplab && contains(tool.command, "DLLS");
    if (!projectBase.empty()) {
        if (mplabProject) {
            if (context.expandMcpTemplate) context.expandMcpTemplate(projectBase);
        } else if (mplab && !prepareOlderMplab(projectBase, context)) {
            return;
        }
        if (contains(tool.command, "ICEPIC32") && !context.settingsDir.empty())
            writeIniValues(context.settingsDir + "icepic32.ini", {{"Main Window", "File", projectBase + ".cod"},
                                                                  {"Editor", "Load", "2"},
                                                                  {"Emul", "CodeMem", "56"},
                                                                  {"Recent File List", "File1", projectBase + ".c"}});
    }
    const std::string program = programFile(command.program);
    if (program.empty()) {
        ShowErrorMessage(*context.presenter, "Cannot find program: " + command.program);
        return;
    }
    std::vector<std::string> arguments;
    if (!projectBase.empty()) {
        const std::string projectFile = projectBase + (mplabProject ? ".mcp" : ".pjt");
        const std::array<std::string, 4> values = {fileExists(projectFile) ? projectFile : "", projectBase + ".cod",
                                                   hexFile, partOfHexFile(hexFile, command.program)};
        // Expansion follows the split, so a path with blanks stays one argument. A word made only
        // of a macro without a value is still passed, as an empty argument.
        for (const std::string& word : command.arguments) arguments.push_back(expandMacros(word, values));
    }
    if (!context.launcher->startDetached(program, arguments))
        ShowErrorMessage(*context.presenter, "Cannot start program: " + command.program);
}

}  // namespace zul
