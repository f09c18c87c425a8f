// Look-ups in devices.dat and the editor's writes, each on a fresh read of the whole file.
#include "DeviceDatabase.h"

#include <algorithm>

namespace zul {

namespace {

// Debugger walks start here whatever record 0 holds; part look-ups start where ReadKeywordList
// says, which is 1 when record 0 has no keyword mark.
constexpr size_t kFirstRecordAfterKeywords = 2;

// Style 1 gives code 65 and so "@ICDA", style 26 gives "@ICDZ". The caller checks the range of n
// first.
std::string debuggerStyleName(int n) { return std::string("@ICD") + static_cast<char>(64 + n); }

}  // namespace

void DeviceDatabase::SetDeviceFile(std::string path) {
    path_ = std::move(path);
    keywordText_.clear();
    found_.reset();
}

// The zul:: qualifier is needed: inside the class the plain name finds this member, not the free
// function that takes the text.
std::string DeviceDatabase::GetKeywordName(int index) const { return zul::GetKeywordName(keywordText_, index); }

std::optional<size_t> DeviceDatabase::foundPosition() const {
    if (!found_) return std::nullopt;
    return found_->position;
}

bool DeviceDatabase::FindDeviceRecord(std::string_view name, DEVICE_RECORD& record) {
    return findByName(name, record, true);
}

bool DeviceDatabase::FindNamedRecord(std::string_view name, DeviceFileRecord& record) {
    return findByName(name, record, false);
}

// Clears the result, the remembered position and the keyword list before the file is opened, so
// every failing exit, a throw included, leaves nothing from an earlier look-up.
bool DeviceDatabase::findByName(std::string_view name, DeviceFileRecord& record, bool partsOnly) {
    record = DeviceFileRecord();
    found_.reset();
    keywordText_.clear();
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path_);
    if (!image) return false;
    size_t k = image->ReadKeywordList(keywordText_);
    // Tested only after the keyword list is loaded, so a refused name still refreshes the list.
    // Without the empty test, a record with an empty name would match.
    if (name.empty() || (partsOnly && name.front() == '@')) return false;
    for (; k < image->recordCount(); ++k) {
        DeviceFileRecord candidate = image->readRecord(k);
        // checkedName throws on an overlong name, so damage in a record before the match stops the
        // search. Records after the match are not looked at.
        if (image->checkedName(k, candidate) != name) continue;
        record = candidate;
        // The name is kept with the position so that RewriteFoundRecord can tell whether the slot
        // still holds the same record.
        found_ = Found{k, std::string(name)};
        return true;
    }
    return false;
}

bool DeviceDatabase::FindDebuggerRecord(int n, DEBUGGER_RECORD& record) {
    record = DEBUGGER_RECORD();
    found_.reset();
    if (n < 1 || n > 26) return false;
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path_);
    if (!image) return false;
    const std::string wanted = debuggerStyleName(n);
    for (size_t k = kFirstRecordAfterKeywords; k < image->recordCount(); ++k) {
        DeviceFileRecord candidate = image->readRecord(k);
        std::string candidateName = image->checkedName(k, candidate);
        if (!candidateName.starts_with(wanted)) continue;
        record = DEBUGGER_RECORD(candidate);
        // Keeps the whole name, not just the five characters compared, because RewriteFoundRecord
        // compares whole names.
        found_ = Found{k, candidateName};
        return true;
    }
    return false;
}

bool DeviceDatabase::ForEachDeviceRecord(const std::function<bool(const DEVICE_RECORD&)>& callback,
                                         FamilySet families) {
    keywordText_.clear();
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path_);
    if (!image) return true;
    bool answer = true;
    for (size_t k = image->ReadKeywordList(keywordText_); k < image->recordCount() && answer; ++k) {
        DEVICE_RECORD candidate(image->readRecord(k));
        if (candidate.nameBeginsWithAt()) continue;
        uint8_t family = candidate.get(device_field::family);
        // The range test must come first: a family byte can be as high as 255, and shifting 1u
        // that far is undefined. Family 7 needs bit 0x80 in the set.
        if (family >= 8 || !(families & (1u << family))) continue;
        // Called only for its throw, so that a callback never gets a record whose name length is
        // damaged.
        image->checkedName(k, candidate);
        answer = callback(candidate);
    }
    return answer;
}

bool DeviceDatabase::ForEachDebuggerRecord(const std::function<bool(const DEBUGGER_RECORD&)>& callback) {
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path_);
    if (!image) return true;
    // Records 0 and 1 hold no debugger record, but they are read as the other walks read them, so
    // that damage there is reported here as well instead of giving an empty list.
    std::string keywords;
    const size_t skipped = std::min(kFirstRecordAfterKeywords, image->recordCount());
    // Reads record 1 when ReadKeywordList returned 1 and so has not read it itself. When it
    // returned 2, the loop does nothing. The min above keeps a one-record file from being read
    // past its end.
    for (size_t k = image->ReadKeywordList(keywords); k < skipped; ++k) image->readRecord(k);
    bool answer = true;
    for (size_t k = kFirstRecordAfterKeywords; k < image->recordCount() && answer; ++k) {
        DEBUGGER_RECORD candidate(image->readRecord(k));
        if (!image->checkedName(k, candidate).starts_with("@ICD")) continue;
        answer = callback(candidate);
    }
    return answer;
}

// Common first step of the writers. It gives them a fresh image of the file in which every record
// has been read once, so they change current contents and not what an earlier look-up saw.
DeviceFileImage DeviceDatabase::loadForWriting() const {
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path_);
    if (!image) throw DeviceDatabaseError(path_ + ": the device database does not exist or cannot be opened");
    if (image->bytes().empty()) throw DeviceDatabaseError(path_ + ": the file is empty, not a device database");
    if (image->hasCutShortRecord())
        throw DeviceDatabaseError(path_ + ": the last record is cut short; the device database is damaged "
                                          "and is not written");
    // Any other damage a look-up would report, wherever it lies: every record is read as the walks
    // read it. The reader's text ends "the device database is damaged".
    try {
        std::string keywords;
        for (size_t k = image->ReadKeywordList(keywords); k < image->recordCount(); ++k)
            image->checkedName(k, image->readRecord(k));
    } catch (const DeviceDatabaseError& e) {
        throw DeviceDatabaseError(std::string(e.what()) + " and is not written");
    }
    // The move is needed to avoid copying the whole file, since *image names an object inside the
    // optional.
    return std::move(*image);
}

void DeviceDatabase::CheckWritable() const { loadForWriting(); }

int DeviceDatabase::AddKeyword(std::string_view name) {
    DeviceFileImage image = loadForWriting();
    std::string text;
    if (image.ReadKeywordList(text) != kFirstRecordAfterKeywords)
        throw DeviceDatabaseError(path_ + ": record 0 is not a keyword record, so no keyword can be added");
    size_t before = text.size();
    int index = AddKeywordToText(text, name);
    // AddKeywordToText leaves the text alone when the name exists and makes it longer when it adds
    // one, so equal sizes mean there is nothing to save.
    if (text.size() != before) {
        image.writeKeywordList(text);
        image.save(path_);
    }
    // Set after the save, so a failed write leaves the list of the last look-up in place.
    keywordText_ = std::move(text);
    return index;
}

void DeviceDatabase::AddRecord(const DeviceFileRecord& record) {
    DeviceFileImage image = loadForWriting();
    if (!record.nameIsValid()) throw DeviceDatabaseError("a record with a name longer than 15 characters is not added");
    std::string ignored;
    size_t position = image.firstFreeSlot(image.ReadKeywordList(ignored));
    image.writeRecord(position, record);
    image.save(path_);
    // Remembered only once the save has succeeded; a following RewriteFoundRecord then goes to the
    // new record.
    found_ = Found{position, record.name()};
}

void DeviceDatabase::RewriteFoundRecord(const DeviceFileRecord& record) {
    if (!found_) throw DeviceDatabaseError(path_ + ": no record was found to rewrite; the last look-up failed");
    if (!record.nameIsValid())
        throw DeviceDatabaseError("a record with a name longer than 15 characters is not written");
    DeviceFileImage image = loadForWriting();
    // The count is tested first because the file may have shrunk, and readRecord would then throw
    // a text that does not tell the user about the change.
    if (found_->position >= image.recordCount() ||
        image.checkedName(found_->position, image.readRecord(found_->position)) != found_->name)
        throw DeviceDatabaseError(path_ + ": record " + std::to_string(found_->position) + " is no longer \"" +
                                  found_->name + "\"; the file changed since it was read, nothing was written");
    image.writeRecord(found_->position, record);
    image.save(path_);
    // The new record may carry another name. Without this update a second rewrite would compare
    // the old name and refuse.
    found_->name = record.name();
}

}  // namespace zul
