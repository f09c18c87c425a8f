/*
 * Works out where the program's folders and its qev.ini lie, starting from the path of the
 * executable and a few environment variables. The install folder comes first, and the other
 * install folders are joined to it by plain text concatenation, so a folder text must end with "/"
 * or be empty. The getters that return a reference fill an optional member on their first call and
 * hand out that stored text afterwards, while the settings object and the library list are built
 * anew on each call. The free functions at the end put the same questions to one object shared by
 * the process.
 */
#include "InstallDirs.h"

#include "IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zul {

namespace fs = std::filesystem;

namespace {

// The names of the entries of `folder` (the current directory when empty); empty when it cannot be read.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the iterator does not throw. A folder that fails to open gives no names,
    // and an error part way through ends the loop with the names read so far.
    fs::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
    return names;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    // This overload returns false on an error, so a missing path counts as no folder. A symbolic
    // link to a folder counts as one.
    return fs::is_directory(path.empty() ? "." : path, ec);
}

// True when `folder` holds a subfolder called `name` (any case).
bool hasSubfolder(const std::string& folder, const std::string& name) {
    // The lookup accepts an entry of any kind, so the second test is what rules out a plain file
    // called "dll".
    auto entry = findEntryNoCase(folder, name);
    return entry && isFolder(folder + *entry);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: for a text shorter than the tail the subtraction would wrap
    // round to a huge position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Appends the full path of every "*.so" regular file of `folder` (not hidden) to `list`.
void appendLibrariesOf(const std::string& folder, std::vector<std::string>& list) {
    std::vector<std::string> names = entriesOf(folder);
    // Directory order is unspecified, so sorting gives callers the same list on each run. It
    // covers this folder only; what the list already holds stays in front.
    std::sort(names.begin(), names.end());
    std::error_code ec;
    for (const auto& name : names)
        if (name[0] != '.' && endsWith(name, ".so") && fs::is_regular_file(folder + name, ec))
            list.push_back(folder + name);
}

}  // namespace

std::optional<std::string> findEntryNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    const std::string where = folder.empty() ? "." : folder;
    // Trying the exact name first lets it win when both "utils" and "Utils" exist, and saves
    // reading the folder in the usual case.
    if (fs::exists(fs::path(where) / name, ec)) return name;
    for (const auto& candidate : entriesOf(folder))
        if (equalsNoCase(candidate, name)) return candidate;
    return std::nullopt;
}

// For example "/a/b/prog" becomes "/a/b/", and "prog" becomes the empty text. A path that already
// ends with "/" comes back unchanged.
std::string cutToFolder(std::string path) {
    while (!path.empty() && path.back() != '/') path.pop_back();
    return path;
}

InstallDirs::InstallDirs(std::string programPath, EnvironmentLookup environment)
    : programPath_(std::move(programPath)), environment_(std::move(environment)) {}

// Tests the program's folder and then its parent for "dll"; if both fail, the grandparent is taken
// without a test.
const std::string& InstallDirs::installDir() {
    if (!install_) {
        std::string dir = cutToFolder(programPath_);
        if (!hasSubfolder(dir, "dll") && !dir.empty()) {
            // The closing "/" has to go first, or cutToFolder would return the same folder:
            // "/a/b/" becomes "/a/b" and then "/a/". From "/" the result is empty, which the next
            // step checks before it removes another character.
            dir.pop_back();
            dir = cutToFolder(dir);
        }
        if (!hasSubfolder(dir, "dll") && !dir.empty()) {
            dir.pop_back();
            dir = cutToFolder(dir);
        }
        install_ = dir;
    }
    return *install_;
}

std::string InstallDirs::subfolderPath(const std::string& name) {
    const std::string& install = installDir();
    auto actual = findEntryNoCase(install, name);
    // Uses the spelling found on disk when that entry is a folder, otherwise the requested name,
    // so the result can name a folder that does not exist.
    return install + (actual && isFolder(install + *actual) ? *actual : name) + "/";
}

std::string InstallDirs::subfolderOrInstall(const std::string& name) {
    const std::string& install = installDir();
    // The existence test belongs here because subfolderPath() returns a path either way.
    return hasSubfolder(install, name) ? subfolderPath(name) : install;
}

const std::string& InstallDirs::dllDir() {
    if (!dll_) dll_ = subfolderPath("dll");
    return *dll_;
}

const std::string& InstallDirs::debuggerProfilesDir() {
    if (!profiles_) profiles_ = subfolderPath("Debugger Profiles");
    return *profiles_;
}

const std::string& InstallDirs::utilsDir() {
    if (!utils_) utils_ = subfolderOrInstall("utils");
    return *utils_;
}

const std::string& InstallDirs::compilerDir() {
    if (!compiler_) compiler_ = subfolderOrInstall("mivc");
    return *compiler_;
}

const std::string& InstallDirs::cmdCompilerDir() {
    if (!cmdCompiler_) cmdCompiler_ = subfolderOrInstall("zulc");
    return *cmdCompiler_;
}

const std::string& InstallDirs::sermixDir() {
    if (!sermix_) sermix_ = subfolderOrInstall("sermix");
    return *sermix_;
}

const std::string& InstallDirs::watchDir() {
    if (!watch_) watch_ = hasSubfolder(installDir(), "watch") ? subfolderPath("watch") : dllDir();
    return *watch_;
}

const std::string& InstallDirs::icdDir() {
    if (!icd_) icd_ = subfolderOrInstall("icd");
    return *icd_;
}

std::string XdgUserFolder(const EnvironmentLookup& environment, const std::string& variable,
                          const std::string& underHome) {
    std::string dir;
    auto xdg = environment(variable);
    auto home = environment("HOME");
    // The XDG rules allow only absolute paths, so a relative value is passed over as if unset:
    // "share" with HOME "/home/u" leads to the default under "/home/u".
    if (xdg && !xdg->empty() && (*xdg)[0] == '/')
        dir = *xdg;
    else if (home && !home->empty())
        dir = *home + "/" + underHome;
    // An empty result must stay empty, since callers read it as "no folder known" and a lone "/"
    // would mean the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

const std::string& InstallDirs::userSettingsDir() {
    if (!userSettings_) userSettings_ = XdgUserFolder(environment_, "XDG_CONFIG_HOME", ".config");
    return *userSettings_;
}

const std::string& InstallDirs::userDataDir() {
    if (!userData_) userData_ = XdgUserFolder(environment_, "XDG_DATA_HOME", ".local/share");
    return *userData_;
}

const std::string& InstallDirs::iniFilePath() {
    // The choice is made once. A per-user file created after the first call does not change this
    // object's answer.
    if (!ini_) {
        std::error_code ec;
        const std::string& user = userSettingsDir();
        if (!user.empty() && fs::is_regular_file(user + "qev.ini", ec))
            ini_ = user + "qev.ini";
        else
            ini_ = compilerDir() + "qev.ini";
    }
    return *ini_;
}

const std::string& InstallDirs::userIniFilePath() {
    if (!userIni_) {
        const std::string& user = userSettingsDir();
        // Unlike iniFilePath(), this does not ask whether the file exists, because the path is
        // also meant for creating it.
        userIni_ = user.empty() ? compilerDir() + "qev.ini" : user + "qev.ini";
    }
    return *userIni_;
}

SettingsFile InstallDirs::settingsFile() {
    const std::string& user = userSettingsDir();
    return SettingsFile::PerUser(iniFilePath(), user.empty() ? std::string() : user + "qev.ini");
}

std::string InstallDirs::deviceDatabasePath() { return utilsDir() + "devices.dat"; }

void InstallDirs::listDebuggerLibraries(std::vector<std::string>& list) {
    list.clear();
    const std::string& install = installDir();
    // Once "debuggers" exists the dll folder is not consulted, even if no library is found below
    // it.
    if (hasSubfolder(install, "debuggers")) {
        std::string debuggers = install + *findEntryNoCase(install, "debuggers") + "/";
        // This order carries into the list: the libraries of ZULICD come before those of SIMDLL,
        // and only within each folder are they sorted.
        for (const char* plugin : {"ZULICD", "SIMDLL"}) {
            auto actual = findEntryNoCase(debuggers, plugin);
            if (actual && isFolder(debuggers + *actual)) appendLibrariesOf(debuggers + *actual + "/", list);
        }
    } else {
        appendLibrariesOf(dllDir(), list);
    }
}

InstallDirs& processInstallDirs() {
    static InstallDirs dirs = [] {
        std::error_code ec;
        // The link names the running executable on Linux. If it cannot be read the path is empty,
        // and so is the install folder, which makes the derived folders relative to the current
        // directory.
        std::string program = fs::read_symlink("/proc/self/exe", ec).string();
        return InstallDirs(program, [](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            // Building a string from a null pointer is not allowed, so an unset variable is
            // answered first. One set to nothing yields an empty string, which XdgUserFolder
            // treats like an unset one.
            if (!value) return std::nullopt;
            return std::string(value);
        });
    }();
    return dirs;
}

// These wrappers return copies, whereas the members return references into the shared object.
std::string GetInstallDir() { return processInstallDirs().installDir(); }
std::string GetDllDir() { return processInstallDirs().dllDir(); }
std::string GetDebuggerProfilesDir() { return processInstallDirs().debuggerProfilesDir(); }
std::string GetUtilsDir() { return processInstallDirs().utilsDir(); }
std::string GetCompilerDir() { return processInstallDirs().compilerDir(); }
std::string GetCmdCompilerDir() { return processInstallDirs().cmdCompilerDir(); }
std::string GetSermixDir() { return processInstallDirs().sermixDir(); }
std::string GetWatchDir() { return processInstallDirs().watchDir(); }
std::string GetIcdDir() { return processInstallDirs().icdDir(); }
std::string GetIniFilePath() { return processInstallDirs().iniFilePath(); }
void ListDebuggerDlls(std::vector<std::string>& list) { processInstallDirs().listDebuggerLibraries(list); }

SettingsFile ProcessSettingsFile() { return processInstallDirs().settingsFile(); }

std::string GetUserIniFilePath() { return processInstallDirs().userIniFilePath(); }

IniFile SettingsIniFile(const std::string& path) {
    InstallDirs& dirs = processInstallDirs();
    const std::string defaults = dirs.compilerDir() + "qev.ini";
    // The second comparison matters when no per-user folder is known: both paths are then the
    // compiler folder's file, which must not serve as its own defaults. Paths are compared as
    // text, so another spelling of the per-user path gets no defaults.
    return path == dirs.userIniFilePath() && path != defaults ? IniFile(path, defaults) : IniFile(path);
}

}  // namespace zul
