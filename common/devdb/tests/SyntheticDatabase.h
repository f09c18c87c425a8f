// Small devices.dat files for the tests, laid out byte by byte (not through the writer under test).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace synthetic {

namespace fs = std::filesystem;

using Record = std::string;  // 1024 bytes

inline Record blankRecord() { return Record(1024, '\0'); }

// A record whose short-string name at 512 is name and whose family byte (530) is family.
inline Record namedRecord(const std::string& name, uint8_t family = 3) {
    Record r = blankRecord();
    r[512] = static_cast<char>(name.size());
    std::memcpy(&r[513], name.data(), name.size());
    r[530] = static_cast<char>(family);
    return r;
}

// Records 0 and 1 holding text (each name ended by a NUL) as the writer lays it out.
inline std::string keywordRecords(const std::string& text) {
    Record first = blankRecord(), second = blankRecord();
    first[0] = '@';
    first[1] = '3';
    second[0] = '@';
    second[1] = 'A';
    size_t inFirst = std::min<size_t>(text.size(), 1022);
    std::memcpy(&first[2], text.data(), inFirst);
    if (text.size() > inFirst) std::memcpy(&second[2], text.data() + inFirst, text.size() - inFirst);
    return first + second;
}

// "A\0B\0" from {"A", "B"}.
inline std::string keywordText(std::initializer_list<std::string> names) {
    std::string t;
    for (const auto& n : names) t += n + '\0';
    return t;
}

// n keywords "K000", "K001", ... padded so the text is exactly length bytes (length >= 5n).
inline std::string keywordTextOfLength(size_t length, size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) {
        std::string number = std::to_string(i % 1000);
        std::string name = "K" + std::string(3 - number.size(), '0') + number;
        if (i + 1 == n) name += std::string(length - t.size() - name.size() - 1, 'X');
        t += name + '\0';
    }
    return t;
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline Record recordOf(const std::string& file, size_t k) { return file.substr(k * 1024, 1024); }

inline uint16_t wordAt(const std::string& bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

inline void putWord(Record& r, size_t offset, uint16_t v) {
    r[offset] = static_cast<char>(v & 0xFF);
    r[offset + 1] = static_cast<char>(v >> 8);
}

// A fresh folder per test, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
        : path_(fs::temp_directory_path() / ("zul-devdb-" + tag + "-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path file(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

}  // namespace synthetic
