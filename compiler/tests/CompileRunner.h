// Test helper: loads a staged compiler library and runs COMPILE through its exported entry.
//
// In: a library name ("qoi", "qoe", "qoa") and a compile request (the 21 arguments with test
// defaults). Out: everything COMPILE gives back — status, first error, columns, device id — and the
// progress calls it made, in order. Also small file helpers for the temporary source trees of tests
// and a writer of small device databases.
#pragma once

#include "DeviceRecord.h"
#include "zul/compiler_api.h"

#include "DeviceRecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct ProgressEvent {
    uint32_t show = 0;
    bool hasText = false;
    std::string text;
    uint32_t code = 0;
};

struct CompileRequest {
    std::string source;
    std::string compilerDirectory;  // empty: the staged install folder
    std::string includeDirectories;
    std::string defaultIncludeDirectories;
    std::string defines;
    uint32_t debugKind = 5;
    uint32_t hexKind = 255;
    uint32_t listingFormat = 255;
    uint32_t errorFormat = 2;
    uint32_t optimization = 5;
    uint32_t outputFlags = 0;
    std::string hexExtension = "HEX";
    std::string listingExtension = "LST";
    uint16_t protocolWord = ZUL_PROGRESS_PROTOCOL;
};

struct CompileReply {
    uint16_t status = 0;
    std::string firstErrorText;
    std::string firstErrorFile;
    uint16_t line = 0;
    uint16_t column = 0;
    uint16_t lastColumn = 0;
    uint16_t deviceId = 0;
    std::vector<ProgressEvent> progress;

    std::vector<uint32_t> progressCodes() const;
};

// The staged install folder (ZUL_STAGE_DIR), ending with "/".
std::string stageDirectory();

// The smallest function a program links with.
inline constexpr const char* kEmptyMain = "void main() {}\n";

class CompilerLibrary {
public:
    // Loads <stage>/dll/<name>.so; throws std::runtime_error with the loader's text on failure.
    explicit CompilerLibrary(const std::string& name);
    ~CompilerLibrary();
    CompilerLibrary(const CompilerLibrary&) = delete;
    CompilerLibrary& operator=(const CompilerLibrary&) = delete;

    CompileReply compile(const CompileRequest& request) const;
    uint16_t lines() const;
    std::string version() const;
    // The bound entry itself, for tests that pass their own buffers.
    COMPILE_FN entry() const { return compile_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    COMPILE_FN compile_ = nullptr;
    GET_LINES_FN getLines_ = nullptr;
    GET_VERSION32_FN getVersion_ = nullptr;
};

// A temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    // path() + "/" + name, as a string.
    std::string file(const std::string& name) const;
    // Writes bytes to path() + "/" + name (folders created); returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// Makes the request compile from a copy of the staged devices.dat in the folder, whose record of
// the part `change` has edited; throws std::runtime_error when the part is not there.
void UseEditedPart(const TempFolder& folder, CompileRequest& request, const std::string& part,
                   const std::function<void(DEVICE_RECORD&)>& change);

std::string readFile(const std::string& path);
// The lines of a text file, without their line ends.
std::vector<std::string> readLines(const std::string& path);
// The instruction words a listing gives under the source line that holds `marker` (up to the next
// source line), each as "MNEMONIC OPERANDS", joined by "; ".
std::string listedWordsUnder(const std::string& listingPath, const std::string& marker);
// The part a source line chooses: the first word of "#device PART" (none for a line of options
// only), or the part header an "#include <18F4520.h>" names; empty for any other line.
std::string partOfSourceLine(const std::string& line);

// Data records of a HEX file by byte address (the INHX16 form halves them), and its record lines.
struct HexText {
    std::map<uint32_t, uint8_t> bytes;
    std::vector<std::string> records;
    bool extendedAddress = false;
};
HexText readHex(const std::string& path, bool wordAddressed);
// The little-endian word at a word address (0xFFFF where the file holds nothing).
uint16_t wordAt(const HexText& hex, uint32_t word);

// The text in single quotes, safe as one word of a shell command.
std::string shellQuote(const std::string& text);
// Runs the staged zulc for PIC18 ("+FH", so with its default files), the options, then the source; what
// it prints goes to `transcript`. Returns its wait status (0 when it succeeded), -1 when it could not start.
int runZulc(const std::string& source, const std::vector<std::string>& options, const std::string& transcript,
            const std::string& family = "+FH");
// The C programs of the program corpus (compiler/tests/programs/*.c), sorted by name; with a
// compiler option ("+FH", "+FM"), only the programs that compiler builds for at least one of their
// parts.
std::vector<std::filesystem::path> corpusPrograms(const std::string& compilerFamily = "");
// One build of a corpus program. A program that carries a "// parts PART..." line (the same code
// on several parts) is built once for each part it names, its #device line then naming that part;
// `part` is empty for a program without that line, built for its own #device part.
struct CorpusRun {
    std::filesystem::path path;
    std::string part;
};
// The builds of the corpus: every program, a program of a parts line once per part in the line's
// order; with a compiler option, only the builds for that compiler.
std::vector<CorpusRun> corpusRuns(const std::string& compilerFamily = "");
// The parts a program's "// parts" line names (none without the line).
std::vector<std::string> partsOfProgramText(const std::string& text);
// The program's text with the part of its #device line replaced by `part` (the text as it stands
// for an empty part); throws std::runtime_error when the program has no #device line naming a part.
std::string withDevicePart(const std::string& text, const std::string& part);
// The text a run compiles, and its name: the program's file name without ".c", then "_" and the
// part for a run of a parts line ("arith_loops_int16_PIC16F877A").
std::string corpusRunText(const CorpusRun& run);
std::string corpusRunName(const CorpusRun& run);
// The zulc option of the compiler that builds a part named as in #device ("PIC18F452" "+FH", the
// 12-bit parts "+FB", the 14-bit and other parts "+FM").
std::string compilerFamilyOfPart(const std::string& part);
// The part of a C program as its #device or its part header names it ("PIC16F877A"; "PIC18F452"
// without either), and the zulc option of the compiler that builds it.
std::string partOfProgram(const std::filesystem::path& path);
std::string partOfProgramText(const std::string& text);
std::string compilerFamilyOfProgram(const std::filesystem::path& path);
// The first address of every name in a symbol file's first section ("HHH name", "HHH-HHH name" for a
// variable of several bytes, "HHH.B name" for a bit).
std::map<std::string, uint16_t> readSymbolAddresses(const std::string& symPath);

struct TestPart {
    std::string name;
    uint8_t family;
    uint16_t deviceNumber;
    uint16_t processorId;
    uint8_t debuggerType = 0;
    uint64_t interruptSources = 0;                  // bit p: the part has interrupt source p of its family's list
    std::function<void(DEVICE_RECORD&)> edit = {};  // more facts of the test's own, set last
};
// The parts the library tests compile for: PIC18F452 (PIC18), PIC16F877A (14-bit), PIC12F509 (12-bit).
const std::vector<TestPart>& testParts();
// Writes a device database holding the parts to <folder>/utils/devices.dat; returns the folder
// with "/" at its end, ready to be COMPILE's compiler directory. With stagedKeywords the staged
// database's #fuses keywords come along, so the parts' fuse slots name them.
std::string writeInstallFolder(const std::string& folder, const std::vector<TestPart>& parts,
                               bool stagedKeywords = false);

}  // namespace zul::compiler::test
