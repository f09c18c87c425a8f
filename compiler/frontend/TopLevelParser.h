// The top-level constructs of a source file after its directives: declarations and function
// definitions, typemod and typedef, and the placement directives (#bit, #byte, #locate, #rom,
// #fill_rom, #reserve, #org) and #cdebug.
//
// In: the look-ahead token of the top-level loop. Out: the construct parsed, or a status byte.
// Until the declaration parser and the placement directives are built, each handler answers
// internal error 36 naming itself, so that no construct is ever passed over in silence.
#pragma once

#include <cstdint>

namespace zul::compiler {

class CompileSession;

class TopLevelParser {
public:
    explicit TopLevelParser(CompileSession& session) : session_(session) {}

    void ParseTopLevelDeclaration(uint8_t& status) { notBuiltYet(status, "ParseTopLevelDeclaration"); }
    void ParseTypemodDeclaration(uint8_t& status) { notBuiltYet(status, "typemod"); }
    void ParseTypedefDeclaration(uint8_t& status) { notBuiltYet(status, "typedef"); }
    // #cdebug + digit (the token is the look-ahead): the compiler-debug log and its dumps.
    void DebugDump(uint32_t selector, uint8_t& status);
    void HandleLocateDirective(uint8_t& status) { notBuiltYet(status, "HandleLocateDirective"); }
    void HandleRomDirective(uint8_t& status) { notBuiltYet(status, "HandleRomDirective"); }
    void HandleFillRomDirective(uint8_t& status) { notBuiltYet(status, "HandleFillRomDirective"); }
    void HandleReserveDirective(uint8_t& status) { notBuiltYet(status, "HandleReserveDirective"); }
    void HandleOrgDirective(uint8_t& status) { notBuiltYet(status, "HandleOrgDirective"); }

    // The line the parser recorded when it defined main (0 until the parser is built).
    unsigned mainDefinitionLine() const { return 0; }

private:
    void notBuiltYet(uint8_t& status, const char* what);

    CompileSession& session_;
};

}  // namespace zul::compiler
