#include "ZulcSetup.h"

#include "IniFile.h"
#include "InstallDirs.h"
#include "Registry.h"

#include <filesystem>

namespace zul {

namespace {

namespace fs = std::filesystem;

const char kMachine[] = "HKEY_LOCAL_MACHINE";
const char kMplabKey[] = "Software\\Microchip\\MPLAB IDE";

// clang-format off
const char* const kToolFileLines[] = {
    "// Microchip Language Tools Configuration File", "// ZUL PIC C", " ", "[Tool]", "Tool=C-COMPILER",
    "SourceExtension=c", "HeaderExtension=h", "MultipleNodes=0", " ", "[0]", "Description=Compiler",
    "OptionList=QOA;QOE;QOI", "Default=QOE", "QOA=+FB", "QOE=+FM", "QOI=+FH", "Data=0", "MultipleOptions=0", " ",
    "[1]", "Description=Generate Call Tree", "Switch=+T", "Data=0",
};
// clang-format on

// clang-format off
const char* const kSuiteFileLines[] = {
    "// Microchip Language Tools Configuration File", "// ZUL Language Suite", " ", "[Language_Suite]",
    "LanguageSuite=ZUL", "DefaultFilename=default.ht", "Object=OBJ", "Target=HEX", "Library=LIB", "Source=C",
    "Header=H", "LkrScripts=", "Output=LST;ERR;SYM;HEX;TRE", "Debug=COD", "MTC_Files=zulc",
};
// clang-format on

template <size_t N>
std::string joinLines(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

class Setup {
public:
    explicit Setup(SetupContext& context) : c_(context), settings_(context.settingsFile) {}

    bool run() {
        writeDefaultOptionFile();
        c_.addLine("Looking for MPLAB");
        settingsExisted_ = fileExists(c_.settingsFile);
        if (!settings_.load()) return failed("Can not read " + c_.settingsFile);
        std::string mplab6 = ReadRegistryString(settings_, kMachine, kMplabKey, "InstallDir");
        if (!mplab6.empty())
            registerWithMplab6(mplab6);
        else
            registerWithMplab5();
        if (settings_.modified()) save(settings_);
        c_.addLine("Setup utility complete");
        return ok_;
    }

private:
    bool failed(const std::string& message) {
        ShowErrorMessage(c_.presenter, message);
        ok_ = false;
        return false;
    }

    void writeFile(const std::string& path, const std::string& text) {
        std::string error;
        if (!writeFileAtomically(path, text, &error)) failed(error);
    }

    void save(IniFile& file) {
        std::string error;
        if (!file.save(&error)) failed(error);
    }

    void writeDefaultOptionFile() {
        const std::string path = c_.installDir + "zulc.ini";
        if (fileExists(path)) return;
        // Folders relative to the install folder, so the file stays right for a copied or moved tree.
        writeFile(path, "I=\"devices/;drivers/\"\n");
        if (ok_) c_.addLine("Created ZULC.INI");
    }

    // Records where MPLAB is, for the IDE's external tools.
    void recordMplab(const std::string& program, const std::string& debuggerCommand) {
        WriteMplabProgram(settings_, program);
        if (settingsExisted_) {
            settings_.writeString("debugger1", "name", "MPLAB");
            settings_.writeString("debugger1", "command", debuggerCommand);
        }
    }

    void registerWithMplab6(std::string folder) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        const std::string program = folder + "/dlls/mplab.exe";
        recordMplab(program, program + " %p");
        if (!findEntryNoCase(c_.installDir, "Suite_ZULPIC.dll"))
            c_.presenter.show("Before you can use this compiler with MPLAB 6 you must download and install the "
                              "MPLAB 6 plug-in from the ZUL website.",
                              "", MessageKind::Information, ButtonSet::Ok);
        c_.addLine("Installed into MPLAB 6");
    }

    // The folder of MPLAB 5, from the MPLAB.INI file the user points at; empty when none.
    std::string askForMplab5Folder() {
        if (c_.presenter.show("Do you want to interface to MPLAB 5?", "", MessageKind::Confirmation,
                              ButtonSet::YesNo) != MessageAnswer::Yes)
            return {};
        auto file = c_.presenter.askText("Please locate MPLABs MPLAB.INI file", "MPLAB.INI file: ");
        if (!file) return {};
        std::string path = *file;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        return cutToFolder(path);
    }

    void registerWithMplab5() {
        const std::string folder = askForMplab5Folder();
        auto iniName = folder.empty() ? std::nullopt : findEntryNoCase(folder, "mplab.ini");
        if (!iniName || !fileExists(folder + *iniName)) {
            c_.addLine("Did not find MPLAB.INI");
            return;
        }
        c_.addLine("Installing into MPLAB 5");
        IniFile mplabIni(folder + *iniName);
        if (!mplabIni.load()) {
            failed("Can not read " + folder + *iniName);
            return;
        }
        mplabIni.writeString("ZUL", "C-COMPILER", c_.zulcProgram);
        save(mplabIni);
        recordMplab(folder + "mplab.exe", folder + "dlls/mplab.exe %p");
        writeFile(folder + "ZULC.MTC", joinLines(kToolFileLines));
        writeFile(folder + "TLZUL.INI", joinLines(kSuiteFileLines));
        c_.addLine("Installed in " + folder);
    }

    SetupContext& c_;
    IniFile settings_;
    bool settingsExisted_ = false;
    bool ok_ = true;
};

}  // namespace

bool RunSetup(SetupContext& context) { return Setup(context).run(); }

}  // namespace zul
