// The front end of one compile: the source reader, the user names, the scanner with its
// preprocessor, and the places the diagnostics report, each handed the others it calls.
//
// In: the target, the include path, the progress callback and the diagnostics, which report at the
// places the front end keeps. Out: the tokens of the source for the parsers, the user-name table and
// the #define table. The directives a "#" line is handed to are made after it, from the later
// tables (setDirectiveHandler).
#pragma once

#include "Preprocessor.h"
#include "ScannedPlaces.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "UserNames.h"

namespace zul::compiler {

class CompilerPaths;
class Diagnostics;
class DirectiveHandler;
class Progress;
class Target;

struct FrontEnd {
    FrontEnd(const Target& target, const CompilerPaths& paths, const Progress& progress, Diagnostics& diagnostics);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The scanner and the preprocessor hand every directive line to these.
    void setDirectiveHandler(DirectiveHandler& directives);

    SourceReader reader;
    UserNames userNames;
    Scanner scanner;
    Preprocessor preprocessor;
    ScannedPlaces places;
};

}  // namespace zul::compiler
