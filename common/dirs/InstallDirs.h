// Install folders and the settings-file location.
//
// In: the full path of the running program and the process environment.
// Out: the install folder and each well-known folder below it (every folder text ends with "/"),
// the path of qev.ini and the list of debugger plug-in libraries.
//
// Each answer is worked out on first use and kept unchanged for the life of the object; the free
// functions below answer for the running process from one object built on first use. Folder names
// are found by exact name first, then by a case-insensitive match, so "utils" and "Utils" both work.
#pragma once

#include "SettingsFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

class InstallDirs {
public:
    InstallDirs(std::string programPath, EnvironmentLookup environment);

    const std::string& installDir();           // folder of the program, or the first parent with "dll"
    const std::string& dllDir();               // install + "dll/" (not tested for existence)
    const std::string& debuggerProfilesDir();  // install + "Debugger Profiles/" (not tested)
    const std::string& utilsDir();             // install + "utils/" when it exists, else install
    const std::string& compilerDir();          // install + "mivc/" when it exists, else install
    const std::string& cmdCompilerDir();       // install + "zulc/" when it exists, else install
    const std::string& sermixDir();            // install + "sermix/" when it exists, else install
    const std::string& watchDir();             // install + "watch/" when it exists, else the dll folder
    const std::string& icdDir();               // install + "icd/" when it exists, else install
    const std::string& iniFilePath();          // qev.ini: per-user file when present, else compiler folder
    // qev.ini as the debugger programs write it: the per-user file (present or not); the compiler
    // folder's only when no per-user folder is known.
    const std::string& userIniFilePath();
    const std::string& userSettingsDir();  // $XDG_CONFIG_HOME/ or ~/.config/; empty when neither is known
    const std::string& userDataDir();      // $XDG_DATA_HOME/ or ~/.local/share/; empty when neither is known

    // qev.ini as a program reads and writes it: the per-user file, which the first write creates (until
    // then the settings are read from iniFilePath()); the compiler folder's file only when no per-user
    // folder is known.
    SettingsFile settingsFile();

    // The device database every program reads: utilsDir() + "devices.dat".
    std::string deviceDatabasePath();

    // Clears the list, then adds every "*.so" of debuggers/ZULICD/ and debuggers/SIMDLL/ when the
    // install folder has "debuggers", else every "*.so" of the dll folder. Sorted by name.
    void listDebuggerLibraries(std::vector<std::string>& list);

private:
    std::string subfolderOrInstall(const std::string& name);
    std::string subfolderPath(const std::string& name);  // install + actual name + "/", not tested

    std::string programPath_;
    EnvironmentLookup environment_;
    std::optional<std::string> install_, dll_, profiles_, utils_, compiler_, cmdCompiler_, sermix_, watch_, icd_, ini_,
        userIni_, userSettings_, userData_;
};

// The name of the entry of `folder` called `name`: the exact name when it exists, else the first
// entry whose name matches without regard to case, else nullopt. `folder` may be empty (current
// directory) and ends with "/" otherwise.
std::optional<std::string> findEntryNoCase(const std::string& folder, const std::string& name);

// A per-user folder of the XDG base directories: the variable's value when it is an absolute path, else
// $HOME/<underHome>; ends with "/"; empty when neither is known.
std::string XdgUserFolder(const EnvironmentLookup& environment, const std::string& variable,
                          const std::string& underHome);

// Cuts `path` back to its folder: removes characters from the end until it is empty or ends with "/".
std::string cutToFolder(std::string path);

// The running process's answers.
InstallDirs& processInstallDirs();
std::string GetInstallDir();
std::string GetDllDir();
std::string GetDebuggerProfilesDir();
std::string GetUtilsDir();
std::string GetCompilerDir();
std::string GetCmdCompilerDir();
std::string GetSermixDir();
std::string GetWatchDir();
std::string GetIcdDir();
std::string GetIniFilePath();
// qev.ini as the running process reads and writes it: GetIniFilePath(), falling back to the per-user file.
SettingsFile ProcessSettingsFile();
// The per-user qev.ini (InstallDirs::userIniFilePath): every setting icd, the debugger driver and the
// IDE's debugger write goes there; the installation's copy is never written.
std::string GetUserIniFilePath();
// The settings file at `path`, to load and save. For the per-user qev.ini that does not exist yet the
// settings are read from the installation's copy (compiler folder), read-only defaults; saving writes
// the per-user file. Any other path is read and written as it is.
IniFile SettingsIniFile(const std::string& path);
void ListDebuggerDlls(std::vector<std::string>& list);

}  // namespace zul
