// The places diagnostics report, from the scanner's positions and the reader's files.
#include "ScannedPlaces.h"

#include "Scanner.h"
#include "SourceReader.h"
#include "Token.h"

namespace zul::compiler {

// Answers the position questions of the diagnostics by passing them on to the scanner, for token
// positions, and to the source reader, for files and lines. It holds references only and keeps no
// state, so both objects must outlive it.
void ScannedPlaces::MarkErrorPosition() { scanner_.setErrorPositionToCurrent(); }

SourcePosition ScannedPlaces::ScannedTokenPosition() {
    Scanner& scanner = scanner_;
    // Closes the token still being scanned, so its length covers the characters read so far. This
    // changes the scanner, which is why the method is not const.
    scanner.EndTokenPosition();
    return scanner.currentPosition();
}

SourcePosition ScannedPlaces::ErrorPosition() const { return scanner_.errorPosition(); }

SourcePosition ScannedPlaces::LastTakenPosition() const { return scanner_.lastTakenPosition(); }

std::string ScannedPlaces::FileName(uint8_t file) const { return reader_.fileName(file); }

const std::string& ScannedPlaces::MainSourcePath() const { return reader_.mainSourcePath(); }

bool ScannedPlaces::OnSourceLine() const { return reader_.fileLine() < kNoValidLine; }

void ScannedPlaces::TraceIncludeSearch(std::string name, char delimiter, const TraceWriter& trace) {
    reader_.ResolveIncludeFile(name, delimiter, &trace);
}

void ScannedPlaces::DropLookAhead(uint8_t code) { scanner_.SetLookAhead(token::Nothing, code); }

}  // namespace zul::compiler
