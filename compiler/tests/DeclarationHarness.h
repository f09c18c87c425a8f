// Test helper: the declaration parser on a source of the test's own.
//
// In: a source text whose first line selects the part. Out: the compile session after the text has
// been read as a list of declarations — "static", "const" and "#bank1" words, a type, a "*", the
// first name, then the rest of the declarators, or a function head whose body is passed over — and
// of #byte, #bit and #locate lines with a number or a name as their place; the first status that was
// not 147; the error file's lines.
//
// Constant expressions are read by a stand-in of the expression parser that takes one number
// (optionally negative), a floating constant, the name of a constant, or "&" and a variable's name.
#pragma once

#include "ScanHarness.h"

#include "DeclarationParser.h"

#include <string>

namespace zul::compiler::test {

class SingleTokenConstants : public ConstantExpressionParser {
public:
    SingleTokenConstants(CompileSession& session, ParsedProgram& program) : session_(session), program_(program) {}
    int32_t ParseConstExpr(uint8_t& status) override;
    int32_t ParseConstOrAddressExpr(bool& isAddress, int16_t& offset, uint8_t& status) override;
    uint32_t ParseFloatConstExpr(uint8_t& status) override;

private:
    CompileSession& session_;
    ParsedProgram& program_;
};

class DeclarationHarness {
public:
    // Parses the whole source; returns the first status that was not 147 (147 when none).
    uint8_t parse(const std::string& source);
    CompileSession& session() { return harness_.session(); }
    ParsedProgram& program() { return harness_.program(); }
    LinkTables& tables() { return harness_.tables(); }
    // The parse stage beside the session: its start-up code, built-in library and directives.
    ParseStage& parse() { return harness_.parse(); }
    uint16_t name(const std::string& text);
    // The id of the visible identifier of that name (file level), 0 when none.
    uint16_t id(const std::string& text);
    const std::vector<std::string>& errors() const { return harness_.errors(); }
    const std::vector<std::string>& intermediateLines() const { return harness_.intermediateLines(); }

private:
    void parseDeclaration(uint8_t& status);
    void parseLocated(uint8_t& status);

    ScanHarness harness_;
    std::unique_ptr<SingleTokenConstants> constants_;
    std::unique_ptr<DeclarationParser> declarations_;
};

}  // namespace zul::compiler::test
