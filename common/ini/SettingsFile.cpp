/*
 * Applies a change to a freshly read IniFile and writes the result through a replaceable writer
 * function. update() tries the file it read first, or goes straight to the per-user file when
 * PerUser() asked for that. After a successful write there, path_ switches to that file, so later
 * reads and updates use it.
 */
#include "SettingsFile.h"

#include <filesystem>
#include <system_error>

namespace zul {

SettingsFile::SettingsFile(std::string readPath, std::string userPath, Writer writer)
    : path_(std::move(readPath)), userPath_(std::move(userPath)), writer_(std::move(writer)) {}

SettingsFile SettingsFile::PerUser(std::string readPath, std::string userPath, Writer writer) {
    SettingsFile settings(std::move(readPath), std::move(userPath), std::move(writer));
    // With no per-user path known the flag stays false, and update() writes the file it read.
    settings.writeUserFile_ = !settings.userPath_.empty();
    return settings;
}

IniFile SettingsFile::read() const {
    IniFile ini(path_);
    if (!ini.load()) ini.parse({});
    return ini;
}

bool SettingsFile::update(const std::function<void(IniFile&)>& change, std::string* errorText) {
    IniFile ini(path_);
    if (!ini.load()) {
        if (errorText) *errorText = "cannot read " + path_;
        return false;
    }
    change(ini);
    if (!ini.modified()) return true;
    std::string error;
    // True only until the first successful per-user write; from then on both paths are equal and
    // the first writer call handles the file.
    const bool elsewhere = writeUserFile_ && path_ != userPath_;
    if (!elsewhere && writer_(path_, ini.text(), &error)) return true;
    // Reached with no other place to try, so the error of the first attempt is the one reported.
    if (userPath_.empty() || userPath_ == path_) {
        if (errorText) *errorText = error;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(userPath_).parent_path(), ec);
    if (!writer_(userPath_, ini.text(), errorText)) return false;
    // Switched only after the write succeeded; a failed update keeps reading the old file.
    path_ = userPath_;
    return true;
}

std::string SettingsNotSavedText(const std::string& path, const std::string& reason) {
    return "Your change was not saved: the settings file " + path + " could not be written.\n\n" +
           (reason.empty() ? "cannot write " + path : reason);
}

bool SaveSettingsOrTell(const IniFile& ini, const std::function<void(const std::string&)>& tell) {
    std::string error;
    if (ini.save(&error)) return true;
    if (tell) tell(SettingsNotSavedText(ini.path(), error));
    return false;
}

}  // namespace zul
