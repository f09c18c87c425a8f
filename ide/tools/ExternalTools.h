// The external programmer and debugger tools: five entries of a name and a command line kept in
// qev.ini, the state of the main window's tool actions, and the start of a tool.
//
// In: qev.ini ([prgmer], [debugger1..3], [prgmer2]: "name" and "command"), the tool to run, the HEX
// file and the project base (folder and base name without extension). Out: the entries read and
// written (every double quote of a command stored as "{"; a command holding "am files" written
// enclosed in double quotes), the caption, visibility and image of each tool action, and the
// program started with its arguments, not waited for.
//
// A command is split into the program (up to a closing double quote when it starts with one; else
// up to the first ".exe", ".com" or ".bat" that ends a word; else up to the first blank) and its
// argument words (split at blanks outside double quotes, the quotes removed). The macros %P (the
// project file), %C (the debug file), %H (the HEX file) and %D (the part named by the HEX file's
// last line) are replaced in any case and every occurrence, inside the word that holds them.
// Before the start, a tool named MPLAB gets its project prepared and one whose command names
// ICEPIC32 gets icepic32.ini. A missing program is reported as "Cannot find program: " + its path.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zul {

class IniFile;
class MessagePresenter;
class SettingsFile;

inline constexpr int kExternalToolCount = 5;

struct ExternalTool {
    std::string name;     // the action's caption; a tool without a name is not offered
    std::string command;  // as the user typed it
};

using ExternalTools = std::array<ExternalTool, kExternalToolCount>;

// The section of tool 0..4 in qev.ini.
const char* ExternalToolSection(int tool);
// The five tools of qev.ini, or their defaults; tool 4 runs `icdDir` + "icd" with "-T%H".
ExternalTools ReadExternalTools(const IniFile& settings, const std::string& icdDir);
void WriteExternalTools(IniFile& settings, const ExternalTools& tools);
std::string EncodeToolCommand(const std::string& command);
std::string DecodeToolCommand(std::string stored);

// What a main-window action of a tool shows.
struct ToolActionState {
    bool visible = false;
    std::string caption;
    std::string hint;     // the programmer actions show their name as hint too
    int imageIndex = -1;  // 53 MPLAB, 54 ICEPIC, -1 none (the debugger actions only)
};
// By tool number: 0 ActionToolsProgramChip2, 1..3 tool1action..tool3action, 4 ActionToolsProgramChip.
std::array<ToolActionState, kExternalToolCount> RefreshToolActions(const ExternalTools& tools);
// The object names of the five actions, by tool number.
const char* ExternalToolActionName(int tool);

struct ToolCommand {
    std::string program;
    std::vector<std::string> arguments;  // macros not yet replaced
};
ToolCommand SplitToolCommand(const std::string& command);

// Starts programs: detached (not waited for), or waited for.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
    virtual void runAndWait(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

struct ExternalToolContext {
    MessagePresenter* presenter = nullptr;
    ProgramLauncher* launcher = nullptr;
    SettingsFile* settings = nullptr;  // qev.ini, holding the [Registry] value "MPLAB"
    std::string cmdCompilerDir;        // the folder of zulc, ending with "/"
    std::string settingsDir;           // the folder icepic32.ini is written to, ending with "/"
    // Writes <project base>.mcp from the MPLAB project template when it does not exist; may be empty.
    std::function<void(const std::string& projectBase)> expandMcpTemplate;
};

// Starts the tool (its current name and command) for the HEX file and project base; both empty
// start the program without arguments. Problems are shown through the context's presenter.
void RunExternalTool(const ExternalTool& tool, const std::string& hexFile, const std::string& projectBase,
                     ExternalToolContext& context);

}  // namespace zul
