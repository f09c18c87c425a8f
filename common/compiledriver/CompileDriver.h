// The compile driver: the one place where a program loads a compiler library and runs a compile.
//
// In: a compile request (compiler name, source, folders, formats, option and hold flags).
// Out: the 21 arguments of COMPILE filled and the call made on the caller's thread, its progress
// reported to the status model, and a result that says whether the compile succeeded, what the first
// error was, which part was compiled, and whether the window stays up. With option bit 0x80 every line
// of the error file is copied to the standard error stream.
//
// A compile never comes back as a success unless the library ran, reported no error (empty first-error
// file and status 147) and wrote its error file: a missing library or entry, an over-long text, and an
// error file that cannot be removed beforehand or is missing afterwards are failures with a message.
#pragma once

#include "CompileStatus.h"
#include "CompilerLibrary.h"
#include "Messages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zul {

struct CompileRequest {
    std::string compilerName;      // library base name, e.g. "QOI"
    std::string basePath;          // source path without extension
    std::string extension;         // source extension, with or without its leading "."
    std::string includeList;       // COMPILE argument 3
    std::string compilerDir;       // argument 2: the install folder
    std::string outputExtension;   // argument 12, without the dot
    std::string listingExtension;  // argument 13, without the dot
    std::string defines;           // argument 5: NAME=value entries, each ended by a TAB
    uint32_t debugKind = 0;        // argument 6
    uint32_t hexKind = 0;          // argument 7
    uint32_t listingFormat = 0;    // argument 8
    uint32_t errorFormat = 0;      // argument 9
    uint32_t optimization = 0;     // argument 10
    uint16_t optionFlags = 0;      // argument 11; bit 0x80 also copies the error file to stderr
    uint16_t holdFlags = 0;        // how long the status window stays up
};

enum class CompileOutcome {
    Clean,             // compiled without error
    SourceErrors,      // the library reported an error
    BadRequest,        // a text does not fit its buffer, or the compiler name is not a name
    LibraryMissing,    // the library cannot be loaded
    EntryMissing,      // the library has no COMPILE entry
    ErrorFileProblem,  // the old error file cannot be removed, or no error file was written
};

struct CompileResult {
    CompileOutcome outcome = CompileOutcome::Clean;
    std::string firstErrorText;  // the first error, or the memory summary after a clean compile
    std::string firstErrorFile;  // empty after a clean compile
    uint16_t line = 0;
    uint16_t column = 0;
    uint16_t lastColumn = 0;
    uint16_t deviceId = 0;
    uint16_t status = 0;  // COMPILE argument 21; 147 when no error
    std::string sourcePath;
    std::string errorFilePath;
    std::string failureText;  // what went wrong when the library could not run or report
    HoldDecision hold;

    bool succeeded() const { return outcome == CompileOutcome::Clean; }
};

// The text limits of the call buffers.
constexpr size_t kCompileTextLimit = 255;
constexpr size_t kCompileDefinesLimit = 1023;

class CompileDriver {
public:
    using StdErrWriter = std::function<void(const std::string& line)>;

    // `presenter` shows the driver's own error messages (library cannot be opened, ...).
    CompileDriver(std::string dllDir, MessagePresenter& presenter);
    ~CompileDriver();

    CompileStatus& status() { return status_; }
    CompilerLibrary& library() { return library_; }

    // Makes the named library the loaded one; shows "Can not open ..." on failure.
    bool loadCompilerDll(const std::string& name);
    // The library's version text, or "DLL Error" when it cannot be loaded or has no version entry.
    // With `reportFailure` false a library that cannot be loaded shows no message (the About box asks
    // every row of the compiler table, installed or not).
    std::string getCompilerDllVersion(const std::string& name, bool reportFailure = true);
    CompileResult compileFile(const CompileRequest& request);

    // Replaces the writer of the standard error stream (each call gets one line without its end).
    void setStdErrWriter(StdErrWriter writer) { writeStdErr_ = std::move(writer); }

    // Called by the library through the progress callback while COMPILE runs.
    void reportProgress(uint32_t show, const char* text, uint32_t code);

private:
    // Shows the message and ends a compile that could not run as a failure.
    CompileResult fail(CompileResult result, CompileOutcome outcome, const std::string& text, uint16_t holdFlags);
    std::string checkLengths(const CompileRequest& request, const std::string& sourcePath) const;
    void copyErrorFileToStdErr(const std::string& path);

    CompilerLibrary library_;
    CompileStatus status_;
    MessagePresenter& presenter_;
    StdErrWriter writeStdErr_;
};

// Writes one line and a line end to the process's standard error; nothing when there is none.
void WriteStdErr(const std::string& text);

}  // namespace zul
