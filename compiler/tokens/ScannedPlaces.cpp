// The places diagnostics report, from the scanner's positions and the reader's files.
#include "ScannedPlaces.h"

#include "CompileSession.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "Token.h"

namespace zul::compiler {

void ScannedPlaces::MarkErrorPosition() { session_.scanner().setErrorPositionToCurrent(); }

SourcePosition ScannedPlaces::ScannedTokenPosition() {
    Scanner& scanner = session_.scanner();
    scanner.EndTokenPosition();
    return scanner.currentPosition();
}

SourcePosition ScannedPlaces::ErrorPosition() const { return session_.scanner().errorPosition(); }

SourcePosition ScannedPlaces::LastTakenPosition() const { return session_.scanner().lastTakenPosition(); }

std::string ScannedPlaces::FileName(uint8_t file) const { return session_.reader().fileName(file); }

const std::string& ScannedPlaces::MainSourcePath() const { return session_.reader().mainSourcePath(); }

bool ScannedPlaces::OnSourceLine() const { return session_.reader().fileLine() < kNoValidLine; }

void ScannedPlaces::TraceIncludeSearch(std::string name, char delimiter, const TraceWriter& trace) {
    session_.reader().ResolveIncludeFile(name, delimiter, &trace);
}

void ScannedPlaces::DropLookAhead(uint8_t code) { session_.scanner().SetLookAhead(token::Nothing, code); }

}  // namespace zul::compiler
