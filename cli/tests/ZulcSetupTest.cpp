/*
 * Runs the zulc setup on temporary folders and checks the progress lines it reports, the text it
 * prints and the files it leaves behind. One helper feeds scripted answers to the setup and
 * gathers its output; another reads the settings file back from disk. Each test makes its own
 * folders, so tests do not affect each other, but repeated runs inside one test share an install
 * folder and see what the earlier run wrote.
 */
#include "IniFile.h"
#include "Registry.h"
#include "TempFolder.h"
#include "ZulcSetup.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zul;
using zul::testing::fileExists;
using zul::testing::readFile;
using zul::testing::TempFolder;

namespace {

struct SetupRun {
    std::vector<std::string> lines;
    std::string printed;
    bool ok = false;
};

// The typed text stands in for the keyboard, one answer per line; with the default the input is at
// its end from the first read. The callback writes into the local result, which outlives the call
// to RunSetup.
SetupRun runSetup(const TempFolder& install, const std::string& settingsFile, const std::string& typed = "") {
    SetupRun run;
    std::ostringstream out, err;
    std::istringstream input(typed);
    ConsolePresenter presenter(out, err, &input);
    SetupContext context{install.path(), settingsFile, install / "zulc/zulc", presenter,
                         [&](const std::string& line) { run.lines.push_back(line); }};
    run.ok = RunSetup(context);
    // Error text is appended after normal output, so this string does not show the order in which
    // the two were printed.
    run.printed = out.str() + err.str();
    return run;
}

// Loads the file afresh, so the checks see what the setup saved and not a copy in memory.
std::string registryValue(const std::string& settingsFile, const std::string& key, const std::string& name) {
    IniFile settings(settingsFile);
    settings.load();
    return ReadRegistryString(settings, "HKEY_LOCAL_MACHINE", key, name);
}

}  // namespace

TEST(ZulcSetup, WritesTheDefaultOptionFileOnce) {
    TempFolder install, config;
    const std::string settings = config / "qev.ini";
    SetupRun first = runSetup(install, settings);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"Created ZULC.INI", "Looking for MPLAB", "Did not find MPLAB.INI",
                                                     "Setup utility complete"}));
    const std::string expected = "I=\"devices/;drivers/\"\n";  // folders of the install it is in
    EXPECT_EQ(readFile(install / "zulc.ini"), expected);
    EXPECT_FALSE(fileExists(settings));  // nothing to record

    // The changed content shows that a second run keeps an option file the user has edited; the
    // missing "Created" line shows the same.
    install.writeFile("zulc.ini", "+FH\n");
    SetupRun second = runSetup(install, settings);
    EXPECT_EQ(second.lines.front(), "Looking for MPLAB");
    EXPECT_EQ(readFile(install / "zulc.ini"), "+FH\n");
}

// The settings file exists beforehand and carries the InstallDir value, so the debugger entry is
// written as well as the registry value.
TEST(ZulcSetup, RecordsMplab6FromTheRegistry) {
    TempFolder install, config;
    const std::string settings = config.writeFile(
        "qev.ini", "[Registry]\nHKEY_LOCAL_MACHINE\\Software\\Microchip\\MPLAB IDE\\InstallDir=/opt/mplab/\n");
    SetupRun run = runSetup(install, settings, "yes\n");
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Created ZULC.INI", "Looking for MPLAB", "Installed into MPLAB 6",
                                                   "Setup utility complete"}));
    EXPECT_EQ(registryValue(settings, "Software\\ZUL, Inc\\QEV", "MPLAB"), "/opt/mplab/dlls/mplab.exe");
    IniFile file(settings);
    file.load();
    EXPECT_EQ(file.readString("debugger1", "name"), "MPLAB");
    EXPECT_EQ(file.readString("debugger1", "command"), "/opt/mplab/dlls/mplab.exe %p");
    EXPECT_NE(run.printed.find("you must download and install the MPLAB 6 plug-in"), std::string::npos);
    EXPECT_EQ(run.printed.find("MPLAB 5"), std::string::npos);  // not asked about MPLAB 5

    // An empty file of this name is enough to silence the plug-in message on the next run.
    install.writeFile("Suite_ZULPIC.dll", "");
    EXPECT_EQ(runSetup(install, settings).printed.find("plug-in"), std::string::npos);
}

TEST(ZulcSetup, InstallsIntoMplab5WhereTheUserPointsAtItsIniFile) {
    TempFolder install, config, mplab;
    mplab.writeFile("MPLAB.INI", "[Other]\nx=1\n");
    const std::string settings = config.writeFile("qev.ini", "[Main]\nk=v\n");
    // The slash binds tighter than the plus, so this types two answers: "y", then the full path of
    // the INI file.
    SetupRun run = runSetup(install, settings, "y\n" + mplab / "MPLAB.INI" + "\n");
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Created ZULC.INI", "Looking for MPLAB", "Installing into MPLAB 5",
                                                   "Installed in " + mplab.path(), "Setup utility complete"}));
    // The existing section must survive, with the new one appended after a blank line.
    EXPECT_EQ(readFile(mplab / "MPLAB.INI"), "[Other]\nx=1\n\n[ZUL]\nC-COMPILER=" + install / "zulc/zulc" + "\n");
    EXPECT_EQ(registryValue(settings, "Software\\ZUL, Inc\\QEV", "MPLAB"), mplab / "mplab.exe");
    IniFile file(settings);
    file.load();
    EXPECT_EQ(file.readString("debugger1", "command"), mplab / "dlls/mplab.exe %p");
    EXPECT_EQ(file.readString("Main", "k"), "v");

    const std::string tool = readFile(mplab / "ZULC.MTC");
    // A reverse search limited to position 0 can match only at the start, so this is a prefix
    // test.
    EXPECT_EQ(tool.rfind("// Microchip Language Tools Configuration File\n// ZUL PIC C\n \n[Tool]\n", 0), 0u);
    EXPECT_NE(tool.find("[0]\nDescription=Compiler\nOptionList=QOA;QOE;QOI\nDefault=QOE\nQOA=+FB\nQOE=+FM\nQOI=+FH\n"),
              std::string::npos);
    EXPECT_NE(tool.find("\n[1]\nDescription=Generate Call Tree\nSwitch=+T\nData=0\n"), std::string::npos);
    const std::string suite = readFile(mplab / "TLZUL.INI");
    EXPECT_NE(suite.find("[Language_Suite]\nLanguageSuite=ZUL\nDefaultFilename=default.ht\n"), std::string::npos);
    EXPECT_NE(suite.find("Output=LST;ERR;SYM;HEX;TRE\nDebug=COD\nMTC_Files=zulc\n"), std::string::npos);
}

// Here the settings file does not exist at first. The registry value is still recorded, but the
// debugger section is left out, unlike in the tests that start with a settings file.
TEST(ZulcSetup, DoesNotCreateTheIdeSettingsJustForTheDebuggerEntry) {
    TempFolder install, config, mplab;
    mplab.writeFile("mplab.ini", "");
    const std::string settings = config / "qev.ini";
    runSetup(install, settings, "yes\n" + mplab / "mplab.ini" + "\n");
    IniFile file(settings);
    file.load();
    EXPECT_EQ(registryValue(settings, "Software\\ZUL, Inc\\QEV", "MPLAB"), mplab / "mplab.exe");
    EXPECT_FALSE(file.sectionExists("debugger1"));
}

TEST(ZulcSetup, AnsweringNoOrPointingNowhereFindsNoMplab) {
    TempFolder install, config;
    for (const std::string typed : {"no\n", "yes\n/nonexistent/MPLAB.INI\n", "yes\n"}) {
        SetupRun run = runSetup(install, config / "qev.ini", typed);
        // Counted from the end because only the first pass reports "Created ZULC.INI": it has four
        // lines, later passes three. The last case, "yes" alone, runs out of input before a path
        // is given.
        EXPECT_EQ(run.lines.at(run.lines.size() - 2), "Did not find MPLAB.INI") << typed;
        EXPECT_TRUE(run.ok);
    }
}
