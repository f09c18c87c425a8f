// The File Formats dialog's "System" tab: which file extensions the desktop opens with the IDE.
//
// In: the per-user XDG folders (data: applications/ and mime/; config: mimeapps.list), the path of the
// running program, and the rows the user checked. Out: one row per entry of the association table
// (".PJT (Project)" ...), checked when mimeapps.list names our desktop file the default application of
// the row's MIME type. Applying the changes writes:
//   <data>/applications/zul-qev.desktop    Exec = the program, quoted for the desktop file, with %f
//   <data>/mime/packages/zul-qev.xml       the MIME types of our own (pjt, lst, sym, tre, cof, cod, hex)
//   <config>/mimeapps.list                 registering puts our desktop file first in [Default
//                                          Applications] and adds it to [Added Associations];
//                                          unregistering removes only our desktop file from both
// and then asks the MIME database to be rebuilt. Another program's desktop file and entries are never
// removed or changed: after unregistering, the program that was the default before is again.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zul {

struct QevFile {
    const char* extension;  // without "."
    const char* description;
    int iconIndex;  // 1: the program's project icon; 0: none
    const char* mimeType;
    const char* mimeParent;  // what our own type is a kind of; nullptr for the shared C types
};

// The nine rows in the order of the list.
extern const std::array<QevFile, 9> g_QevFiles;

class FileAssociations {
public:
    static constexpr const char* kDesktopFile = "zul-qev.desktop";

    // `dataHome` and `configHome` end with "/". `rebuildMimeDatabase` is called with <data>/mime/ after a
    // change (the program runs update-mime-database when it is installed).
    FileAssociations(std::string dataHome, std::string configHome, std::string programPath,
                     std::function<void(const std::string& mimeFolder)> rebuildMimeDatabase = {});

    // ".PJT (Project)".
    static std::string RowText(const QevFile& file);
    // The checked state of every row, as the files say now.
    std::vector<bool> States() const;
    // Registers the rows checked now and not before, unregisters the rows unchecked now and checked
    // before. False with errorText when a file cannot be written (what was written stays consistent).
    bool Apply(const std::vector<bool>& before, const std::vector<bool>& now, std::string* errorText = nullptr);

    std::string desktopFilePath() const { return dataHome_ + "applications/" + kDesktopFile; }
    std::string mimePackagePath() const { return dataHome_ + "mime/packages/zul-qev.xml"; }
    std::string mimeAppsPath() const { return configHome_ + "mimeapps.list"; }
    std::string DesktopFileText() const;
    static std::string MimePackageText();

private:
    std::string dataHome_, configHome_, programPath_;
    std::function<void(const std::string&)> rebuildMimeDatabase_;
};

// A program path as one argument of a desktop file's Exec key: in double quotes, with a backslash
// before each ", `, $ and backslash, when it holds a reserved character; "%" doubled; then every
// backslash doubled once more for the file.
std::string DesktopExecArgument(const std::string& path);

}  // namespace zul
