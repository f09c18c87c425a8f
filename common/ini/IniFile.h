// Settings files in INI form (qev.ini, zulc.ini, tvks.ini, project files).
//
// The whole file is kept in memory as its lines, so comments, blank lines, unknown sections and the
// order of everything survive a read-modify-write. Section and key names are matched without regard
// to case; the first spelling seen is kept. Lines may end in CR LF, CR or LF; the file is written
// with LF, atomically (temporary file in the same folder, then rename), so a failed write never
// leaves a half-written file behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path);
    // A settings file of one user: while `path` does not exist, load() reads `defaultsPath` instead
    // (read-only defaults, never written); save() writes `path`, creating its folder.
    IniFile(std::string path, std::string defaultsPath);

    // Reads the file named at construction; a missing file is an empty settings file.
    // Returns false only when the file exists but cannot be read (or is no regular file); such a
    // settings object is never saved over the file, which would lose every setting it could not read.
    bool load();
    // Takes the settings from a text instead of a file.
    void parse(const std::string& text);
    // Writes the settings back to the path given at construction. False with errorText set on failure,
    // and after a load() that could not read the file.
    bool save(std::string* errorText = nullptr) const;
    std::string text() const;

    const std::string& path() const { return path_; }
    bool modified() const { return modified_; }

    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    long readInteger(const std::string& section, const std::string& key, long fallback) const;
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;

    // A line break in the section, key or value becomes a blank: one entry stays one line.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, long value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;
    void eraseSection(const std::string& section);
    void deleteKey(const std::string& section, const std::string& key);

private:
    struct Line {
        std::string raw;      // the line as read (or as built for a new entry)
        std::string section;  // section name for a header line, else empty
        std::string key;      // key for a key=value line, else empty
        std::string value;
        enum Kind { Other, Header, Entry } kind = Other;
    };
    // Index range [first, last) of a section's body lines (after its header); nullopt when absent.
    struct Range {
        size_t header, first, last;
    };
    std::optional<Range> findSection(const std::string& section) const;
    std::optional<size_t> findKey(const Range& r, const std::string& key) const;

    std::string path_;
    std::string defaultsPath_;
    std::vector<Line> lines_;
    bool modified_ = false;
    bool unread_ = false;  // the last load() found the file but could not read it
};

// Case-insensitive equality of two ASCII texts.
bool equalsNoCase(const std::string& a, const std::string& b);

// Writes text to path atomically: a temporary file in the same folder, flushed, then renamed over
// the target. False with errorText set when any step fails; the target is then left as it was.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* errorText = nullptr);

}  // namespace zul
