/*
 * Reads the driver's tab-separated verification report in two independent passes, one for the
 * window and one for text. Both split the report into lines and walk them with the same section
 * counter: an empty line moves from program memory to data memory and then to configuration, where
 * groups take four lines each. The window pass caps the memory rows and pairs up fuse names; the
 * text pass keeps every memory row but only those configuration rows that differ. A change to the
 * report's layout has to be made in both walks.
 */
#include "Verification.h"

#include <sstream>

namespace zul {

namespace {

// CR, LF and CR LF each end one line, and empty lines are kept because they separate the sections.
// "a\r\n\r\nb" gives "a", "" and "b"; a line end at the very end of the text adds no further empty
// line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CR LF pair; otherwise each such pair would yield an extra
            // empty line and advance the section too early.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Splits at tabs and keeps empty fields, so a line with n tabs gives n + 1 fields and an empty
// line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string f;
    for (char c : line) {
        if (c == '\t') {
            fields.push_back(f);
            f.clear();
        } else {
            f += c;
        }
    }
    fields.push_back(f);
    return fields;
}

// Counts fields from 1, so n must be at least 1; a field past the end reads as empty, which lets
// short rows through.
std::string Field(const std::vector<std::string>& f, size_t n) { return n <= f.size() ? f[n - 1] : std::string(); }

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

VerificationReport ParseVerificationReport(const std::string& report) {
    VerificationReport r;
    const std::vector<std::string> lines = SplitLines(report);
    int section = 0;  // 0 program, 1 data, 2 configuration
    int counters[2] = {0, 0};
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        // Only the first two empty lines change the section. A report that starts with two of them
        // has no memory rows and goes straight to configuration.
        if (line.empty() && section < 2) {
            ++section;
            ++i;
            continue;
        }
        if (section < 2) {
            auto& rows = section == 0 ? r.program : r.data;
            // Counts each memory section separately: rows 1 to 199 are stored, row 200 becomes the
            // marker and later rows are read but dropped.
            const int count = ++counters[section];
            if (count == 200)
                rows.push_back({"****", "****", "****", "Additional verification errors not shown"});
            else if (count < 200) {
                const auto f = Fields(line);
                rows.push_back({Field(f, 1), Field(f, 2), Field(f, 3), ""});
            }
            ++i;
            continue;
        }
        if (line.empty()) {
            ++i;
            continue;
        }
        // A group: two byte rows, the actual fuse names, the expected fuse names.
        for (size_t k = 0; k < 2 && i + k < lines.size(); ++k) {
            const auto f = Fields(lines[i + k]);
            r.actualMemo += Field(f, 2) + " ";
            r.expectedMemo += Field(f, 3) + " ";
        }
        // Remembers where this group's fuses begin, so that its expected names are paired with its
        // own actual names and not with those of an earlier group.
        const size_t first = r.fuses.size();
        // A blank line would split into an empty name and add an empty pair, hence the test.
        if (i + 2 < lines.size() && !IsBlank(lines[i + 2]))
            for (const std::string& name : Fields(lines[i + 2])) r.fuses.push_back({name, "", false});
        if (i + 3 < lines.size() && !IsBlank(lines[i + 3])) {
            const std::vector<std::string> expected = Fields(lines[i + 3]);
            // Pairs by position. With two actual and three expected names, the third gets a pair
            // with an empty actual name; an actual name without a partner keeps hasExpected false
            // and so never counts as a mismatch.
            for (size_t k = 0; k < expected.size(); ++k) {
                const std::string& name = expected[k];
                if (first + k < r.fuses.size()) {
                    r.fuses[first + k].expected = name;
                    r.fuses[first + k].hasExpected = true;
                } else {
                    r.fuses.push_back({"", name, true});
                }
            }
        }
        i += 4;
    }
    r.page = !r.program.empty() ? VerificationReport::ProgramPage
             : !r.data.empty()  ? VerificationReport::DataPage
                                : VerificationReport::ConfigurationPage;
    return r;
}

void ShowVerificationResults(IVerificationView& view, const std::string& report) {
    if (report.empty()) return;
    view.ShowReport(report);
}

namespace {

// The report's differing rows: section name, address, value read, value expected.
struct Difference {
    std::string section, address, actual, expected;
};

// Walks the report like the parser above but without the limit of 199 rows, so counts made from it
// cover the whole report.
std::vector<Difference> Differences(const std::string& report) {
    std::vector<Difference> rows;
    const std::vector<std::string> lines = SplitLines(report);
    int section = 0;
    for (size_t i = 0; i < lines.size();) {
        if (lines[i].empty() && section < 2) {
            ++section;
            ++i;
            continue;
        }
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        const auto f = Fields(lines[i]);
        if (section < 2) {
            rows.push_back({section == 0 ? "program memory" : "data EEPROM", Field(f, 1), Field(f, 2), Field(f, 3)});
            ++i;
            continue;
        }
        // a configuration group: two byte rows, then the two keyword lines
        for (size_t k = 0; k < 2 && i + k < lines.size(); ++k) {
            const auto row = Fields(lines[i + k]);
            // Configuration rows are listed even when they match, so equal ones are dropped here;
            // memory rows are taken as they come.
            if (Field(row, 2) != Field(row, 3))
                rows.push_back({"configuration", Field(row, 1), Field(row, 2), Field(row, 3)});
        }
        i += 4;
    }
    return rows;
}

// Compares two hexadecimal digits at a time: "3FFE" against "3FFF" has equal "3F" and differing
// "FE" and "FF", which makes 1. Values of at most two digits, or of unequal length, count as 1
// without a comparison.
size_t BytesOf(const Difference& d) {
    if (d.actual.size() <= 2 || d.actual.size() != d.expected.size()) return 1;
    size_t n = 0;
    for (size_t at = 0; at + 2 <= d.actual.size(); at += 2)
        if (d.actual.compare(at, 2, d.expected, at, 2) != 0) ++n;
    return n;
}

}  // namespace

size_t DifferingBytes(const std::string& report) {
    size_t n = 0;
    for (const Difference& d : Differences(report)) n += BytesOf(d);
    return n;
}

std::string VerificationFailureText(const std::string& report, size_t maxRows) {
    const std::vector<Difference> rows = Differences(report);
    // Counts over all rows, so the total in the first line does not depend on maxRows.
    const size_t bytes = DifferingBytes(report);
    std::string text =
        "Verification failed: " + std::to_string(bytes) + (bytes == 1 ? " byte differs" : " bytes differ");
    for (size_t i = 0; i < rows.size() && i < maxRows; ++i)
        text += "\n" + rows[i].section + " " + rows[i].address + ": read " + rows[i].actual + ", expected " +
                rows[i].expected;
    // The test also keeps the unsigned subtraction from wrapping. With 105 rows and a limit of 100
    // the last line says 5 more.
    if (rows.size() > maxRows) text += "\n(" + std::to_string(rows.size() - maxRows) + " more rows)";
    return text;
}

}  // namespace zul
