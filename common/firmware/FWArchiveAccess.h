// Firmware archives: zip files (".fw") whose members are firmware HEX images.
//
// In: archive references ("archive|member") and archive paths. Out: the archive's member names and
// each member extracted into a fresh temporary file (made by mkstemp with the prefix "icd" in the
// system's temporary folder), found by its name in the archive and never written under its stored
// path. Extraction entries ("archive|member|temporary file") are remembered so that a member is
// extracted once; releasing an entry deletes its file. Archive and member parts are compared without
// regard to case; the temporary path is kept as made (it names a file on a case-sensitive system).
// Errors of the archive (missing archive, missing member) are thrown as std::runtime_error.
#pragma once

#include <string>
#include <vector>

namespace zul {

bool IsArchiveRef(const std::string& text);
// The parts of a reference: before the first "|"; between the first and the last "|" (or after the
// only one); after the last "|" (each the whole text when it holds no "|").
std::string ArchivePart(const std::string& reference);
std::string MemberPart(const std::string& reference);
std::string TempPart(const std::string& reference);

class TFWArchiveAccess {
public:
    TFWArchiveAccess() = default;
    ~TFWArchiveAccess() { DeleteTempFiles(); }
    TFWArchiveAccess(const TFWArchiveAccess&) = delete;
    TFWArchiveAccess& operator=(const TFWArchiveAccess&) = delete;

    void ListMembers(const std::string& archive, std::vector<std::string>& list, bool hexOnly);
    std::string ExtractMember(const std::string& archive, const std::string& member);
    std::string ResolveHexFile(const std::string& reference);
    void ReleaseMember(const std::string& archive, const std::string& member);
    void ReleaseFile(const std::string& reference);
    void DeleteTempFiles();
    std::string ArchiveOfTempFile(const std::string& file) const;
    std::string EntryOfTempFile(const std::string& file) const;
    const std::vector<std::string>& Entries() const { return entries_; }

    // A new empty file in the temporary folder, prefix "icd"; throws "Internal error on getting temp
    // file name" when none can be made.
    static std::string NewTempFileName();

private:
    int FindEntry(const std::string& archive, const std::string& member) const;
    std::vector<std::string> entries_;
};

// The program's one archive access, made on first use.
TFWArchiveAccess& GetFWArchiveAccess();

}  // namespace zul
