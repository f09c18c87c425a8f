/*
 * Runs one compile through a loaded compiler library and turns what comes back into a result.
 * compileFile resets the status model, checks the text lengths, loads the library, removes the old
 * error file, fills fixed character buffers and makes the blocking call. While that call runs,
 * progress returns through a plain callback that finds its driver in a thread-local pointer and
 * passes the report to the status model. A problem found before the call leaves through fail,
 * which shows the message. Both ways out end the status display before they announce the hold
 * decision.
 */
#include "CompileDriver.h"

#include "TextFileLines.h"

#include <array>
#include <filesystem>
#include <unistd.h>

namespace zul {

namespace fs = std::filesystem;

namespace {

// COMPILE's progress callback carries no context: it reaches the driver whose call is running.
thread_local CompileDriver* activeDriver = nullptr;

// A report that arrives on a thread with no running compile finds a null pointer and is dropped.
void progressCallback(uint32_t show, const char* text, uint32_t code) {
    if (activeDriver) activeDriver->reportProgress(show, text, code);
}

// Restores the earlier pointer rather than null, so a compile started from inside another one's
// callback on the same thread hands progress back to the outer driver when it ends.
class ActiveDriverScope {
public:
    explicit ActiveDriverScope(CompileDriver* driver) : previous_(activeDriver) { activeDriver = driver; }
    ~ActiveDriverScope() { activeDriver = previous_; }

private:
    CompileDriver* previous_;
};

// Text beyond N - 1 characters is cut without notice, so compileFile runs checkLengths first. The
// zero fill supplies the terminator.
template <size_t N>
void copyInto(std::array<char, N>& buffer, const std::string& text) {
    buffer.fill(0);
    text.copy(buffer.data(), N - 1);
}

template <size_t N>
std::string textOf(std::array<char, N>& buffer) {
    buffer[N - 1] = 0;  // whatever the library wrote, the text ends inside the buffer
    return std::string(buffer.data());
}

std::string tooLong(const char* what, size_t length, size_t limit) {
    return std::string(what) + " is too long (" + std::to_string(length) + " characters, at most " +
           std::to_string(limit) + ")";
}

}  // namespace

// One write may take only part of the line, so the loop goes on from where the last one stopped.
void WriteStdErr(const std::string& text) {
    std::string line = text + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;  // no standard error, or it is closed: nothing to do
        p += n;
        left -= static_cast<size_t>(n);
    }
}

CompileDriver::CompileDriver(std::string dllDir, MessagePresenter& presenter)
    : library_(std::move(dllDir)), presenter_(presenter), writeStdErr_(WriteStdErr) {}

CompileDriver::~CompileDriver() = default;

bool CompileDriver::loadCompilerDll(const std::string& name) {
    std::string error;
    if (library_.load(name, &error)) return true;
    ShowErrorMessage(presenter_, error);
    return false;
}

// This loads the library through the same library_ that compileFile uses, so it is more than a
// query. The "DLL Error" text stands in the place of a version and is not an empty string.
std::string CompileDriver::getCompilerDllVersion(const std::string& name, bool reportFailure) {
    const bool loaded = reportFailure ? loadCompilerDll(name) : library_.load(name, nullptr);
    if (!loaded || !library_.versionEntry()) return "DLL Error";
    std::array<char, ZUL_COMPILE_VERSION_BUFFER> buffer{};
    library_.versionEntry()(buffer.data());
    return textOf(buffer);
}

void CompileDriver::reportProgress(uint32_t show, const char* text, uint32_t code) {
    try {
        // The cast keeps the low 8 bits of show, while code is passed on whole and narrowed by the
        // status model.
        status_.report(static_cast<uint8_t>(show), text, code);
    } catch (...) {
        // No exception may cross back into the compiler library.
    }
}

// Returns the message for the first text over its limit, or an empty string when all fit. The
// limits are one below the buffer sizes, which leaves room for the NUL: a source path of 255
// characters passes, one of 256 is refused.
std::string CompileDriver::checkLengths(const CompileRequest& request, const std::string& sourcePath) const {
    struct Text {
        const char* what;
        const std::string& value;
        size_t limit;
    };
    const Text texts[] = {
        {"The source path", sourcePath, kCompileTextLimit},
        {"The compiler folder", request.compilerDir, kCompileTextLimit},
        {"The include path", request.includeList, kCompileTextLimit},
        {"The output-file extension", request.outputExtension, kCompileTextLimit},
        {"The listing-file extension", request.listingExtension, kCompileTextLimit},
        {"The list of defines", request.defines, kCompileDefinesLimit},
    };
    for (const auto& t : texts)
        if (t.value.size() > t.limit) return tooLong(t.what, t.value.size(), t.limit);
    return {};
}

// Takes the result by value and returns the completed copy. A caller that blames another file,
// such as the library, sets firstErrorFile beforehand; otherwise the source path is used.
CompileResult CompileDriver::fail(CompileResult result, CompileOutcome outcome, const std::string& text,
                                  uint16_t holdFlags) {
    ShowErrorMessage(presenter_, text);
    result.outcome = outcome;
    result.failureText = text;
    result.firstErrorText = text;
    if (result.firstErrorFile.empty()) result.firstErrorFile = result.sourcePath;
    status_.endCompile(true, result.firstErrorFile, result.line, text);
    result.hold = DecideHold(holdFlags, true);
    status_.announceHold(result.hold);
    return result;
}

CompileResult CompileDriver::compileFile(const CompileRequest& request) {
    CompileResult result;
    // Both "c" and ".c" give basePath + ".c"; an empty extension leaves the base path as it is.
    std::string extension = request.extension;
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    result.sourcePath = request.basePath + (extension.empty() ? "" : "." + extension);
    result.errorFilePath = request.basePath + ".err";

    // Comes before the checks because fail calls endCompile, which needs the rows of the previous
    // compile already cleared.
    status_.beginCompile(result.sourcePath, request.outputExtension, request.listingExtension);

    if (std::string problem = checkLengths(request, result.sourcePath); !problem.empty())
        return fail(result, CompileOutcome::BadRequest, problem, request.holdFlags);
    if (std::string problem; !library_.load(request.compilerName, &problem)) {
        status_.setCaption("ZUL " + request.compilerName + " C Compiler, Version DLL Error");
        result.firstErrorFile = library_.pathOf(request.compilerName);
        return fail(result, CompileOutcome::LibraryMissing, problem, request.holdFlags);
    }
    status_.setCaption("ZUL " + request.compilerName + " C Compiler, Version " +
                       getCompilerDllVersion(request.compilerName));
    if (!library_.compileEntry()) {
        std::string problem = "The compiler library " + library_.pathOf(request.compilerName) + " has no COMPILE entry";
        result.firstErrorFile = library_.pathOf(request.compilerName);
        return fail(result, CompileOutcome::EntryMissing, problem, request.holdFlags);
    }

    // A stale error file must not pass for this compile's; a source named like the error file is
    // never deleted for one.
    std::error_code ec;
    // Compares file identity, not spelling, so a link to the source is also caught. If either file
    // does not exist the answer is false and the compile goes on.
    if (fs::equivalent(result.errorFilePath, result.sourcePath, ec))
        return fail(result, CompileOutcome::BadRequest,
                    "The source file " + result.sourcePath + " has the name of the compile's error file",
                    request.holdFlags);
    // symlink_status looks at the link itself, so a dangling link with this name is found and
    // removed too.
    if (fs::exists(fs::symlink_status(result.errorFilePath, ec)) && !fs::remove(result.errorFilePath, ec))
        return fail(result, CompileOutcome::ErrorFileProblem,
                    "Can not delete the old error file " + result.errorFilePath, request.holdFlags);

    // All buffers start zeroed, so an output the library leaves untouched reads back as empty
    // text. defaultIncludes is passed empty.
    std::array<char, 256> source{}, compilerDir{}, includes{}, defaultIncludes{}, outputExt{}, listingExt{},
        errorText{}, errorFile{};
    std::array<char, 1024> defines{};
    copyInto(source, result.sourcePath);
    copyInto(compilerDir, request.compilerDir);
    copyInto(includes, request.includeList);
    copyInto(outputExt, request.outputExtension);
    copyInto(listingExt, request.listingExtension);
    copyInto(defines, request.defines);
    // protocol carries a value both ways: it goes in as the progress protocol and is read back
    // below as the last column.
    uint16_t line = 0, column = 0, protocol = ZUL_PROGRESS_PROTOCOL, deviceId = 0, statusWord = 0;

    // The call below blocks this thread, so observers get a chance to handle waiting messages
    // first.
    status_.processMessages();
    {
        // The inner block ends the scope right after the call, so the callback reaches this driver
        // only while COMPILE runs.
        ActiveDriverScope scope(this);
        library_.compileEntry()(source.data(), compilerDir.data(), includes.data(), defaultIncludes.data(),
                                defines.data(), request.debugKind, request.hexKind, request.listingFormat,
                                request.errorFormat, request.optimization, request.optionFlags, outputExt.data(),
                                listingExt.data(), errorText.data(), errorFile.data(), &line, &column, &protocol,
                                &deviceId, progressCallback, &statusWord);
    }

    result.firstErrorText = textOf(errorText);
    result.firstErrorFile = textOf(errorFile);
    result.line = line;
    result.column = column;
    result.lastColumn = protocol;
    result.deviceId = deviceId;
    result.status = statusWord;
    // Either sign is enough: a named error file with status 147 counts as an error, and so does
    // another status with no file named.
    const bool hadError = !result.firstErrorFile.empty() || statusWord != ZUL_STATUS_NO_ERROR;
    const bool errorFileWritten = fs::is_regular_file(result.errorFilePath, ec);

    if (hadError) {
        result.outcome = CompileOutcome::SourceErrors;
        // Keeps the result's file non-empty for an error that names none.
        if (result.firstErrorFile.empty()) result.firstErrorFile = "???";
    } else if (!errorFileWritten) {
        // Reached only when the library reported no error; a reported error takes precedence over
        // a missing error file.
        result.outcome = CompileOutcome::ErrorFileProblem;
        result.failureText = "The compiler wrote no error file " + result.errorFilePath;
        result.firstErrorText = result.failureText;
        result.firstErrorFile = result.sourcePath;
        ShowErrorMessage(presenter_, result.failureText);
    }
    const bool failed = result.outcome != CompileOutcome::Clean;
    status_.endCompile(failed, result.firstErrorFile, result.line, result.firstErrorText);

    // The copy depends on the option bit and the file's existence, not on the outcome, so a clean
    // compile's error file is copied too.
    if (request.optionFlags & 0x80) {
        if (errorFileWritten) copyErrorFileToStdErr(result.errorFilePath);
    }
    result.hold = DecideHold(request.holdFlags, failed);
    status_.announceHold(result.hold);
    return result;
}

// A file that cannot be read counts as having no lines, so nothing is written.
void CompileDriver::copyErrorFileToStdErr(const std::string& path) {
    for (const auto& line : ReadTextFileLines(path).value_or(std::vector<std::string>{})) writeStdErr_(line);
}

}  // namespace zul
