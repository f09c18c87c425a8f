// The three entry points of a compiler library: COMPILE, GET_LINES and GET_VERSION32.
//
// In: the caller's arguments and buffers. Out: the texts copied in at entry, one compile run on the
// caller's thread, the results copied out at the end (at most 255 characters and a NUL into each
// text buffer). No exception ever leaves these functions. The library keeps nothing from one
// compile to the next but the line count that GET_LINES answers.
#include "CompileDriver.h"
#include "CompilerVersion.h"
#include "ErrorTable.h"
#include "Target.h"

#include "zul/compiler_api.h"

#include <algorithm>
#include <cstring>

namespace {

using zul::compiler::CompileArguments;
using zul::compiler::CompileResults;

// What the loaded library keeps between compiles.
struct LibraryState {
    uint16_t linesRead = 0;
};

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

std::string textIn(const char* text) { return text ? std::string(text) : std::string(); }

void textOut(char* buffer, const std::string& text) {
    if (!buffer) return;
    const size_t length = std::min<size_t>(text.size(), ZUL_COMPILE_TEXT_BUFFER - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void wordOut(uint16_t* target, uint16_t value) {
    if (target) *target = value;
}

}  // namespace

extern "C" void COMPILE(const char* sourcePath, const char* compilerDir, const char* includeDirs,
                        const char* defaultIncludeDirs, const char* defines, uint32_t debugKind, uint32_t hexKind,
                        uint32_t listingFormat, uint32_t errorFormat, uint32_t optimization, uint32_t outputFlags,
                        const char* hexExtension, const char* listingExtension, char* firstErrorText,
                        char* firstErrorFile, uint16_t* line, uint16_t* column, uint16_t* protocolOrLastColumn,
                        uint16_t* deviceId, TCompileStatusProc progress, uint16_t* status) {
    CompileResults results;
    try {
        CompileArguments arguments;
        arguments.sourcePath = textIn(sourcePath);
        arguments.compilerDirectory = textIn(compilerDir);
        arguments.includeDirectories = textIn(includeDirs);
        arguments.defaultIncludeDirectories = textIn(defaultIncludeDirs);
        arguments.defines = textIn(defines);
        arguments.debugKind = static_cast<uint8_t>(debugKind);
        arguments.hexKind = static_cast<uint16_t>(hexKind);
        arguments.listingFormat = static_cast<uint16_t>(listingFormat);
        arguments.errorFormat = static_cast<uint16_t>(errorFormat);
        arguments.optimization = static_cast<uint16_t>(optimization);
        arguments.outputFlags = static_cast<uint16_t>(outputFlags);
        arguments.hexExtension = textIn(hexExtension);
        arguments.listingExtension = textIn(listingExtension);
        arguments.protocolWord = protocolOrLastColumn ? *protocolOrLastColumn : 0;
        const zul::compiler::CompileOutcome outcome =
            zul::compiler::RunCompile(zul::compiler::libraryTarget(), arguments, progress);
        results = outcome.results;
        libraryState().linesRead = outcome.linesRead;
    } catch (...) {
        results = CompileResults{};
        results.status = zul::compiler::code::InternalError;
        results.firstErrorText = zul::compiler::FindErrorEntry(zul::compiler::code::InternalError).message;
        results.firstErrorFile = "???";
    }
    textOut(firstErrorText, results.firstErrorText);
    textOut(firstErrorFile, results.firstErrorFile);
    wordOut(line, results.line);
    wordOut(column, results.column);
    wordOut(protocolOrLastColumn, results.lastColumn);
    wordOut(deviceId, results.deviceId);
    wordOut(status, results.status);
}

extern "C" uint16_t GET_LINES(void) { return libraryState().linesRead; }

extern "C" void GET_VERSION32(char* buffer) {
    if (!buffer) return;
    std::strcpy(buffer, zul::compiler::kCompilerVersion);
}
