// #cdebug: the compiler-debug log opened beside the main source, and the token dump.
#include "TopLevelParser.h"

#include "DebugLog.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "Scanner.h"
#include "SourceReader.h"

#include <cstdio>

namespace zul::compiler {

namespace {

// One line of the token dump: the kind's name, three blanks and the value; a string literal adds its
// length and the code of each character.
std::string tokenLine(uint8_t kind, uint32_t value, const std::string& literal) {
    std::string line = TokenKindName(kind) + "   " + std::to_string(value);
    if (kind != token::StringLiteral) return line;
    line += "    String: L" + std::to_string(literal.size()) + "  ";
    for (unsigned char c : literal) {
        char code[8];
        std::snprintf(code, sizeof code, "%4u", unsigned(c));
        line += code;
    }
    return line;
}

}  // namespace

// #cdebug: 0 opens the log beside the main source; 1 writes every token up to the end of input or
// an error. The other selectors dump tables of later stages and write nothing yet.
void TopLevelParser::DebugDump(uint32_t selector, uint8_t& status) {
    Scanner& scanner = tables_.scanner;
    DebugLog& log = tables_.debugLog;
    uint8_t kind;
    uint32_t value;
    scanner.GetToken(kind, value, status);
    if (selector == 0) {
        const std::string path = DirectoryOf(tables_.reader.mainSourcePath()) + "c.log";
        if (!log.Open(path)) {
            tables_.diagnostics.SetErrorName(path);
            status = code::CannotOpenForWrite;
        }
        return;
    }
    if (selector != 1) return;
    while (status == code::NoErrors && scanner.PeekTokenKind() != token::EndOfInput) {
        scanner.GetToken(kind, value, status);
        log.WriteLine(tokenLine(kind, value, scanner.GetLastStringLiteral()));
    }
}

}  // namespace zul::compiler
