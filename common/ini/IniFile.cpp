/*
 * Keeps INI text as a list of tagged lines and works on it by linear scans. parse() tags each line
 * as header, entry or other; lookups go through find(), which narrows to a section and then to a
 * key, while the write calls end in writeString(), which replaces or inserts lines. text() joins
 * the raw lines again and save() passes the result to writeFileAtomically(). When section names
 * repeat, lookups and writes use the first one. load() and parse() reset the modified and unread
 * flags, and save() refuses to write while the unread flag is set.
 */
#include "IniFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zul {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// CR LF counts as one break, so "a\r\n\r\nb" gives "a", "" and "b". Text after the last break
// becomes a line only when it is not empty: "a" and "a\n" both give one line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

// Only a to z are folded, independent of the locale; bytes outside ASCII must match exactly.
bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* errorText) {
    // The temporary name extends the target's own path, which keeps both on one file system;
    // rename() cannot cross file systems. mkstemp() fills in the six X in place, hence the
    // writable, NUL-terminated copy.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    auto fail = [&](const char* what) {
        if (errorText) *errorText = std::string(what) + " " + path + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot create a temporary file for");
    size_t done = 0;
    // write() may take fewer bytes than asked, so the loop resumes at `done`; a call interrupted
    // by a signal is simply repeated.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close() and unlink() may change errno, and fail() reads it for the message, so the
            // value of the failed call is put back first.
            int saved = errno;
            ::close(fd);
            ::unlink(name.data());
            errno = saved;
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // An existing file keeps its permissions; a new one gets 0666 less the umask, as open() would.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // umask() can only be read by setting it, so the old mask is put back at once. A mask of
        // 022 gives a new file mode 0644; without this step it would keep the 0600 of mkstemp().
        mode_t mask = umask(0);
        umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(name.data());
        errno = saved;
        return fail("cannot write");
    }
    if (std::rename(name.data(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(name.data());
        errno = saved;
        return fail("cannot replace");
    }
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile::IniFile(std::string path, std::string defaultsPath)
    : path_(std::move(path)), defaultsPath_(std::move(defaultsPath)) {}

// The lines are cleared first, so a failed load leaves an empty object. The unread flag is raised
// before the file is opened and lowered only by parse(), so each failing return after that point
// leaves it set when the file at path_ was being read.
bool IniFile::load() {
    lines_.clear();
    modified_ = false;
    unread_ = false;
    // F_OK tests existence only: a user file that exists but is unreadable counts as a failure and
    // is not replaced by the defaults.
    const bool useDefaults = !defaultsPath_.empty() && access(path_.c_str(), F_OK) != 0;
    const std::string& from = useDefaults ? defaultsPath_ : path_;
    if (access(from.c_str(), F_OK) != 0) return true;  // a missing file is an empty one
    // One that exists but cannot be read is a failure, and the file read is never written over.
    unread_ = !useDefaults;
    std::error_code ec;
    // Opening a directory as a stream can succeed on Linux, so the file type is checked
    // beforehand.
    if (!std::filesystem::is_regular_file(from, ec)) return false;
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    parse(ss.str());
    return true;
}

// Lines that fit neither form stay Other and survive through `raw` alone, such as "=x" or an
// unclosed "[a=b". The first '=' splits an entry: "k = a=b" gives key "k" and value "a=b". A ';'
// after the value is part of the value.
void IniFile::parse(const std::string& text) {
    lines_.clear();
    modified_ = false;
    unread_ = false;
    for (const std::string& raw : splitLines(text)) {
        Line l;
        l.raw = raw;
        std::string t = trim(raw);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            if (close != std::string::npos) {
                l.kind = Line::Header;
                l.section = trim(t.substr(1, close - 1));
            }
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            size_t eq = t.find('=');
            if (eq != std::string::npos && eq > 0) {
                l.kind = Line::Entry;
                l.key = trim(t.substr(0, eq));
                l.value = trim(t.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(l));
    }
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

bool IniFile::save(std::string* errorText) const {
    if (unread_) {
        if (errorText) *errorText = "cannot read " + path_ + ": not written, so that the settings in it are kept";
        return false;
    }
    if (!defaultsPath_.empty()) {
        // the per-user folder may not exist yet on a first run
        const size_t slash = path_.rfind('/');
        // The error code is ignored because a folder that could not be made shows up when the
        // temporary file is created, and that error is reported.
        std::error_code ec;
        if (slash != std::string::npos && slash > 0) std::filesystem::create_directories(path_.substr(0, slash), ec);
    }
    return writeFileAtomically(path_, text(), errorText);
}

// The body ends before the next header or at the end of the list. For "[A]", "x=1", "[B]" section
// A gives {0, 1, 2} and B gives {2, 3, 3}, an empty body.
std::optional<IniFile::Range> IniFile::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Header && equalsNoCase(lines_[i].section, section)) {
            size_t j = i + 1;
            while (j < lines_.size() && lines_[j].kind != Line::Header) ++j;
            return Range{i, i + 1, j};
        }
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::findKey(const Range& r, const std::string& key) const {
    for (size_t i = r.first; i < r.last; ++i)
        if (lines_[i].kind == Line::Entry && equalsNoCase(lines_[i].key, key)) return i;
    return std::nullopt;
}

std::optional<std::string> IniFile::find(const std::string& section, const std::string& key) const {
    auto r = findSection(section);
    if (!r) return std::nullopt;
    auto k = findKey(*r, key);
    if (!k) return std::nullopt;
    return lines_[*k].value;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const {
    auto v = find(section, key);
    return v ? *v : fallback;
}

// The whole value must be a number: "12ab", an empty value or one out of range for long gives the
// fallback. Base 0 also reads a leading 0 as octal, so "010" is 8. errno is cleared first because
// strtol() sets it on overflow but never resets it.
long IniFile::readInteger(const std::string& section, const std::string& key, long fallback) const {
    auto v = find(section, key);
    if (!v || v->empty()) return fallback;
    const char* s = v->c_str();
    char* end = nullptr;
    errno = 0;
    long n;
    // "$1F" and "0x1F" are hexadecimal, as settings files written by older tools hold them.
    if (s[0] == '$')
        n = std::strtol(s + 1, &end, 16);
    else
        n = std::strtol(s, &end, 0);
    if (errno != 0 || end == s || *end != '\0') return fallback;
    return n;
}

// Any non-zero number is true; words such as "yes" are not numbers and give the fallback.
bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& givenSection, const std::string& givenKey, const std::string& givenValue) {
    const auto oneLine = [](std::string t) {
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return t;
    };
    // Line breaks are replaced before the lookup, so the search uses the names exactly as they
    // would be stored.
    const std::string section = oneLine(givenSection), key = oneLine(givenKey), value = oneLine(givenValue);
    Line entry;
    entry.kind = Line::Entry;
    entry.key = key;
    entry.value = value;
    entry.raw = key + "=" + value;
    auto r = findSection(section);
    if (!r) {
        // A blank line sets the new section apart, unless the list is empty or already ends in
        // one.
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(Line{});
        Line header;
        header.kind = Line::Header;
        header.section = section;
        header.raw = "[" + section + "]";
        lines_.push_back(header);
        lines_.push_back(entry);
        modified_ = true;
        return;
    }
    if (auto k = findKey(*r, key)) {
        Line& l = lines_[*k];
        // An equal value leaves the line and the modified flag alone, so SettingsFile::update()
        // can skip the write. A changed one is rebuilt without blanks around '=': "x = 1" becomes
        // "x=5".
        if (l.value == value) return;
        entry.key = l.key;  // keep the spelling the file already uses
        entry.raw = l.key + "=" + value;
        l = entry;
    } else {
        // New keys go after the last non-blank line of the section, so a blank separator line stays last.
        size_t at = r->last;
        while (at > r->first && trim(lines_[at - 1].raw).empty()) --at;
        lines_.insert(lines_.begin() + static_cast<long>(at), entry);
    }
    modified_ = true;
}

// Numbers are written in decimal and compared as text, so writing 31 over "$1F" changes the line
// to "31".
void IniFile::writeInteger(const std::string& section, const std::string& key, long value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(const std::string& section) const { return findSection(section).has_value(); }

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    return find(section, key).has_value();
}

// Names repeated in another spelling are listed once, in the first spelling and in file order.
std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Line::Header) continue;
        bool seen = false;
        for (const auto& s : out) seen = seen || equalsNoCase(s, l.section);
        if (!seen) out.push_back(l.section);
    }
    return out;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (auto r = findSection(section))
        for (size_t i = r->first; i < r->last; ++i)
            if (lines_[i].kind == Line::Entry) out.push_back(lines_[i].key);
    return out;
}

void IniFile::eraseSection(const std::string& section) {
    // The search starts afresh after each erase because the indices have shifted; it ends when no
    // section of that name is left. Comments and blank lines in the body go with it.
    while (auto r = findSection(section)) {
        lines_.erase(lines_.begin() + static_cast<long>(r->header), lines_.begin() + static_cast<long>(r->last));
        modified_ = true;
    }
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
    auto r = findSection(section);
    if (!r) return;
    if (auto k = findKey(*r, key)) {
        lines_.erase(lines_.begin() + static_cast<long>(*k));
        modified_ = true;
    }
}

}  // namespace zul
