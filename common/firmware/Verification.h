// The driver's verification report as the verification window shows it.
//
// In: the tab-separated report (program-memory rows, an empty line, data-memory rows, an empty line,
// then the configuration section in groups of four lines). Out: the rows of each page (at most 199 per
// memory section, then the "****" marker row), the two memos and the fuse pairs, and the page shown.
#pragma once

#include <string>
#include <vector>

namespace zul {

struct VerificationRow {
    std::string address, actual, expected, note;
};

struct FusePair {
    std::string actual, expected;
    bool hasExpected = false;
    bool Mismatch() const { return hasExpected && actual != expected; }  // drawn in red
};

struct VerificationReport {
    std::vector<VerificationRow> program, data;
    std::string actualMemo, expectedMemo;
    std::vector<FusePair> fuses;
    enum Page { ProgramPage, DataPage, ConfigurationPage } page = ProgramPage;
};

VerificationReport ParseVerificationReport(const std::string& report);

// The verification window: shown modally with the parsed report; an empty report shows nothing.
class IVerificationView {
public:
    virtual ~IVerificationView() = default;
    virtual void ShowResults(const VerificationReport& report) = 0;
    // The report as the driver gave it; a view that does not draw the window (the unattended road
    // with no screen) prints VerificationFailureText instead.
    virtual void ShowReport(const std::string& report) { ShowResults(ParseVerificationReport(report)); }
};

// The bytes of a report that differ: a byte row that differs counts 1, a 14-bit word row the bytes of
// the word that differ, a configuration row only when the byte read is not the one expected.
size_t DifferingBytes(const std::string& report);

// The report as lines for a terminal: "Verification failed: N bytes differ", then one line a row
// ("program memory 0100: read 3FFE, expected 3FFF"), at most maxRows of them and then how many more.
std::string VerificationFailureText(const std::string& report, size_t maxRows = 100);

// TVerificationDisplay.ShowResults: an empty report does nothing.
void ShowVerificationResults(IVerificationView& view, const std::string& report);

}  // namespace zul
