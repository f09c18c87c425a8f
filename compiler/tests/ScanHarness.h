// Test helper: the compiler core's scanner on a source of the test's own, without a parser.
//
// In: a source text, COMPILE's command-line defines, and the device database to use. Out: every
// token up to the end of input (kind, value, width, string text), the error file's lines, and the
// compile session itself; beside the session, as a compile has them, what answers GETENV, the parse
// stage with its directives (so a test can look at what they set), the call tree and the COFF objects
// #import reads.
#pragma once

#include "CompileRunner.h"

#include "CompileArguments.h"
#include "CompileSession.h"
#include "GetEnv.h"
#include "LinkTables.h"
#include "ParsedProgram.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct ScannedToken {
    uint8_t kind = 0;
    uint32_t value = 0;
    uint8_t width = 0;
    std::string text;  // the string literal's text, or the identifier's name

    bool operator==(const ScannedToken&) const = default;
};

class ScanHarness {
public:
    // The staged install folder's devices.dat unless another compiler directory is given.
    explicit ScanHarness(std::string compilerDirectory = {});

    // Scans prog.c holding the source; every error is written (error-format word 0x8002 or as set).
    std::vector<ScannedToken> scan(const std::string& source, const std::string& defines = {});
    // The set-up of scan alone: a fresh session reading prog.c, its first token not scanned yet.
    // A test that parses the tokens itself calls finish afterwards to read the files back.
    CompileSession& prepare(const std::string& source, const std::string& defines = {});
    void finish();
    // The intermediate file's lines of the last scan (the source lines as read, with their records).
    const std::vector<std::string>& intermediateLines() const { return intermediate_; }
    // The error file's lines of the last scan, without the closing counts line.
    const std::vector<std::string>& errors() const { return errors_; }
    // The messages only: the text after "): " of each error line.
    std::vector<std::string> messages() const;
    CompileSession& session() { return *session_; }
    // The program the session's parse fills.
    ParsedProgram& program() { return tables_->parse.program(); }
    LinkTables& tables() { return *tables_; }
    // The parse stage beside the session: its directives, built-in library, start-up code and parsers.
    ParseStage& parse() { return tables_->parse; }
    const TempFolder& folder() const { return folder_; }
    std::string sourcePath() const { return folder_.file("prog.c"); }
    void setErrorFormat(uint16_t word) { errorFormat_ = word; }
    // Runs on the fresh session and its parse stage after their set-up, before the first token is
    // scanned.
    void setBeforeScan(std::function<void(CompileSession&, ParseStage&)> hook) { beforeScan_ = std::move(hook); }

private:
    TempFolder folder_;
    std::string compilerDirectory_;
    uint16_t errorFormat_ = 0x8002;
    CompileArguments arguments_;
    std::unique_ptr<CompileSession> session_;
    std::unique_ptr<LinkTables> tables_;
    std::unique_ptr<GetEnv> environment_;
    std::vector<std::string> errors_;
    std::vector<std::string> intermediate_;
    std::function<void(CompileSession&, ParseStage&)> beforeScan_;
};

}  // namespace zul::compiler::test
