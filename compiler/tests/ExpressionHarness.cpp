// The expression harness: the scan harness's set-up, the tests' variables, then the parser.
#include "ExpressionHarness.h"

#include "ItemText.h"

#include "CompileSession.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "Scanner.h"
#include "Token.h"
#include "UserNames.h"

namespace zul::compiler::test {

ExpressionHarness::ExpressionHarness(uint16_t errorFormat) { scan_.setErrorFormat(errorFormat); }

// Fills two maps: ids_ answers id() for the tests, names_ lets compact() turn ids back into names.
// A second open() overwrites ids_, but names_ keeps old entries whose ids are not handed out
// again.
void ExpressionHarness::declareVariables() {
    IdentifierTable& ids = program().identifiers();
    UserNames& names = session().userNames();
    auto declare = [&](const std::string& name, uint8_t kind, uint16_t type, uint32_t bits, uint32_t attributes = 0) {
        const uint16_t id = ids.DeclareIdentifier(names.InternUserId(name), kind, type, 0, bits, attributes);
        ids_[name] = id;
        names_[id] = name;
    };
    using namespace type_code;
    const uint32_t pointer = AttributeBit(id_attr::Ptr);
    declare("b8", id_kind::Var, Byte, 8);
    declare("s8", id_kind::Var, SByte, 8);
    declare("w16", id_kind::Var, Word, 16);
    declare("s16", id_kind::Var, SWord, 16);
    declare("d32", id_kind::Var, DWord, 32);
    declare("sd32", id_kind::Var, SDWord, 32);
    declare("f", id_kind::Var, Float, 32);
    declare("bit", id_kind::Var, Bit, 1);
    declare("bit2", id_kind::Var, Bit, 1);
    declare("field", id_kind::Var, 3, 3);
    // For the pointers the type is that of the target while the size is the pointer's own, so pb
    // is a Byte with 16 bits.
    declare("pw", id_kind::Var, Word, 16, pointer);
    declare("qw", id_kind::Var, Word, 16, pointer);
    declare("pb", id_kind::Var, Byte, 16, pointer);
    uint8_t status = code::NoErrors;
    // K goes into neither map, so id("K") throws std::out_of_range and compact() has no name for
    // it.
    ids.DeclareNamedConstant(names.InternUserId("K"), 10, status);
    // Only names_ learns fn: compact() can print it, but id("fn") throws.
    const uint16_t function = ids.DeclareGeneratedFunction(names.InternUserId("fn"), 1, 0, Byte);
    names_[function] = "fn";
}

void ExpressionHarness::open(const std::string& body) {
    // The device line comes first, so the body starts on the source's second line.
    scan_.prepare("#device PIC18F452\n" + body);
    declareVariables();
    Scanner& scanner = session().scanner();
    uint8_t kind, status;
    uint32_t value;
    while (scanner.PeekTokenKind() == token::Nothing) scanner.GetToken(kind, value, status);
}

ParsedExpression ExpressionHarness::next(const Parse& parse) {
    ParsedExpression parsed;
    parsed.status = code::NoErrors;
    if (parse) {
        // record_ still holds the previous expression here; a custom parse must initialize it if
        // it needs a fresh one.
        parse(expressions(), record_, parsed.status);
    } else {
        InitExprRecord(record_);
        expressions().ParseCommaExpression(record_, parsed.status);
    }
    // Taken as text now, because the next call reuses record_.
    parsed.items = compact(record_);
    Scanner& scanner = session().scanner();
    uint8_t kind, status;
    uint32_t value;
    // Runs after a successful parse too, dropping leftover tokens. The end-of-input test stops the
    // loop when no ";" follows, and the local status leaves parsed.status as the parser set it.
    while (scanner.PeekTokenKind() != token::Semicolon && scanner.PeekTokenKind() != token::EndOfInput)
        scanner.GetToken(kind, value, status);
    if (scanner.PeekTokenKind() == token::Semicolon) scanner.GetToken(kind, value, status);
    return parsed;
}

ParsedExpression ExpressionHarness::parseOne(const std::string& expression, const Parse& parse) {
    open(expression + ";\n");
    ParsedExpression parsed = next(parse);
    finish();
    return parsed;
}

std::string ExpressionHarness::compact(const EXPR_RECORD& record) const {
    ItemNames names;
    // An id missing from names_ gives an empty string.
    names.identifier = [this](uint16_t id) {
        const auto name = names_.find(id);
        return name != names_.end() ? name->second : std::string();
    };
    return CompactItems(record, names);
}

}  // namespace zul::compiler::test
