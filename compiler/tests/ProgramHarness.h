// Test helper: whole sources through the top-level parser, without code generation.
//
// In: a source body (the harness puts "#device PIC18F452" in front of it, so the body's first line is
// line 2). Out: the procedure store after the parse — each procedure's items as compact text (see
// ItemText.h), variables named, FUNCTION items naming their callee — and every error and warning as
// "line: message".
#pragma once

#include "ScanHarness.h"

#include "ParseStage.h"
#include "ProcedureStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zul::compiler::test {

class ProgramHarness {
public:
    // Every error and every warning is written.
    explicit ProgramHarness(uint16_t errorFormat = 0xC002);

    // Runs after the part is selected, before the first declaration is parsed.
    void setAfterDevice(std::function<void(CompileSession&, ParseStage&)> hook) { afterDevice_ = std::move(hook); }
    void parse(const std::string& body);
    // The items of the procedure or table of that name; empty when it has none.
    std::string items(const std::string& procedure);
    // The items of a function's statements: without the entry label (and main's call of "@cinit")
    // in front and the labels of the closing "}" and of the exit behind.
    std::string bodyItems(const std::string& function);
    // The record of the procedure of that name; null when there is none.
    const PROC_RECORD* procedure(const std::string& name);
    std::vector<std::string> diagnostics() const;
    // The first error's message, "" when there was none.
    std::string firstError();
    CompileSession& session() { return scan_.session(); }
    ParsedProgram& program() { return scan_.program(); }
    // The top-level parser of the last parse.
    TopLevelParser& topLevel() { return scan_.parse().topLevel; }
    // The parse stage of the last parse.
    ParseStage& parse() { return scan_.parse(); }
    LinkTables& tables() { return scan_.tables(); }
    uint16_t name(const std::string& text);
    // The visible identifier of that name, 0 when none.
    uint16_t id(const std::string& text);

private:
    std::string compact(const PROC_RECORD& record, uint32_t first, uint32_t last);

    ScanHarness scan_;
    std::function<void(CompileSession&, ParseStage&)> afterDevice_;
};

}  // namespace zul::compiler::test
