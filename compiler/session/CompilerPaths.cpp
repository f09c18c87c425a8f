// SetCompilerPaths and the project's include list.
#include "CompilerPaths.h"

#include "FilePaths.h"

#include "IniFile.h"
#include "InstallDirs.h"
#include "Registry.h"

#include <cstdlib>

namespace zul::compiler {

// Settles where a compile looks for include files and its device database, and reads settings kept
// by the IDE. SetCompilerPaths overwrites the search path, so PrependProjectIncludes has to run
// after it or the project's folders are lost. ReadMplabSettings shares no state with the class.
void CompilerPaths::SetCompilerPaths(const std::string& base, const std::string& includes,
                                     const std::string& defaultIncludes) {
    includeSearchPath_ = ToInternalPath(includes.empty() ? defaultIncludes : includes);
    // A base that ends in a file name is cut back to its folder.
    compilerDirectory_ = DirectoryOf(ToInternalPath(base));
    // Plain joining works because DirectoryOf keeps the final slash. A base without one loses its
    // last part: "/opt/zul" gives "/opt/".
    std::string inUtils = compilerDirectory_ + "utils/devices.dat";
    deviceDatabase_ = IsExistingFile(inUtils) ? inUtils : compilerDirectory_ + "devices.dat";
}

void CompilerPaths::PrependProjectIncludes(std::string projectIncludes) {
    projectIncludes = ToInternalPath(projectIncludes);
    if (projectIncludes.empty()) return;
    // Keeps the last project folder apart from the first one already there: "a" before "b;c" gives
    // "a;b;c".
    if (projectIncludes.back() != ';') projectIncludes += ';';
    includeSearchPath_ = projectIncludes + includeSearchPath_;
}

MplabSettings ReadMplabSettings(const std::string& compilerDirectory) {
    MplabSettings settings;
    zul::InstallDirs folders(compilerDirectory + "compiler", [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    zul::IniFile qevIni(folders.iniFilePath());
    if (!qevIni.load()) return settings;
    settings.mplabPath = zul::ReadRegistryString(qevIni, "HKEY_LOCAL_MACHINE", "Software\\ZUL, Inc\\QEV", "MPLAB");
    // Keeps the unsigned subtraction below from wrapping on a shorter text.
    if (settings.mplabPath.size() < 3) return settings;
    zul::IniFile mplabIni(ToInternalPath(settings.mplabPath.substr(0, settings.mplabPath.size() - 3) + "ini"));
    if (mplabIni.load()) settings.developmentMode = mplabIni.readString("configuration", "Development_Mode", "2");
    return settings;
}

}  // namespace zul::compiler
