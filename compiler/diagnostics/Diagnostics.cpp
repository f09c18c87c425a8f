// ReportError, the counting and suppression rules, the first error and the error file.
#include "Diagnostics.h"

#include "FilePaths.h"
#include "OutputFiles.h"
#include "ReportPlaces.h"

namespace zul::compiler {

namespace {

void removeTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

Diagnostics::Diagnostics(OutputFiles& outputFiles) : outputFiles_(outputFiles) {}

// Starts a compile with zero counts and no ignored warnings. Only the two switch bits go into
// reportBits_, which later errors clear; the whole word stays in formatAsPassed_ for
// CloseDiagnostics. An error file already open stays open.
void Diagnostics::Reset(uint32_t errorFormatWord) {
    formatAsPassed_ = errorFormatWord;
    reportBits_ = static_cast<uint16_t>(errorFormatWord & (kShowWarningsBit | kReportAllErrorsBit));
    errors_ = warnings_ = 0;
    firstWas63_ = firstWas60_ = false;
    ignored_.reset();
    context_.clear();
    name_.clear();
    requestText_.clear();
    first_ = FirstError{};
    reportPosition_ = SourcePosition{};
}

// Tries the source's own name with .err first, then qo$.err in the same folder, and returns the
// path that opened. An empty result means neither did; WriteErrorFileLine then drops its text
// while counting goes on.
std::string Diagnostics::OpenErrorFile(const std::string& sourceBasePath) {
    OutputFiles& outputs = outputFiles_;
    for (std::string path : {sourceBasePath + ".err", DirectoryOf(sourceBasePath) + "qo$.err"}) {
        if (outputs.CreateOutputFile(path, "") != 0) continue;
        errorFile_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (errorFile_.is_open()) return path;
    }
    return {};
}

// Only records the code and marks the place; nothing is written or counted until ReportError,
// which by default reads the marked position back.
void Diagnostics::SetError(uint8_t& status, uint8_t code) {
    status = code;
    places_->MarkErrorPosition();
}

// Shown numbers 200 to 299 map to bits 0 to 99, so 203 sets bit 3; other numbers are ignored.
void Diagnostics::IgnoreWarning(int shownNumber) {
    if (shownNumber >= 200 && shownNumber <= 299) ignored_.set(static_cast<size_t>(shownNumber - 200));
}

bool Diagnostics::isSuppressed(Severity severity, int32_t shownNumber) const {
    if (severity == Severity::Warning) {
        if ((reportBits_ & kShowWarningsBit) == 0) return true;
        return shownNumber >= 200 && shownNumber <= 299 && ignored_.test(static_cast<size_t>(shownNumber - 200));
    }
    // Once bit 15 is clear (from the start, after a fatal error or after the error cap), only the
    // first error is written.
    return severity == Severity::Error && errors_ >= 1 && (reportBits_ & kReportAllErrorsBit) == 0;
}

// Returns NoErrors whether the report was written or suppressed, so the result does not tell
// which. The ContextAsMessage flag is masked off first because it can be combined with any place
// in mode.
uint8_t Diagnostics::ReportError(uint8_t code, int mode) {
    ReportPlaces& places = *places_;
    const int where = mode & ~report::ContextAsMessage;

    SourcePosition position = where == report::AtScannedToken ? places.ScannedTokenPosition() : places.ErrorPosition();
    const ErrorTableEntry& entry = FindErrorEntry(code);
    const Severity severity = SeverityOf(entry.shownNumber);
    if ((entry.errorClass & kClassAtLastToken) != 0 || where == report::AtLastToken)
        position = places.LastTakenPosition();

    std::string message;
    if ((mode & report::ContextAsMessage) != 0 || entry.code == code::ErrorDirective)
        message = context_;
    else
        message = std::string(entry.message) + "  " + context_ + " " + name_;
    // With no context and no name the joined text ends in three blanks, which go here.
    removeTrailingBlanks(message);

    // This must run before countAndKeepFirst: isSuppressed sees the count of earlier errors, so
    // the first error passes even with its switch bit clear. A suppressed report is not counted
    // either.
    if (isSuppressed(severity, entry.shownNumber)) return code::NoErrors;

    ErrorLine line{severity, entry.shownNumber, {}, 0, 0, 0, message};
    unsigned length = position.length;
    if (where == report::AtReportPosition) {
        line.file = places.FileName(reportPosition_.file);
        line.line = reportPosition_.line;
        line.firstColumn = reportPosition_.column;
        length = reportPosition_.length;
    } else if (!places.OnSourceLine()) {
        line.file = places.MainSourcePath();
        line.line = 1;
        line.firstColumn = 1;
        length = 0;
    } else {
        // The position's own file: its line belongs to that file, even when the reader has moved on.
        line.file = places.FileName(position.file);
        line.line = position.line;
        line.firstColumn = where == report::AtErrorLine ? 1 : position.column;
        length = where == report::AtErrorLine ? 0 : length;
    }
    // Column 5 with length 3 gives a last column of 8.
    line.lastColumn = line.firstColumn + length;
    WriteErrorFileLine(FormatErrorLine(lineStyle(), line));

    if (entry.code == code::FileCannotBeOpened && !requestText_.empty()) {
        writeOpenFailureDetails();
        // The line is already in the file, so the added blank reaches only the message kept for
        // the first error.
        line.message = " " + line.message;
    }
    countAndKeepFirst(entry, severity, line);
    context_.clear();
    name_.clear();
    return code::NoErrors;
}

// After "File can not be opened": the main source's path, or every folder an include was looked for in.
void Diagnostics::writeOpenFailureDetails() {
    // A leading D means the rest is the path itself. Otherwise the second character is passed to
    // the include search and the name starts at the third, so shorter text has nothing to trace.
    if (requestText_[0] == 'D') {
        WriteErrorFileLine("     File: " + requestText_.substr(1));
        return;
    }
    if (requestText_.size() < 2) return;
    std::string name = requestText_.substr(2);
    const TraceWriter trace = [this](const std::string& text) { WriteErrorFileLine(text); };
    places_->TraceIncludeSearch(name, requestText_[1], trace);
}

void Diagnostics::countAndKeepFirst(const ErrorTableEntry& entry, Severity severity, const ErrorLine& line) {
    if (severity == Severity::Warning) ++warnings_;
    if (severity != Severity::Error) return;
    ++errors_;
    if (errors_ == 1) {
        first_.code = entry.code;
        first_.message = line.message;
        first_.file = line.file;
        first_.line = static_cast<uint16_t>(line.line);
        first_.firstColumn = static_cast<uint16_t>(line.firstColumn);
        first_.lastColumn = static_cast<uint16_t>(line.lastColumn);
        // Warnings stop after the first error, so warnings_ no longer grows.
        reportBits_ &= static_cast<uint16_t>(~kShowWarningsBit);
        firstWas63_ = entry.code == code::NotEnoughRam;
        firstWas60_ = entry.code == code::OutOfRom;
    }
    // Runs after the line is written and counted, so the error that passes the cap still appears
    // and the later ones do not.
    if ((entry.errorClass & kClassFatal) != 0 || errors_ > kErrorCap) reportBits_ = 0;
}

void Diagnostics::ReportDirectiveError(uint8_t code, int mode) {
    ReportError(code, mode);
    places_->DropLookAhead(code);
}

// The formatted text travels as the context, and ContextAsMessage makes it replace the table's
// message instead of following it.
uint8_t Diagnostics::ReportErrorFmt(uint8_t code, const std::vector<std::string>& arguments) {
    SetErrorContext(FormatErrorMessage(code, arguments));
    return ReportError(code, report::ContextAsMessage);
}

void Diagnostics::WriteErrorFileLine(const std::string& text) {
    if (!errorFile_.is_open()) return;
    errorFile_ << text << '\n';
    // Flushing each line keeps what was reported on disk even if the compile ends abruptly.
    errorFile_.flush();
}

unsigned Diagnostics::GetDiagnosticCount(int selector) const {
    switch (selector) {
    case 1:
        return errors_;
    case 2:
        return warnings_;
    case 3:
        return firstWas63_ ? 1 : 0;
    case 4:
        return firstWas60_ ? 1 : 0;
    default:
        return 0;
    }
}

std::string Diagnostics::CloseDiagnostics(bool intermediateFileDeleted) {
    if (intermediateFileDeleted) outputFiles_.RemoveOutputFile("Diagnostics");
    const std::string counts = std::to_string(errors_) + " Errors,  " + std::to_string(warnings_) + " Warnings";
    // Tests the word as passed to Reset, since reportBits_ may have been cleared by errors. The
    // totals must be written before the file closes; the caller gets them even when both are zero.
    if (formatAsPassed_ > 1 && errors_ + warnings_ != 0) WriteErrorFileLine("      " + counts + ".");
    if (errorFile_.is_open()) errorFile_.close();
    return counts;
}

}  // namespace zul::compiler
