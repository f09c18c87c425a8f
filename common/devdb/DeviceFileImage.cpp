// A whole devices.dat in memory: records, the keyword list of records 0 and 1, atomic saving.
#include "DeviceFileImage.h"

#include "IniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zul {

namespace {

// The other two bytes of each record are its mark, so both records together hold 2 x 1,022 = 2,044
// bytes.
constexpr size_t kKeywordRecordText = kRecordSize - 2;  // 1,022 bytes of list in each keyword record

bool hasMark(const DeviceFileRecord& r, char second) { return r.bytes[0] == '@' && r.bytes[1] == second; }

// Changes only the ASCII letters a to z, whatever the locale; other bytes stay as they are.
std::string upperCased(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

// Takes bytes of any length, even none or a partial last record. Damage shows up only when a
// record is read or written.
DeviceFileImage::DeviceFileImage(std::string bytes, std::string sourceName)
    : bytes_(std::move(bytes)), sourceName_(std::move(sourceName)) {}

DeviceFileImage DeviceFileImage::newDatabase(std::string sourceName) {
    DeviceFileImage image(std::string(), std::move(sourceName));
    // Makes both keyword records exist, 2,048 bytes in all, so that writeKeywordList overwrites
    // them in place. Reading the result back gives an empty list and 2 as the first record after
    // it.
    image.bytes_.assign(2 * kRecordSize, '\0');
    image.writeKeywordList("");
    return image;
}

std::optional<DeviceFileImage> DeviceFileImage::load(const std::string& path) {
    struct stat st {};
    // A directory is treated like a missing file, because on some systems a stream can open one
    // and fail only when reading.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw DeviceDatabaseError(path + ": cannot be read: " + std::strerror(errno));
    // An empty file gives an image without bytes, not nullopt; ReadKeywordList and loadForWriting
    // refuse it.
    return DeviceFileImage(std::move(content).str(), path);
}

DeviceFileRecord DeviceFileImage::readRecord(size_t k) const {
    size_t start = k * kRecordSize;
    if (k >= recordCount())
        throw DeviceDatabaseError(sourceName_ + ": record " + std::to_string(k) + " is past the end of the file (" +
                                  std::to_string(recordCount()) + " records)");
    // recordCount rounds up, so the test above ensures that start lies inside the bytes and this
    // subtraction cannot wrap. In a file of 2,500 bytes, record 2 starts at 2,048, has 452 bytes
    // and is refused.
    if (bytes_.size() - start < kRecordSize)
        throw DeviceDatabaseError(sourceName_ + ": record " + std::to_string(k) + " is cut short (" +
                                  std::to_string(bytes_.size() - start) +
                                  " of 1024 bytes); the device database is damaged");
    DeviceFileRecord r;
    std::memcpy(r.bytes.data(), bytes_.data() + start, kRecordSize);
    return r;
}

// name() cuts an overlong length to the room there is, so without this check a damaged record
// would pass under a plausible name.
std::string DeviceFileImage::checkedName(size_t k, const DeviceFileRecord& record) const {
    if (!record.nameIsValid())
        throw DeviceDatabaseError(sourceName_ + ": record " + std::to_string(k) + " has a name of " +
                                  std::to_string(record.bytes[512]) +
                                  " characters, more than 15; the device database is damaged");
    return record.name();
}

size_t DeviceFileImage::ReadKeywordList(std::string& text) const {
    text.clear();
    if (bytes_.empty()) throw DeviceDatabaseError(sourceName_ + ": the file is empty, not a device database");
    DeviceFileRecord first = readRecord(0);
    // Record 0 is then no keyword record, yet it is still passed over: walks start at 1 with an
    // empty list.
    if (!hasMark(first, '3')) return 1;
    if (recordCount() < 2)
        throw DeviceDatabaseError(sourceName_ +
                                  ": the second keyword record is missing; the device database is damaged");
    DeviceFileRecord second = readRecord(1);
    std::string raw(reinterpret_cast<const char*>(first.bytes.data() + 2), kKeywordRecordText);
    // The two parts are joined without a gap, so a name may begin in record 0 and end in record 1.
    // Without its mark, record 1 adds nothing to the list.
    if (hasMark(second, 'A')) raw.append(reinterpret_cast<const char*>(second.bytes.data() + 2), kKeywordRecordText);
    // Names each ended by a NUL; an empty name ends the list.
    for (const std::string& name : KeywordNames(raw)) {
        text += name;
        text += '\0';
    }
    return 2;
}

// Stores the text as it comes; the caller must already have ended each name with a NUL.
void DeviceFileImage::writeKeywordList(std::string_view text) {
    if (text.size() > kKeywordTextLimit)
        throw DeviceDatabaseError(sourceName_ + ": the keyword list would take " + std::to_string(text.size()) +
                                  " bytes, more than the 2,044 its two records hold");
    DeviceFileRecord first, second;
    first.bytes[0] = '@';
    first.bytes[1] = '3';
    second.bytes[0] = '@';
    second.bytes[1] = 'A';
    // A text of 1,100 bytes puts 1,022 in the first record and the other 78 in the second.
    size_t inFirst = std::min(text.size(), kKeywordRecordText);
    std::memcpy(first.bytes.data() + 2, text.data(), inFirst);
    if (text.size() > inFirst) std::memcpy(second.bytes.data() + 2, text.data() + inFirst, text.size() - inFirst);
    writeRecord(0, first);
    writeRecord(1, second);
}

size_t DeviceFileImage::firstFreeSlot(size_t from) const {
    // Rounds down, unlike recordCount, so a last record that is cut short is not read here and
    // cannot throw.
    size_t count = bytes_.size() / kRecordSize;
    for (size_t k = from; k < count; ++k)
        if (readRecord(k).isFreeSlot()) return k;
    return recordCount();
}

void DeviceFileImage::writeRecord(size_t k, const DeviceFileRecord& record) {
    // Appending behind a partial record would put the new one off the 1,024-byte grid on which
    // readRecord looks for it.
    if (hasCutShortRecord())
        throw DeviceDatabaseError(sourceName_ + ": the last record is cut short; the device database is damaged "
                                                "and is not written");
    if (k >= kMaxRecords)
        throw DeviceDatabaseError(sourceName_ + ": record " + std::to_string(k) +
                                  " is past the 65,536 records a device database can hold");
    // Only the next position may be appended, so no gap of unwritten records can arise.
    if (k > recordCount())
        throw DeviceDatabaseError(sourceName_ + ": record " + std::to_string(k) + " is past the end of the file");
    // The added bytes are filled by the copy that follows.
    if (k == recordCount()) bytes_.resize(bytes_.size() + kRecordSize);
    std::memcpy(bytes_.data() + k * kRecordSize, record.bytes.data(), kRecordSize);
}

void DeviceFileImage::save(const std::string& path) const {
    std::string error;
    if (!writeFileAtomically(path, bytes_, &error)) throw DeviceDatabaseError(error);
}

std::vector<std::string> KeywordNames(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        // A last name without a NUL still counts and runs to the end of the text.
        if (end == std::string_view::npos) end = text.size();
        // AB, NUL, CD, NUL, NUL, X gives the names AB and CD; X lies behind the empty name and is
        // ignored.
        if (end == start) break;
        names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string GetKeywordName(std::string_view text, int index) {
    // The index-th of the names KeywordNames gives, found without copying the others.
    if (index < 1) return {};
    size_t start = 0;
    for (int k = 1; start < text.size(); ++k) {
        size_t end = text.find('\0', start);
        if (end == std::string_view::npos) end = text.size();
        // Must stop at the same place as KeywordNames, or the indexes of the two would differ.
        if (end == start) break;
        if (k == index) return std::string(text.substr(start, end - start));
        start = end + 1;
    }
    return {};
}

int AddKeywordToText(std::string& text, std::string_view name) {
    std::string upper = upperCased(name);
    if (upper.empty()) throw DeviceDatabaseError("an empty keyword cannot be added: it would end the keyword list");
    if (upper.find('\0') != std::string::npos) throw DeviceDatabaseError("a keyword cannot hold a NUL character");
    std::vector<std::string> names = KeywordNames(text);
    // Compares with the names as stored. This comes before the limit tests, so a name already
    // present is still found in a full list.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == upper) return static_cast<int>(i + 1);
    if (names.size() >= static_cast<size_t>(kMaxKeywords))
        throw DeviceDatabaseError("the keyword " + upper +
                                  " cannot be added: the list already holds 255 keywords, "
                                  "the most a part record can refer to");
    // The text as the reader gives it: every name ended by a NUL.
    std::string grown;
    // Adds the NUL as a character; a string literal holding only a NUL would count as empty and
    // append nothing.
    for (const std::string& n : names) grown += n + '\0';
    grown += upper + '\0';
    if (grown.size() > kKeywordTextLimit)
        throw DeviceDatabaseError("the keyword " + upper + " cannot be added: the keyword list would take " +
                                  std::to_string(grown.size()) + " bytes, more than the 2,044 its two records hold");
    // Assigned after the last check, so the caller's text is unchanged whenever this throws. With
    // three names before, the new index is 4.
    text = std::move(grown);
    return static_cast<int>(names.size() + 1);
}

}  // namespace zul
