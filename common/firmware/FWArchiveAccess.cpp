/*
 * Gives callers ordinary file paths for members of zip archives by extracting each requested
 * member to a temporary file. A reference has the form archive|member, and a text without a bar is
 * taken as a plain path. ExtractMember records its result in entries_ as archive|member|temp, and
 * later requests, reverse lookups and releases all work from that list. A temporary file stays on
 * disk until ReleaseMember, ReleaseFile or DeleteTempFiles removes it together with its entry.
 */
#include "FWArchiveAccess.h"

#include "HexCommentInfo.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace zul {

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which fits the read-only
    // opening.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle OpenArchive(const std::string& archive) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        // The message must be copied before zip_error_fini, because the text of zip_error_strerror
        // belongs to the error object.
        std::string text = "Cannot open the archive " + archive + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error(text);
    }
    return ZipHandle(z);
}

// A single write may take only part of the data or be interrupted by a signal, so the loop
// advances by what was taken and retries on EINTR. A size of 0 succeeds at once.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool IsArchiveRef(const std::string& text) { return text.find('|') != std::string::npos; }

// Without a bar find gives npos, and substr then returns the whole text.
std::string ArchivePart(const std::string& reference) { return reference.substr(0, reference.find('|')); }

// Takes both forms: "a.zip|x/b.hex" and "a.zip|x/b.hex|/tmp/icd1" each give "x/b.hex".
std::string MemberPart(const std::string& reference) {
    const size_t first = reference.find('|');
    if (first == std::string::npos) return reference;
    const size_t last = reference.rfind('|');
    if (last == first) return reference.substr(first + 1);
    return reference.substr(first + 1, last - first - 1);
}

// Meaningful for the three-part entries only; on a two-part reference the last part is the member.
std::string TempPart(const std::string& reference) {
    const size_t last = reference.rfind('|');
    return last == std::string::npos ? reference : reference.substr(last + 1);
}

std::string TFWArchiveAccess::NewTempFileName() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    std::string pattern = (folder / "icdXXXXXX").string();
    // mkstemp replaces the six X in place and creates the file, so the name is reserved and an
    // empty file already exists when the path is returned. The caller has to remove it.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("Internal error on getting temp file name");
    ::close(fd);
    return pattern;
}

// Appends to the list without clearing it. With hexOnly the extension is compared in upper case,
// so "boot.hex" and "BOOT.HEX" both count.
void TFWArchiveAccess::ListMembers(const std::string& archive, std::vector<std::string>& list, bool hexOnly) {
    ZipHandle z = OpenArchive(archive);
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name) continue;
        const std::string member = name;
        if (member.empty() || member.back() == '/') continue;  // folders are no members
        if (hexOnly) {
            const std::string ext = UpperAscii(std::filesystem::path(member).extension().string());
            if (ext != ".HEX") continue;
        }
        list.push_back(member);
    }
}

// Entries are stored in lower case, so the arguments are lowered before the comparison. The
// archive path is compared as text: two spellings of one path are two entries.
int TFWArchiveAccess::FindEntry(const std::string& archive, const std::string& member) const {
    const std::string a = LowerAscii(archive), m = LowerAscii(member);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (ArchivePart(entries_[i]) == a && MemberPart(entries_[i]) == m) return static_cast<int>(i);
    return -1;
}

std::string TFWArchiveAccess::ExtractMember(const std::string& archive, const std::string& member) {
    // A member already extracted is answered from the list without opening the archive, so
    // repeated requests share one temporary file.
    if (const int i = FindEntry(archive, member); i >= 0) return TempPart(entries_[static_cast<size_t>(i)]);
    ZipHandle z = OpenArchive(archive);
    // Ignoring case here matches the lower-case keys of entries_.
    const zip_int64_t index = zip_name_locate(z.get(), member.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0) throw std::runtime_error("The archive " + archive + " has no member " + member);
    zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(index), 0);
    if (!f) throw std::runtime_error("Cannot read " + member + " of the archive " + archive);
    const std::string temp = NewTempFileName();
    // The member's data goes into the new temporary file only; its stored path is never used.
    FILE* out = std::fopen(temp.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[8192];
    // A count of 0 is the regular end and leaves ok set; a negative count or a failed write clears
    // it. An empty member thus gives an empty file.
    while (ok) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = WriteAll(fileno(out), buffer, static_cast<size_t>(n));
    }
    zip_fclose(f);
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        throw std::runtime_error("Cannot extract " + member + " of the archive " + archive);
    }
    // Recorded only after full success, so an entry never names a partial file. The temporary path
    // keeps its case, because it is used to open and delete the file.
    entries_.push_back(LowerAscii(archive) + "|" + LowerAscii(member) + "|" + temp);
    return temp;
}

std::string TFWArchiveAccess::ResolveHexFile(const std::string& reference) {
    if (!IsArchiveRef(reference)) return reference;
    return ExtractMember(ArchivePart(reference), MemberPart(reference));
}

void TFWArchiveAccess::ReleaseMember(const std::string& archive, const std::string& member) {
    const int i = FindEntry(archive, member);
    if (i < 0) return;
    // The file goes first, as its path is known only from the entry erased next.
    std::remove(TempPart(entries_[static_cast<size_t>(i)]).c_str());
    entries_.erase(entries_.begin() + i);
}

void TFWArchiveAccess::ReleaseFile(const std::string& reference) {
    if (IsArchiveRef(reference)) ReleaseMember(ArchivePart(reference), MemberPart(reference));
}

// Each pass finds and erases the front entry, whose stored parts are already in lower case, so the
// loop ends.
void TFWArchiveAccess::DeleteTempFiles() {
    while (!entries_.empty()) ReleaseMember(ArchivePart(entries_.front()), MemberPart(entries_.front()));
}

// The comparison with the stored path is exact. The archive comes back in lower case, and an
// unknown file is returned unchanged.
std::string TFWArchiveAccess::ArchiveOfTempFile(const std::string& file) const {
    for (const std::string& e : entries_)
        if (TempPart(e) == file) return ArchivePart(e);
    return file;
}

std::string TFWArchiveAccess::EntryOfTempFile(const std::string& file) const {
    for (const std::string& e : entries_)
        if (TempPart(e) == file) return e;
    return file;
}

// One object for the whole program, built on the first call: a release by one caller removes the
// file for all who hold its path.
TFWArchiveAccess& GetFWArchiveAccess() {
    static TFWArchiveAccess access;
    return access;
}

}  // namespace zul
