// #include: the file named between "<" and ">" or between quotes, found on the include path and
// opened, so that its characters come next.
#include "Directives.h"

#include "Diagnostics.h"
#include "DirectiveWords.h"
#include "ErrorTable.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "Token.h"

namespace zul::compiler {

// #include <name> | #include "name" | #include macro-text
void Directives::HandleIncludeDirective() {
    SourceReader& reader = tables_.reader;
    Scanner& scanner = tables_.scanner;
    scanner.SetLookAhead(token::Nothing);
    reader.SkipWhite();
    scanner.BeginTokenPosition();
    // Decided before the line is read: a name in delimiters is taken as written, while other text
    // has its macros replaced and must get its delimiters from them.
    const bool quoted = reader.PeekChar() == '<' || reader.PeekChar() == '"';
    std::string text = TrimBlanks(ReadDirectiveText(!quoted));
    // Keeps text[0] a real character; an empty line then fails the opening-delimiter test below.
    if (text.empty()) text.push_back(' ');
    if (!reader.CanOpenAnotherFile()) return reportDirective(code::TooManyNestedIncludes);
    if (text[0] != '<' && text[0] != '"') return reportDirective(code::FilenameMustStart);
    const char delimiter = text[0];
    const size_t close = text.find(delimiter == '<' ? '>' : '"', 1);
    if (close == std::string::npos) return reportDirective(code::FilenameMustTerminate);
    if (close != text.size() - 1) return reportDirective(code::ExtraCharacters);
    const std::string requested = text.substr(1, close - 1);

    std::string path = requested;
    // The whole line has been read by now, which matters because entering the file makes its
    // characters come next. The path is handed over to be resolved, while requested keeps the name
    // as written for the error.
    const uint8_t status =
        reader.ResolveIncludeFile(path, delimiter) ? reader.EnterIncludeFile(path) : code::FileCannotBeOpened;
    if (status == code::FileCannotBeOpened)
        tables_.diagnostics.SetRequestText(std::string("F") + delimiter + requested);
    if (status != code::NoErrors) reportDirective(status);
}

}  // namespace zul::compiler
