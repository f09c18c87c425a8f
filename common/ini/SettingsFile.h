// The settings file qev.ini as every window of the IDE writes it, and the other programs too.
//
// In: the path the file is read from, the per-user path, and one window's change (a function that
// writes that window's keys). Out: the file read again from disk, the change applied to it and the
// result written back, so that keys another window or program wrote meanwhile are kept. When the
// file read lies where it cannot be written (an install folder), the per-user file is written
// instead, holding the same settings, and is the one read from then on: settings are never lost.
// A per-user settings file (PerUser) is always the one written: a file read from elsewhere only
// lends it its first contents.
#pragma once

#include "IniFile.h"

#include <functional>
#include <string>

namespace zul {

class SettingsFile {
public:
    // Writes text to a path; false with errorText set on failure.
    using Writer = std::function<bool(const std::string& path, const std::string& text, std::string* errorText)>;

    // `userPath` may be empty (no per-user folder known): then there is nowhere else to write.
    SettingsFile(std::string readPath, std::string userPath, Writer writer = writeFileAtomically);
    // Settings of this user: read from `readPath` until the first write, which goes to `userPath`
    // (when it is known), as every later one does.
    static SettingsFile PerUser(std::string readPath, std::string userPath, Writer writer = writeFileAtomically);

    // The file the settings are read from now.
    const std::string& path() const { return path_; }
    // The settings as they are on disk now; a missing or unreadable file reads as empty.
    IniFile read() const;
    // Reads the file again, applies `change` and writes the file back when the change modified it.
    // False, with errorText set, when the file exists but cannot be read or when neither the file
    // read nor the per-user file can be written.
    bool update(const std::function<void(IniFile&)>& change, std::string* errorText = nullptr);

private:
    std::string path_;
    std::string userPath_;
    Writer writer_;
    bool writeUserFile_ = false;
};

// What the user is told when a change to a settings file could not be written: the file and the reason.
std::string SettingsNotSavedText(const std::string& path, const std::string& reason);
// Writes `ini` back to its file. On failure `tell` (when set) is given SettingsNotSavedText; false then.
bool SaveSettingsOrTell(const IniFile& ini, const std::function<void(const std::string&)>& tell);

}  // namespace zul
