// The scan harness: the per-compile set-up of the units the scanner needs, then GetToken to the end.
#include "ScanHarness.h"

#include "CompilerPaths.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "InterruptSources.h"
#include "Pic18Target.h"
#include "Preprocessor.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "UserNames.h"

namespace zul::compiler::test {

namespace {
// One constant target serves the sessions of all harnesses; being at namespace scope, it outlives
// each harness a test creates.
const Pic18Target kTarget;
}

ScanHarness::ScanHarness(std::string compilerDirectory)
    : compilerDirectory_(compilerDirectory.empty() ? stageDirectory() : std::move(compilerDirectory)) {}

// Rewrites the same prog.c on each call, so one harness can take many sources in turn. The lines
// kept from the previous scan stay until finish replaces them.
CompileSession& ScanHarness::prepare(const std::string& source, const std::string& defines) {
    const std::string path = folder_.write("prog.c", source);
    // Assigned afresh so that no field set for an earlier source carries over.
    arguments_ = CompileArguments{};
    arguments_.sourcePath = path;
    arguments_.compilerDirectory = compilerDirectory_;
    arguments_.defines = defines;
    arguments_.errorFormat = errorFormat_;
    // Both were built from the old session and its units, so they go before the assignment to
    // session_ destroys it.
    tables_.reset();
    environment_.reset();
    session_ = std::make_unique<CompileSession>(kTarget, arguments_, nullptr);
    CompileSession& session = *session_;
    environment_ =
        std::make_unique<GetEnv>(session.target(), session.part(), session.configurationWords(), session.interrupts());
    session.preprocessor().setEnvironment(*environment_);
    tables_ = std::make_unique<LinkTables>(session);
    session.paths().SetCompilerPaths(compilerDirectory_, "", "");
    session.database().SetDeviceFile(session.paths().deviceDatabasePath());
    session.diagnostics().Reset(errorFormat_);
    session.reader().Reset();
    session.scanner().Reset();
    session.userNames().Reset();
    tables_->parse.directives().Reset("", 5);
    session.part().ResetTargetOptions();
    session.interrupts().LoadInterruptList(zul::FamilyPic18);
    const std::string base = folder_.file("prog");
    session.diagnostics().OpenErrorFile(base);
    session.reader().OpenMainSource(path);
    session.preprocessor().Reset(defines);
    session.reader().OpenIntermediateFile(base + ".$$$");
    session.userNames().markSourceStart();
    // Runs after all the resets above, which would otherwise undo what the hook sets.
    if (beforeScan_) beforeScan_(session, tables_->parse);
    return session;
}

// Closes the files before reading them back, so that the lines are complete. The session itself
// stays alive for the test to inspect.
void ScanHarness::finish() {
    const std::string base = folder_.file("prog");
    session_->reader().CloseSourceFiles();
    session_->reader().CloseIntermediateFile(false);
    session_->diagnostics().CloseDiagnostics(false);
    intermediate_ = readLines(base + ".$$$");
    errors_ = readLines(base + ".err");
    // Only a last line holding the error counts is dropped; an empty file or any other last line
    // is left as it is.
    if (!errors_.empty() && errors_.back().find(" Errors,  ") != std::string::npos) errors_.pop_back();
}

std::vector<ScannedToken> ScanHarness::scan(const std::string& source, const std::string& defines) {
    CompileSession& session = prepare(source, defines);
    std::vector<ScannedToken> tokens;
    Scanner& scanner = session.scanner();
    for (;;) {
        // The width belongs to the look-ahead token; a string literal's text is complete once the
        // token after it has been scanned.
        const uint8_t width = scanner.PeekTokenKind() == token::IntegerConstant ? scanner.ConstantTokenWidth() : 0;
        uint8_t kind, status;
        uint32_t value;
        scanner.GetToken(kind, value, status);
        // The end token is not stored, so an empty source can give an empty list; Nothing tokens
        // are skipped and scanning goes on.
        if (kind == token::EndOfInput) break;
        if (kind == token::Nothing) continue;
        ScannedToken scanned{kind, value, width, {}};
        if (kind == token::StringLiteral) scanned.text = scanner.GetLastStringLiteral();
        // An identifier's value is its number in the user-name table, which gives the name back.
        if (kind == token::Identifier) scanned.text = session.userNames().GetUserIdName(static_cast<uint16_t>(value));
        tokens.push_back(scanned);
    }
    finish();
    return tokens;
}

std::vector<std::string> ScanHarness::messages() const {
    std::vector<std::string> texts;
    for (const std::string& line : errors_) {
        // Cuts at the first "): ", three characters long: "x(2): Bad (a): b" gives "Bad (a): b". A
        // line without it is kept whole.
        const size_t colon = line.find("): ");
        texts.push_back(colon == std::string::npos ? line : line.substr(colon + 3));
    }
    return texts;
}

}  // namespace zul::compiler::test
