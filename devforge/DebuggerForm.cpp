// ICD Information's values: read from a debugger record, the read-algorithm rows, the executive
// load, and the record written back where the values changed.
#include "DebuggerForm.h"

#include "AsciiCase.h"
#include "DeviceDatabase.h"
#include "DeviceFileImage.h"
#include "FormRules.h"
#include "LoadDate.h"
#include "Messages.h"

#include <cstdio>

namespace zul {

namespace {

namespace d = debugger_field;

constexpr int kEntries = DEBUGGER_RECORD::kReadAlgorithmEntries;
constexpr size_t kStyleLetter = 4;  // the letter's place in "@ICD?"

// The constructor keeps this result twice, as the editable values and as shown_, and Apply
// compares the two field by field. A conversion added here therefore needs its counterpart there,
// or edits to the field are lost. Stored fuse entries of 0 are skipped, so 5, 0, 7 shows as two
// names with no gap.
DebuggerValues readValues(const DEBUGGER_RECORD& r, std::string_view keywordText) {
    DebuggerValues v;
    v.name = r.name().substr(r.name().starts_with("@") ? 1 : 0);
    v.debugStart = r.get(d::debug_start);
    v.debugSize = r.get(d::debug_size);
    v.romStart = r.get(d::rrstart);
    v.romEnd = r.get(d::rromend);
    v.wAddress = r.get(d::waddress);
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j) v.reservedRam[j] = r.reservedRam(j);
    // The record numbers its read-algorithm entries from 1, the array from 0.
    for (int e = 0; e < kEntries; ++e) v.entries[e] = r.readAlgorithm(e + 1);
    for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount; ++j) {
        if (r.forcedFuse(j) == 0) continue;
        if (!v.forcedFuses.empty()) v.forcedFuses += ", ";
        v.forcedFuses += GetKeywordName(keywordText, r.forcedFuse(j));
    }
    return v;
}

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Text made up of nothing but separators becomes empty, which Apply takes as "no more words".
void dropSeparators(std::string& text) {
    size_t n = 0;
    while (n < text.size() && isSeparator(text[n])) ++n;
    text.erase(0, n);
}

// The result counts from 1, so that 0 is free to mean "not in the list"; the third name gives 3.
// The comparison is exact, which is why Apply upper-cases the text first, and the first of equal
// names wins.
int keywordIndexOf(std::string_view keywordText, const std::string& name) {
    const std::vector<std::string> names = KeywordNames(keywordText);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i + 1);
    return 0;
}

// "ICD" and one letter A..Z begins the name of every debugger style.
bool isStyleName(const std::string& name) {
    // Expects the name upper-cased and without "@". Anything may follow the letter, so "ICDB2"
    // passes as well as "ICDB".
    return name.size() >= 4 && name.starts_with("ICD") && name[3] >= 'A' && name[3] <= 'Z';
}

}  // namespace

StyleChips ChipsOfStyle(DeviceDatabase& database, char styleLetter) {
    StyleChips chips;
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& part) {
            // Adding 64 turns the type number into a letter: 1 gives 65, "A", and 4 gives 68, "D".
            // A type of 0 gives 64, which is "@", so such a part belongs to no lettered style.
            if (part.name().empty() || part.get(device_field::icd_type) + 64 != static_cast<unsigned char>(styleLetter))
                return true;
            chips.names.push_back(part.name());
            // Overwritten at each match, so the last matching part decides.
            chips.pic18 = part.isPic18();
            return true;
        },
        familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyUC) | familyBit(FamilyPic18));
    return chips;
}

// Members are initialised in the order of their declaration, not of this list. values comes first
// and reads the parameter keywordText before it is moved from; shown_ comes last and copies the
// finished values. Reordering the members in the class could break either.
DebuggerForm::DebuggerForm(const DEBUGGER_RECORD& record, std::string keywordText, StyleChips chips)
    : values(readValues(record, keywordText)),
      image_(record),
      keywordText_(std::move(keywordText)),
      chips_(std::move(chips)),
      shown_(values) {}

std::vector<ReadAlgorithmRow> DebuggerForm::Rows() const {
    std::vector<ReadAlgorithmRow> rows;
    for (int e = 0; e < kEntries;) {
        // The second entry of a pair is stepped over without a look at its own how. With an alias
        // in entry 0 the rows start {0, 2} and go on at entry 2. An alias in the very last entry
        // has no partner and forms a row of one.
        const int n = values.entries[e].how == kHowUseAlias && e + 1 < kEntries ? 2 : 1;
        rows.push_back({e, n});
        e += n;
    }
    return rows;
}

// A row number outside the table, such as -1 for no selection, changes nothing.
void DebuggerForm::InsertRow(int row) {
    const std::vector<ReadAlgorithmRow> rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    const int e = rows[row].entry;
    // Runs from the end downwards so that each entry is copied before it is overwritten; upwards,
    // entry e would be repeated to the end.
    for (int k = kEntries - 1; k > e; --k) values.entries[k] = values.entries[k - 1];
    values.entries[e].how = 0;
}

void DebuggerForm::RemoveRow(int row) {
    const std::vector<ReadAlgorithmRow> rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    const int e = rows[row].entry, n = rows[row].entries;
    // Runs upwards for the same reason. Removing an alias pair at entry 2 copies entry 4 to 2, 5
    // to 3 and so on; the last two entries have no source and stay as they are.
    for (int k = e; k + n < kEntries; ++k) values.entries[k] = values.entries[k + n];
}

// Loads into a copy and takes it over only when there was no error and at least one byte arrived,
// so a failed load leaves the earlier image, date and count as they were. The window comes from
// the edited values, not from shown_. Nothing reaches the file until Apply's record is written.
ExecutiveLoad DebuggerForm::LoadExecutive(const std::string& hexText, double fileDate) {
    DEBUGGER_RECORD loaded = image_;
    ExecutiveLoad result = LoadExecutiveHex(hexText, values.debugStart, values.debugSize, chips_.pic18, loaded);
    if (result.error.empty() && result.count > 0) {
        loaded.setLoadDate(fileDate);
        loaded.set(d::load_count, static_cast<uint16_t>(result.count));
        image_ = loaded;
    }
    return result;
}

// The qualifier is needed: inside the class the plain name finds this member, which hides the free
// function.
std::string DebuggerForm::LoadDateText() const { return zul::LoadDateText(image_.loadDate()); }

std::string DebuggerForm::LoadCountText() const {
    char text[24];
    // At least three hex digits: 16 gives "010h bytes" and 512 gives "200h bytes".
    std::snprintf(text, sizeof text, "%03Xh bytes", static_cast<unsigned>(image_.get(d::load_count)));
    return text;
}

std::vector<std::string> DebuggerForm::Problems(const std::vector<std::string>& otherNames) const {
    std::vector<std::string> problems;
    // An unchanged name is not checked, so a record can be saved under the name it already has.
    if (values.name == shown_.name) return problems;
    const std::string name = UpperCaseAscii(values.name);
    if (!isStyleName(name)) {
        problems.push_back("The name \"" + values.name + "\" is no debugger style: it begins with ICD and a letter.");
    } else if (name.size() + 1 > kNameCapacity) {
        // The "@" that Apply puts in front takes one place of the name's capacity.
        problems.push_back("The name \"" + values.name + "\" is longer than 14 characters.");
    } else {
        // Only "@ICD" and the letter count: "ICDB2" clashes with "@ICDB" and with "@ICDB7". Each
        // clash adds its own message.
        for (const std::string& other : otherNames)
            if (other.size() > kStyleLetter &&
                other.compare(0, kStyleLetter + 1, "@" + name.substr(0, kStyleLetter)) == 0)
                problems.push_back("The style " + name.substr(0, kStyleLetter) + " is already defined (" +
                                   other.substr(1) + ").");
    }
    return problems;
}

// Starts from image_, which holds any executive loaded since opening, and writes just the fields
// that differ from shown_. The form itself stays unchanged.
DEBUGGER_RECORD DebuggerForm::Apply(std::vector<std::string>& messages) const {
    DEBUGGER_RECORD r = image_;
    const DebuggerValues& v = values;
    const DebuggerValues& s = shown_;
    if (v.name != s.name) r.setName("@" + UpperCaseAscii(v.name));
    if (v.debugStart != s.debugStart) r.set(d::debug_start, v.debugStart);
    if (v.debugSize != s.debugSize) r.set(d::debug_size, v.debugSize);
    if (v.romStart != s.romStart) r.set(d::rrstart, v.romStart);
    if (v.romEnd != s.romEnd) r.set(d::rromend, v.romEnd);
    if (v.wAddress != s.wAddress) r.set(d::waddress, v.wAddress);
    for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j)
        if (v.reservedRam[j] != s.reservedRam[j]) r.setReservedRam(j, v.reservedRam[j]);
    for (int e = 0; e < kEntries; ++e)
        if (v.entries[e] != s.entries[e]) r.setReadAlgorithm(e + 1, v.entries[e]);
    // Without an edit the stored fuse entries stay as they are, including zeros between them that
    // the text does not show.
    if (v.forcedFuses == s.forcedFuses) return r;

    // Forced fuses: words separated by commas, blanks or tabs; each word takes the next entry,
    // its keyword index when the list has it, 0 when not.
    std::string text = UpperCaseAscii(v.forcedFuses);
    dropSeparators(text);
    for (int j = 0; j < DEBUGGER_RECORD::kForcedFuseCount; ++j) {
        // Cleared first, and the loop goes on after the text runs out, so entries left over from a
        // longer old list become 0.
        r.setForcedFuse(j, 0);
        if (text.empty()) continue;
        size_t end = 0;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        const std::string word = text.substr(0, end);
        const int index = keywordIndexOf(keywordText_, word);
        // An unknown word still uses up its entry. If AAA is third in the list and BBB is missing,
        // "AAA, BBB" stores 3, then 0 with a message, then zeros.
        if (index == 0) messages.push_back(word + " is not a valid fuse");
        r.setForcedFuse(j, static_cast<uint8_t>(index));
        text.erase(0, end);
        dropSeparators(text);
    }
    // Whatever is left in text found no entry.
    if (!text.empty()) messages.push_back("Only 10 forced fuses are kept: " + text + " is not stored");
    return r;
}

bool SaveDebuggerForm(DeviceDatabase& database, const DebuggerForm& form, MessagePresenter& presenter) {
    // The walk over the other styles reads the file again, which may have been damaged meanwhile.
    try {
        std::vector<std::string> otherNames;
        database.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& r) {
            // Skips the form's own record by the name it was opened with; the edited name may
            // belong to another record and has to be compared.
            if (r.name() != "@" + form.shown().name) otherNames.push_back(r.name());
            return true;
        });
        const std::vector<std::string> problems = form.Problems(otherNames);
        if (!problems.empty()) {
            ShowErrorMessage(presenter, NotSavedText(form.shown().name, problems));
            return false;
        }
        std::vector<std::string> messages;
        const DEBUGGER_RECORD record = form.Apply(messages);
        // These warnings do not stop the save; the record is written after they are closed.
        for (const std::string& m : messages) presenter.show(m, "ICD Information", MessageKind::Warning, ButtonSet::Ok);
        // Goes to the record last found through this database object, so the caller must have
        // looked up the form's record on it beforehand.
        database.RewriteFoundRecord(record);
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter, e.what());
        return false;
    }
    return true;
}

}  // namespace zul
