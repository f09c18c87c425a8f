/*
 * Reads and edits mimeapps.list through IniFile, and builds the desktop entry and the MIME package
 * that its entries rely on. The index in g_QevFiles ties together a row of the list, a bool in the
 * state vectors and a MIME type. States and Apply each load mimeapps.list anew, so the object
 * keeps nothing of it between calls. Apply edits the loaded copy in memory and starts writing only
 * when some row differs.
 */
#include "FileAssociations.h"

#include "IniFile.h"

#include <algorithm>
#include <filesystem>

namespace zul {

namespace {

const char kDefaults[] = "Default Applications";
const char kAdded[] = "Added Associations";

// The desktop files of a mimeapps.list value ("a.desktop;b.desktop;").
std::vector<std::string> entriesOf(const std::string& value) {
    std::vector<std::string> entries;
    size_t from = 0;
    // The bound is <= because `from` may equal the size: after the last ";" of "a.desktop;" it is
    // 10, substr gives an empty entry that is dropped, and `from` becomes 11, which ends the loop.
    while (from <= value.size()) {
        size_t end = value.find(';', from);
        if (end == std::string::npos) end = value.size();
        std::string entry = value.substr(from, end - from);
        // An entry of blanks only is erased whole here, as find_first_not_of gives npos. On the
        // next line npos + 1 then wraps to 0, which erase accepts on an empty string.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!entry.empty()) entries.push_back(entry);
        from = end + 1;
    }
    return entries;
}

// Writes the list back, each entry ended by ";"; an empty list removes the key.
void writeEntries(IniFile& list, const char* section, const std::string& key, const std::vector<std::string>& entries) {
    if (entries.empty()) {
        if (list.valueExists(section, key)) list.deleteKey(section, key);
        return;
    }
    std::string value;
    for (const std::string& e : entries) value += e + ";";
    list.writeString(section, key, value);
}

// Removes every occurrence of the name and keeps the order of the rest, which matters because the
// first entry is the default application.
std::vector<std::string> without(std::vector<std::string> entries, const std::string& name) {
    entries.erase(std::remove(entries.begin(), entries.end(), name), entries.end());
    return entries;
}

bool writeText(const std::string& path, const std::string& text, std::string* errorText) {
    // With an error_code, create_directories reports a failure there instead of throwing it; the
    // result returned is that of the write alone.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return writeFileAtomically(path, text, errorText);
}

}  // namespace

// The order gives the vectors of States and Apply their meaning. The length is part of the type,
// so a new row also needs the count in the header changed.
const std::array<QevFile, 9> g_QevFiles = {{
    {"PJT", "Project", 1, "application/x-zul-pjt", "text/plain"},
    {"C", "C Source File", 0, "text/x-csrc", nullptr},
    {"H", "Header File", 0, "text/x-chdr", nullptr},
    {"LST", "List", 0, "application/x-zul-lst", "text/plain"},
    {"SYM", "Symbols", 0, "application/x-zul-sym", "text/plain"},
    {"TRE", "Call Tree", 0, "application/x-zul-tre", "text/plain"},
    {"COF", "COFF", 0, "application/x-zul-cof", "application/octet-stream"},
    {"COD", "Code", 0, "application/x-zul-cod", "application/octet-stream"},
    {"HEX", "Target Hex", 0, "application/x-zul-hex", "text/plain"},
}};

// Example: /opt/a $b/50% holds a space and a $, so the first loop gives /opt/a \$b/50%%, then come
// the quotes, and the last loop makes it "/opt/a \\$b/50%%".
std::string DesktopExecArgument(const std::string& path) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    const bool quote = path.find_first_of(reserved) != std::string::npos;
    for (const char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        argument += c;
        // A single "%" would start a field code such as %f, so it is doubled whether or not the
        // path is quoted.
        if (c == '%') argument += '%';
    }
    if (quote) argument = "\"" + argument + "\"";
    std::string escaped;
    // The file's own string escapes are undone before the quoting of Exec, so one backslash in a
    // quoted path ends up as four.
    for (const char c : argument) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

FileAssociations::FileAssociations(std::string dataHome, std::string configHome, std::string programPath,
                                   std::function<void(const std::string&)> rebuildMimeDatabase)
    : dataHome_(std::move(dataHome)),
      configHome_(std::move(configHome)),
      programPath_(std::move(programPath)),
      rebuildMimeDatabase_(std::move(rebuildMimeDatabase)) {}

std::string FileAssociations::RowText(const QevFile& file) {
    return "." + std::string(file.extension) + " (" + file.description + ")";
}

std::vector<bool> FileAssociations::States() const {
    IniFile list(mimeAppsPath());
    list.load();
    std::vector<bool> states;
    for (const QevFile& file : g_QevFiles) {
        const std::vector<std::string> defaults = entriesOf(list.readString(kDefaults, file.mimeType));
        // Only the first entry counts: with "other.desktop;zul-qev.desktop;" the row reads as
        // unchecked although our file is listed.
        states.push_back(!defaults.empty() && defaults.front() == kDesktopFile);
    }
    return states;
}

std::string FileAssociations::DesktopFileText() const {
    IniFile desktop;
    desktop.writeString("Desktop Entry", "Type", "Application");
    desktop.writeString("Desktop Entry", "Name", "QEV C Compiler IDE");
    desktop.writeString("Desktop Entry", "Comment", "ZUL C development for PIC micro-controllers");
    // The %f is added after the escaping, otherwise its "%" would be doubled and no file name
    // passed.
    desktop.writeString("Desktop Entry", "Exec", DesktopExecArgument(programPath_) + " %f");
    desktop.writeString("Desktop Entry", "Terminal", "false");
    desktop.writeString("Desktop Entry", "Categories", "Development;IDE;");
    std::string types;
    for (const QevFile& file : g_QevFiles) types += std::string(file.mimeType) + ";";
    desktop.writeString("Desktop Entry", "MimeType", types);
    return desktop.text();
}

std::string FileAssociations::MimePackageText() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const QevFile& file : g_QevFiles) {
        if (!file.mimeParent) continue;
        std::string lower = file.extension;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The table's texts go into the XML unescaped, so a description must not contain "&" or
        // "<".
        xml += "  <mime-type type=\"" + std::string(file.mimeType) + "\">\n" + "    <comment>ZUL " + file.description +
               "</comment>\n" + "    <sub-class-of type=\"" + file.mimeParent + "\"/>\n" + "    <glob pattern=\"*." +
               lower + "\"/>\n" + "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

bool FileAssociations::Apply(const std::vector<bool>& before, const std::vector<bool>& now, std::string* errorText) {
    IniFile list(mimeAppsPath());
    if (!list.load()) {
        if (errorText) *errorText = "cannot read " + mimeAppsPath();
        return false;
    }
    bool changed = false;
    for (size_t i = 0; i < g_QevFiles.size() && i < before.size() && i < now.size(); ++i) {
        // A row with the same check in both vectors is left as the file has it now, even if its
        // entry changed after `before` was taken.
        if (before[i] == now[i]) continue;
        changed = true;
        const std::string type = g_QevFiles[i].mimeType;
        // Our name is taken out first in both cases, so registering cannot list it twice. Checking
        // a row with "other.desktop;" gives "zul-qev.desktop;other.desktop;", and unchecking it
        // gives "other.desktop;" again.
        const auto defaults = without(entriesOf(list.readString(kDefaults, type)), kDesktopFile);
        const auto added = without(entriesOf(list.readString(kAdded, type)), kDesktopFile);
        if (now[i]) {
            std::vector<std::string> first{kDesktopFile};
            first.insert(first.end(), defaults.begin(), defaults.end());
            writeEntries(list, kDefaults, type, first);
            std::vector<std::string> all = added;
            all.push_back(kDesktopFile);
            writeEntries(list, kAdded, type, all);
        } else {
            writeEntries(list, kDefaults, type, defaults);
            writeEntries(list, kAdded, type, added);
        }
    }
    if (!changed) return true;
    // The desktop file and the types exist before any entry names them.
    if (!writeText(desktopFilePath(), DesktopFileText(), errorText) ||
        !writeText(mimePackagePath(), MimePackageText(), errorText))
        return false;
    if (list.modified() && !writeText(mimeAppsPath(), list.text(), errorText)) return false;
    if (rebuildMimeDatabase_) rebuildMimeDatabase_(dataHome_ + "mime/");
    return true;
}

}  // namespace zul
