// Building devices.dat from its sources, writing the sources of a devices.dat, and consistency checks.
#include "SourceTree.h"

#include "RecordText.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace zul::devices {

namespace {

// Binary mode hands the bytes over unchanged, so a CRLF file keeps its "\r" and each reader has to
// cope with it. An empty file gives an empty string and is no error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DeviceDatabaseError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The flush comes before the test because a full disk may show up only when the buffer is
    // written out. A failed open is caught here too, since the stream stays in its failed state.
    if (!out.flush()) throw DeviceDatabaseError(path.string() + ": cannot be written");
}

// The non-empty lines of a list file without comments and surrounding blanks.
std::vector<std::string> listLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        // Without a "#" find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos) continue;
        lines.push_back(line.substr(a, line.find_last_not_of(" \t\r") - a + 1));
    }
    return lines;
}

std::vector<std::string> keywordsOf(const DeviceFileImage& image) {
    std::string text;
    // The result must be 2 because the loops over the records start at index 2, right behind the
    // keyword records.
    if (image.ReadKeywordList(text) != 2)
        throw DeviceDatabaseError(image.sourceName() + ": record 0 is not a keyword record");
    return KeywordNames(text);
}

// A file name for a record name: letters, digits, "_" and "-" kept, anything else "_".
std::string fileStem(const std::string& name) {
    std::string stem;
    // The cast matters: isalnum is undefined for the negative values a plain char can hold. "#"
    // also becomes "_", so listLines never cuts a file name short when it reads records.txt back.
    for (char c : name) stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return stem.empty() ? "_" : stem;
}

}  // namespace

DeviceFileImage buildDatabase(const fs::path& sources) {
    DeviceFileImage image = DeviceFileImage::newDatabase((sources / "records.txt").string());
    std::vector<std::string> keywords = listLines(sources / "keywords.txt");
    std::string text;
    for (const std::string& k : keywords) {
        bool upper = std::none_of(k.begin(), k.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // The expected result is the keyword's place counted from 1, so the third keyword must
        // come back as 3; any other result refuses the list. The pointer difference gives that
        // place only while k is a reference into the vector, not a copy.
        if (!upper || AddKeywordToText(text, k) != static_cast<int>(&k - keywords.data()) + 1)
            throw DeviceDatabaseError((sources / "keywords.txt").string() + ": " + k +
                                      " is listed twice or not upper-case");
    }
    image.writeKeywordList(text);
    size_t position = 2;
    for (const std::string& file : listLines(sources / "records.txt")) {
        fs::path path = sources / file;
        // The order of lines in records.txt fixes the record numbers: the first file listed
        // becomes record 2.
        image.writeRecord(position++, recordFromText(readText(path), keywords, path.string()));
    }
    return image;
}

void dumpDatabase(const DeviceFileImage& image, const fs::path& folder) {
    if (fs::exists(folder) && !fs::is_empty(folder))
        throw DeviceDatabaseError(folder.string() + ": the folder is not empty");
    // Read before the folder is created, so an image without a proper keyword list fails and
    // leaves nothing on disk.
    std::vector<std::string> keywords = keywordsOf(image);
    fs::create_directories(folder);
    std::string list = "# The #fuses keyword list of devices.dat in order (index 1 first).\n";
    for (const std::string& k : keywords) list += k + "\n";
    writeText(folder / "keywords.txt", list);

    std::string order = "# The records of devices.dat after the two keyword records, in order.\n";
    std::set<std::string> used;
    for (size_t k = 2; k < image.recordCount(); ++k) {
        DeviceFileRecord record = image.readRecord(k);
        std::string text = recordToText(record, keywords);
        // Skips seven characters, the length of "name = ", and takes the rest of the first line.
        // This relies on recordToText writing the name line first.
        std::string name = text.substr(7, text.find('\n') - 7);
        const char* kind = name.starts_with("@ICD") ? "debuggers" : name.starts_with("@") ? "other" : "parts";
        const char* extension = name.starts_with("@ICD") ? ".icd" : name.starts_with("@") ? ".rec" : ".part";
        // The "@" is dropped here because the folder and extension already tell the kind: "@ICD-X"
        // becomes debuggers/ICD-X.icd.
        std::string stem = fileStem(name.starts_with("@") ? name.substr(1) : name);
        std::string file = std::string(kind) + "/" + stem + extension;
        // Two records can share a stem, through equal names or because fileStem maps "A/B" and
        // "A_B" both to "A_B". The second file then gets "-2" and the third "-3", so no record
        // overwrites another.
        for (int n = 2; used.count(file); ++n)
            file = std::string(kind) + "/" + stem + "-" + std::to_string(n) + extension;
        used.insert(file);
        fs::create_directories(folder / kind);
        writeText(folder / file, text);
        order += file + "\n";
    }
    writeText(folder / "records.txt", order);
}

std::vector<std::string> findInconsistencies(const DeviceFileImage& image) {
    std::vector<std::string> found;
    std::vector<std::string> keywords = keywordsOf(image);
    std::map<std::string, size_t> parts;
    for (size_t k = 2; k < image.recordCount(); ++k) {
        DEVICE_RECORD record(image.readRecord(k));
        std::string name = image.checkedName(k, record);
        if (name.starts_with("@")) continue;
        std::string where = "record " + std::to_string(k) + " (" + name + ")";
        // emplace leaves an existing entry alone, so parts[name] is still the first record of that
        // name, and a third one is reported against the first as well.
        if (!parts.emplace(name, k).second)
            found.push_back(where + ": the name is also record " + std::to_string(parts[name]) + "'s");
        std::set<int> seen;
        for (int i = 1; i <= record.slotCount(); ++i) {
            int keyword = record.keywordSlot(i).keyword;
            // Keyword 0 ends the part's slot list; slots behind it are not looked at.
            if (keyword == 0) break;
            // Keywords count from 1, so a number equal to the list's size is still valid. This
            // test must come first, as it keeps the index keyword - 1 below within the list.
            if (static_cast<size_t>(keyword) > keywords.size())
                found.push_back(where + ": slot " + std::to_string(i) + " names keyword " + std::to_string(keyword) +
                                ", past the keyword list");
            else if (!seen.insert(keyword).second)
                found.push_back(where + ": the keyword " + keywords[keyword - 1] + " has two slots");
        }
    }
    return found;
}

}  // namespace zul::devices
