// Diagnostics: ReportError, the error file, the counts and the first error.
//
// In: error codes with a report mode, from every stage of the compile, the error-format word
// (COMPILE argument 9), and the places a report points at (ReportPlaces). Out: one line per
// diagnostic in the error file, written as it is found, in the line style the caller chose; the
// error and warning counts; the first error, which goes back to the caller; and the closing counts
// line.
//
// The line style and the closing-counts rule are decided once, from the word as the caller passed it.
// Bits 14 (show warnings) and 15 (report every error) are kept in a copy of their own that the
// reports clear: the first error stops warnings, a fatal error or the 100th error stops everything.
#pragma once

#include "ErrorTable.h"
#include "SourcePosition.h"

#include <bitset>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zul::compiler {

class OutputFiles;
class ReportPlaces;

// Where ReportError places a diagnostic; ContextAsMessage may be added to any of them.
namespace report {
inline constexpr int AtErrorPosition = 0;
inline constexpr int AtErrorLine = 1;        // the error position's line, both columns 1
inline constexpr int AtReportPosition = 2;   // the position given by SetReportPosition
inline constexpr int AtScannedToken = 4;     // the token being scanned, its length closed off first
inline constexpr int AtLastToken = 8;        // the token last taken
inline constexpr int ContextAsMessage = 32;  // the context text is the whole message
}  // namespace report

inline constexpr uint16_t kShowWarningsBit = 0x4000;
inline constexpr uint16_t kReportAllErrorsBit = 0x8000;
// More than this many errors stop every further report.
inline constexpr unsigned kErrorCap = 99;

struct FirstError {
    uint8_t code = code::NoErrors;
    std::string message = "No Errors";
    std::string file;
    uint16_t line = 1;
    uint16_t firstColumn = 1;
    uint16_t lastColumn = 1;
};

class Diagnostics {
public:
    explicit Diagnostics(OutputFiles& outputFiles);
    // The places a report points at, kept by the front end, which is made after the diagnostics and
    // reports through them.
    void setReportPlaces(ReportPlaces& places) { places_ = &places; }

    // Compile set-up: keeps the error-format word, clears counts, flags, texts and the first error.
    void Reset(uint32_t errorFormatWord);
    // Creates and opens the error file "<base>.err", else "qo$.err" in the source's folder.
    // Returns the path opened, or empty when neither could be created.
    std::string OpenErrorFile(const std::string& sourceBasePath);
    bool errorFileOpen() const { return errorFile_.is_open(); }

    void SetError(uint8_t& status, uint8_t code);
    void SetErrorContext(const std::string& text) { context_ = text; }
    void SetErrorName(const std::string& text) { name_ = text; }
    const std::string& errorContext() const { return context_; }
    void SetReportPosition(const SourcePosition& position) { reportPosition_ = position; }
    // "D" + path for a main source that could not be opened, "F" + delimiter + name for an include.
    void SetRequestText(const std::string& text) { requestText_ = text; }
    // Marks a warning number 200..299 as ignored (#ignore_warnings), or clears every mark.
    void IgnoreWarning(int shownNumber);
    void ClearIgnoredWarnings() { ignored_.reset(); }

    // Writes one diagnostic (unless suppressed), counts it and keeps the first error. The result is
    // always 147, so a caller that resets its status to it goes on parsing after an error or a warning.
    uint8_t ReportError(uint8_t code, int mode);
    // ReportError, then the look-ahead token becomes "nothing" with the code as its value.
    void ReportDirectiveError(uint8_t code, int mode);
    // The entry's pattern with "%s" replaced in order, reported as the whole message.
    uint8_t ReportErrorFmt(uint8_t code, const std::vector<std::string>& arguments);
    void WriteErrorFileLine(const std::string& text);

    // 1 error count, 2 warning count, 3 the first error was 63, 4 the first error was 60.
    unsigned GetDiagnosticCount(int selector) const;
    unsigned errorCount() const { return errors_; }
    unsigned warningCount() const { return warnings_; }
    const FirstError& GetFirstError() const { return first_; }
    ErrorLineStyle lineStyle() const { return LineStyleOf(formatAsPassed_); }

    // After the reader closed the intermediate file (and deleted it, which takes it off the output
    // files): writes the counts line when the caller asked for the multi-line style and something was
    // reported, closes the error file. Returns e + " Errors,  " + w + " Warnings".
    std::string CloseDiagnostics(bool intermediateFileDeleted);

private:
    bool isSuppressed(Severity severity, int32_t shownNumber) const;
    void writeOpenFailureDetails();
    void countAndKeepFirst(const ErrorTableEntry& entry, Severity severity, const ErrorLine& line);

    OutputFiles& outputFiles_;
    ReportPlaces* places_ = nullptr;
    uint32_t formatAsPassed_ = 0;
    uint16_t reportBits_ = 0;  // the copy of bits 14 and 15 that reports clear
    unsigned errors_ = 0;
    unsigned warnings_ = 0;
    bool firstWas63_ = false;
    bool firstWas60_ = false;
    std::bitset<100> ignored_;  // warnings 200..299
    std::string context_;
    std::string name_;
    std::string requestText_;
    FirstError first_;
    SourcePosition reportPosition_;
    std::ofstream errorFile_;
};

}  // namespace zul::compiler
