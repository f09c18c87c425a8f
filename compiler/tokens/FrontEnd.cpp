// The front end of one compile, its parts handed one another.
#include "FrontEnd.h"

#include "Diagnostics.h"

namespace zul::compiler {

FrontEnd::FrontEnd(const Target& target, const CompilerPaths& paths, const Progress& progress, Diagnostics& diagnostics)
    : reader(paths, progress),
      scanner(target, reader, diagnostics, userNames, preprocessor),
      preprocessor(target, reader, scanner, diagnostics, userNames),
      places(reader, scanner) {
    diagnostics.setReportPlaces(places);
}

void FrontEnd::setDirectiveHandler(DirectiveHandler& directives) {
    scanner.setDirectiveHandler(directives);
    preprocessor.setDirectiveHandler(directives);
}

}  // namespace zul::compiler
