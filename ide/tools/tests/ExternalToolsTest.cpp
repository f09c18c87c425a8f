// The external programmer and debugger tools: their settings, the tool actions, and the start of
// a tool (program, arguments, macros, the MPLAB and ICEPIC files) through a recording launcher.
#include "ExternalTools.h"

#include "IniFile.h"
#include "Messages.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace zul {
namespace {

using testing::readFile;
using testing::TempFolder;

// Follows an external tool from its command text and stored settings to the program and arguments
// handed to the launcher. The first tests call the splitting, settings and action functions
// directly. The later ones call RunExternalTool on real files in a temporary folder, with a
// launcher that only records and a presenter that writes messages into string streams. Each of
// those tests gets a new fixture, and the launcher's lists grow with every successful run, so the
// indexes in the checks follow the order of the run calls.
TEST(ExternalTools, SplitsTheProgramFromItsArguments) {
    // A quoted program ends at its closing quote, or at the end of the text if there is none. An
    // unquoted one may contain blanks if it ends in an extension such as .exe, as in c:\program
    // files\mplab ide\dlls\mplab.exe; otherwise the first blank ends it. In arguments, quotes
    // group and are removed, even in mid-word: x"y z" becomes xy z.
    struct Case {
        const char* command;
        const char* program;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"/opt/zul/icd/icd\" \"-T%H\"", "/opt/zul/icd/icd", {"-T%H"}},
        {"C:\\PROGRA~1\\WARP13\\WARP13.EXE  %H /%D", "C:\\PROGRA~1\\WARP13\\WARP13.EXE", {"%H", "/%D"}},
        {"c:\\program files\\mplab ide\\dlls\\mplab.exe %P", "c:\\program files\\mplab ide\\dlls\\mplab.exe", {"%P"}},
        {"/usr/bin/Tool -p \"a b\" x\"y z\"", "/usr/bin/Tool", {"-p", "a b", "xy z"}},
        {"/opt/my.company/prog -x", "/opt/my.company/prog", {"-x"}},  // ".com" inside a word ends nothing
        {"  /bin/prog  ", "/bin/prog", {}},
        {"\"/no/closing quote", "/no/closing quote", {}},
        {"noextension", "noextension", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const ToolCommand split = SplitToolCommand(c.command);
        EXPECT_EQ(split.program, c.program) << c.command;
        EXPECT_EQ(split.arguments, c.arguments) << c.command;
    }
}

TEST(ExternalTools, SettingsKeepQuotesAsBraces) {
    // Opening and closing quotes both become the same brace. This command and the next each
    // contain a blank, yet only the next gets outer quotes, so a blank alone does not cause them.
    EXPECT_EQ(EncodeToolCommand("\"/opt/icd\" \"-T%H\""), "{/opt/icd{ {-T%H{");
    EXPECT_EQ(EncodeToolCommand("c:\\program files\\x.exe"), "\"c:\\program files\\x.exe\"");
    EXPECT_EQ(DecodeToolCommand("\"c:\\program files\\x.exe\""), "c:\\program files\\x.exe");
    EXPECT_EQ(DecodeToolCommand("{/opt/icd{ {-T%H{"), "\"/opt/icd\" \"-T%H\"");

    IniFile settings;
    // Empty settings give the default tools; the folder passed in becomes part of the ICD command
    // in slot 4.
    ExternalTools tools = ReadExternalTools(settings, "/opt/zul/icd/");
    EXPECT_EQ(tools[0].name, "WARP-13");
    EXPECT_EQ(tools[0].command, "C:\\PROGRA~1\\WARP13\\WARP13.EXE  %H /%D");
    EXPECT_EQ(tools[1].name, "MPLAB");
    EXPECT_EQ(tools[2].name, "");
    EXPECT_EQ(tools[4].name, "ICD");
    EXPECT_EQ(tools[4].command, "\"/opt/zul/icd/icd\" \"-T%H\"");

    tools[2] = {"Mine", "\"/home/me/program files/run\" \"%H\""};
    WriteExternalTools(settings, tools);
    const std::string text = settings.text();
    EXPECT_NE(text.find("[debugger2]\nname=Mine\ncommand=\"{/home/me/program files/run{ {%H{\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[prgmer2]\nname=ICD\ncommand={/opt/zul/icd/icd{ {-T%H{\n"), std::string::npos) << text;
    IniFile again;
    again.parse(text);
    // A different default folder is passed on purpose: slot 4 must come back with the stored
    // /opt/zul/icd/ path and not a new default.
    const ExternalTools read = ReadExternalTools(again, "/elsewhere/");
    for (int i = 0; i < kExternalToolCount; ++i) {
        EXPECT_EQ(read[size_t(i)].name, tools[size_t(i)].name);
        EXPECT_EQ(read[size_t(i)].command, tools[size_t(i)].command);
    }
}

TEST(ExternalTools, ActionStatesFollowTheNames) {
    ExternalTools tools = {{{"WARP-13", "w"},
                            {"MPLAB 6", "/x/mplab/mplab.exe"},
                            {"", "icepic"},
                            {"Emu", "/x/ICEPIC32 mplab"},
                            {"ICD", "icd"}}};
    const auto states = RefreshToolActions(tools);
    EXPECT_TRUE(states[0].visible);
    EXPECT_EQ(states[0].caption, "WARP-13");
    EXPECT_EQ(states[0].hint, "WARP-13");
    EXPECT_EQ(states[1].imageIndex, 53);
    // The name alone decides: this slot has a command but no name, and stays hidden.
    EXPECT_FALSE(states[2].visible);
    EXPECT_EQ(states[3].imageIndex, 54);  // ICEPIC wins over MPLAB
    EXPECT_EQ(states[3].hint, "");
    EXPECT_EQ(states[4].caption, "ICD");
    // The action names do not follow the slot numbers: slot 4 has the plain name and slot 0 the
    // one ending in 2.
    EXPECT_STREQ(ExternalToolActionName(4), "ActionToolsProgramChip");
    EXPECT_STREQ(ExternalToolActionName(0), "ActionToolsProgramChip2");
    EXPECT_STREQ(ExternalToolActionName(2), "tool2action");
}

// Records calls and starts nothing. Two lists keep a detached tool apart from a program that is
// waited for.
class RecordingLauncher : public ProgramLauncher {
public:
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        // Reports success, so the code under test goes on as after a real start.
        return true;
    }
    // Returns at once without any effect, so a set-up program recorded here leaves the settings as
    // they were.
    void runAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
        waited.push_back({program, arguments});
    }
    std::vector<ToolCommand> started, waited;
};

class RunExternalToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The blank in the name forces the tests to quote the program. The file must exist, or the
        // run ends with "Cannot find program".
        program = folder.writeFile("bin/Tool Program", "");
        settings = std::make_unique<SettingsFile>(folder / "config/qev.ini", folder / "config/qev.ini");
        context.presenter = &presenter;
        context.launcher = &launcher;
        context.settings = settings.get();
        context.cmdCompilerDir = folder / "zulc/";
        context.settingsDir = folder.makeFolder("config");
        // A path without extension, to which .pjt, .cod, .mcp or .c is added. The blank in its
        // folder shows whether an expanded macro stays one argument.
        base = folder / "project dir/prog";
        hex = folder.writeFile("project dir/prog.hex", ":00000001FF\n;PIC16F877\n");
    }
    void run(const ExternalTool& tool, const std::string& hexFile, const std::string& projectBase) {
        RunExternalTool(tool, hexFile, projectBase, context);
    }

    TempFolder folder;
    // Both streams must be declared before the presenter, which is initialised from them.
    std::ostringstream output, errors;
    ConsolePresenter presenter{output, errors};
    RecordingLauncher launcher;
    std::unique_ptr<SettingsFile> settings;
    ExternalToolContext context;
    std::string program, base, hex;
};

TEST_F(RunExternalToolTest, MacrosStayInsideTheirWords) {
    run({"ICD", "\"" + program + "\" \"-T%H\""}, hex, base);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_EQ(launcher.started[0].arguments, std::vector<std::string>{"-T" + hex});

    // any case, every occurrence; %P only for an existing project file; %C the debug file
    folder.writeFile("project dir/prog.pjt", "[PROJECT]\nProcessor=0x7F70\n");
    run({"Tool", "\"" + program + "\" %h,%H %p %c %Q"}, hex, base);
    EXPECT_EQ(launcher.started[1].arguments,
              (std::vector<std::string>{hex + "," + hex, base + ".pjt", base + ".cod", "%Q"}));
    std::filesystem::remove(base + ".pjt");
    // The brackets keep the word from being empty, so the check sees %P replaced by nothing while
    // the argument itself remains.
    run({"Tool", "\"" + program + "\" [%P]"}, hex, base);
    EXPECT_EQ(launcher.started[2].arguments, std::vector<std::string>{"[]"});
}

TEST_F(RunExternalToolTest, ThePartComesFromTheHexFilesLastLine) {
    const std::string warp = folder.writeFile("bin/WARP13.EXE", "");
    // WARP-13 gets the part without its PIC prefix, 16F877; the other tool below gets PIC16F877
    // from the same HEX file.
    run({"WARP-13", warp + "  %H /%D"}, hex, base);
    EXPECT_EQ(launcher.started.at(0).arguments, (std::vector<std::string>{hex, "/16F877"}));
    run({"Other", "\"" + program + "\" %D"}, hex, base);
    EXPECT_EQ(launcher.started.at(1).arguments, std::vector<std::string>{"PIC16F877"});
    run({"Other", "\"" + program + "\" x%Dy"}, folder / "none.hex", base);  // no HEX file: an empty part
    EXPECT_EQ(launcher.started.at(2).arguments, std::vector<std::string>{"xy"});
}

TEST_F(RunExternalToolTest, MissingProgramsAndNoOpenFile) {
    run({"Tool", "noextension"}, hex, base);
    run({"Tool", folder / "bin/none -x"}, hex, base);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_NE(errors.str().find("Cannot find program: noextension"), std::string::npos);
    EXPECT_NE(errors.str().find("Cannot find program: " + folder / "bin/none"), std::string::npos);
    // with no file open the program starts without arguments
    run({"Tool", "\"" + program + "\" %H -x"}, "", "");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_TRUE(launcher.started[0].arguments.empty());
    // a bare name is looked for on PATH
    run({"Shell", "sh -c true"}, "", base);
    ASSERT_EQ(launcher.started.size(), 2u);
    // Only the file name is compared, because the folder of sh differs between machines.
    EXPECT_EQ(std::filesystem::path(launcher.started[1].program).filename(), "sh");
}

TEST_F(RunExternalToolTest, IcepicGetsItsSettingsFile) {
    // The word ICEPIC32 in the command is enough; the tool's name does not mention it.
    run({"Emulator", "\"" + program + "\" ICEPIC32 %C"}, hex, base);
    EXPECT_EQ(launcher.started.at(0).arguments, (std::vector<std::string>{"ICEPIC32", base + ".cod"}));
    IniFile icepic(folder / "config/icepic32.ini");
    // The folder is new for this test, so a successful load proves that the run wrote the file.
    ASSERT_TRUE(icepic.load());
    EXPECT_EQ(icepic.readString("Main Window", "File"), base + ".cod");
    EXPECT_EQ(icepic.readString("Editor", "Load"), "2");
    EXPECT_EQ(icepic.readString("Emul", "CodeMem"), "56");
    EXPECT_EQ(icepic.readString("Recent File List", "File1"), base + ".c");
}

TEST_F(RunExternalToolTest, OlderMplabGetsThePartOrTheSetUpRuns) {
    // no MPLAB recorded: zulc's set-up runs first and is waited for; the tool still starts
    run({"MPLAB", "\"" + program + "\" %P"}, hex, base);
    ASSERT_EQ(launcher.waited.size(), 1u);
    EXPECT_EQ(launcher.waited[0].program, folder / "zulc/zulc");
    EXPECT_EQ(launcher.waited[0].arguments, std::vector<std::string>{"+SETUP"});
    EXPECT_EQ(launcher.started.size(), 1u);

    // recorded: the project's part goes into MPLAB's settings file, found in any case
    const std::string mplabFolder = folder.makeFolder("mplab");
    folder.writeFile("mplab/MPLAB.INI", "[configuration]\nProcessor=0x0000\n");
    settings->update([&](IniFile& ini) {
        // The recorded value is the path of the program, while the settings file is looked for in
        // that program's folder. The program itself is never created here.
        WriteRegistryString(ini, "HKEY_LOCAL_MACHINE", "Software\\ZUL, Inc\\QEV", "MPLAB", mplabFolder + "mplab.exe");
    });
    folder.writeFile("project dir/prog.pjt", "[PROJECT]\nProcessor=0x7f70\n");
    run({"MPLAB", "\"" + program + "\" %P"}, hex, base);
    IniFile mplab(mplabFolder + "MPLAB.INI");
    ASSERT_TRUE(mplab.load());
    // The part is read as a number and written as upper-case hexadecimal, so 0x7f70 becomes
    // 0x7F70. The decimal 30320 below becomes 0x7670 in the same way.
    EXPECT_EQ(mplab.readString("configuration", "Processor"), "0x7F70");
    folder.writeFile("project dir/prog.pjt", "[PROJECT]\nProcessor=30320\n");
    run({"MPLAB", "\"" + program + "\" %P"}, hex, base);
    // The same object has to load again, since it still holds the values from before the second
    // run.
    ASSERT_TRUE(mplab.load());
    EXPECT_EQ(mplab.readString("configuration", "Processor"), "0x7670");
    EXPECT_EQ(launcher.started.size(), 3u);

    // a part that is no number stops the tool
    folder.writeFile("project dir/prog.pjt", "[PROJECT]\nProcessor=PIC16F877\n");
    run({"MPLAB", "\"" + program + "\" %P"}, hex, base);
    // Still three: the fourth run ended before the launcher was called.
    EXPECT_EQ(launcher.started.size(), 3u);
    EXPECT_NE(errors.str().find("'PIC16F877' is not a valid integer value"), std::string::npos);
}

TEST_F(RunExternalToolTest, MplabProjectsComeFromTheTemplate) {
    std::vector<std::string> expanded;
    // Takes the place of the template expansion and creates the .mcp file, which does not exist
    // before. It receives the project path without extension, and %P then gives the new file.
    context.expandMcpTemplate = [&](const std::string& projectBase) {
        expanded.push_back(projectBase);
        folder.writeFile("project dir/prog.mcp", "");
    };
    run({"MPLAB 6", "\"" + program + "\" /dlls/ %P"}, hex, base);
    EXPECT_EQ(expanded, std::vector<std::string>{base});
    EXPECT_EQ(launcher.started.at(0).arguments, (std::vector<std::string>{"/dlls/", base + ".mcp"}));
    // No MPLAB is recorded in this test either, but here the set-up does not run.
    EXPECT_TRUE(launcher.waited.empty());
}

}  // namespace
}  // namespace zul
