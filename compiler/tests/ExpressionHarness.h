// Test helper: the expression parser on a source of the test's own.
//
// In: a source body (the harness puts "#device PIC18F452" in front of it) of expressions separated
// by ";", and the variables the tests name, declared the way the declaration parser declares them:
// b8 (int8), s8 (signed int8), w16 (int16), s16, d32 (int32), sd32, f (float), bit (int1), field (a
// 3-bit field), pw (pointer to int16), qw, pb (pointer to int8), K (a named constant 10) and fn (a
// function). Out: each expression's items as a compact text: the dump lines with runs of blanks
// made one, joined by " | ", variable ids written as their names and labels numbered L1, L2 ... in
// the order they appear; the status; the error file's lines.
#pragma once

#include "ScanHarness.h"

#include "ExprRecord.h"
#include "ParseStage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>

namespace zul::compiler::test {

struct ParsedExpression {
    std::string items;
    uint8_t status = 0;
};

class ExpressionHarness {
public:
    // The way one expression is parsed; the default parses a comma expression on a fresh record.
    using Parse = std::function<void(ExpressionParser&, EXPR_RECORD&, uint8_t&)>;

    explicit ExpressionHarness(uint16_t errorFormat = 0xC002);

    // Opens the source and declares the variables; the look-ahead is then the first token.
    void open(const std::string& body);
    // Parses the next expression and takes the ";" after it (a failed parse skips to the ";").
    ParsedExpression next(const Parse& parse = {});
    // Opens the source, parses its one expression and closes.
    ParsedExpression parseOne(const std::string& expression, const Parse& parse = {});
    // Closes the files; the error file's lines are then in errors().
    void finish() { scan_.finish(); }
    const std::vector<std::string>& errors() const { return scan_.errors(); }
    CompileSession& session() { return scan_.session(); }
    ParsedProgram& program() { return scan_.program(); }
    // The parser of the source opened last.
    ExpressionParser& expressions() { return scan_.parse().expressions; }
    // The parse stage of the source opened last.
    ParseStage& parse() { return scan_.parse(); }
    EXPR_RECORD& record() { return record_; }
    uint16_t id(const std::string& name) const { return ids_.at(name); }
    // The record's items as compact text.
    std::string compact(const EXPR_RECORD& record) const;

private:
    void declareVariables();

    ScanHarness scan_;
    EXPR_RECORD record_;
    std::map<std::string, uint16_t> ids_;
    std::map<uint16_t, std::string> names_;
};

// A routine call's name number follows the names the part's built-ins took: "FUNCTION n/".
inline std::string withRoutineNumberHidden(const std::string& items) {
    return std::regex_replace(items, std::regex("FUNCTION [0-9]+/"), "FUNCTION n/");
}

}  // namespace zul::compiler::test
