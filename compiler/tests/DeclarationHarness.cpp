// The declaration harness: the compile set-up of the scan harness, a loop of declarations, and a
// one-token stand-in for constant expressions.
#include "DeclarationHarness.h"

#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "Scanner.h"
#include "ParseStage.h"
#include "SessionPrograms.h"
#include "StartupCode.h"
#include "Token.h"
#include "UserNames.h"

namespace zul::compiler::test {

namespace {

// Takes one token and returns its kind. The scanner reports into a local, so the first error in a
// chain of calls stays in status and a later token cannot replace it.
uint8_t take(CompileSession& session, uint32_t& value, uint8_t& status) {
    uint8_t kind, taken;
    session.scanner().GetToken(kind, value, taken);
    if (taken != code::NoErrors && status == code::NoErrors) status = taken;
    return kind;
}

}  // namespace

// Uses the address form and then refuses an address. The returned number is still the variable's
// id in that case, so callers must look at status before using it.
int32_t SingleTokenConstants::ParseConstExpr(uint8_t& status) {
    bool isAddress = false;
    int16_t offset = 0;
    const int32_t value = ParseConstOrAddressExpr(isAddress, offset, status);
    if (isAddress && status == code::NoErrors) status = code::MustBeConstant;
    return value;
}

// Reads one operand, with a minus sign allowed before a number: "-5" takes two tokens and returns
// -5. For "&" and a name it sets isAddress and returns the variable's id instead of a value, with
// offset left at 0. Anything that matches no form gives 0 and MustBeConstant, unless the scanner
// has already reported an error.
int32_t SingleTokenConstants::ParseConstOrAddressExpr(bool& isAddress, int16_t& offset, uint8_t& status) {
    isAddress = false;
    offset = 0;
    uint32_t value = 0;
    IdentifierTable& ids = program_.identifiers();
    uint8_t kind = take(session_, value, status);
    const bool negative = kind == token::Minus;
    if (negative) kind = take(session_, value, status);
    if (kind == token::IntegerConstant || kind == token::FloatConstant)
        return negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
    if (kind == token::Identifier) {
        const uint16_t id = ids.FindIdentifierAnyScope(static_cast<uint16_t>(value));
        // A named constant keeps its value in the location field, so no storage is read here. The
        // name of an ordinary variable falls through to the error below.
        if (ids.IsNamedConstant(id)) return ids.GetIdLocation(id);
    }
    if (kind == token::Ampersand && take(session_, value, status) == token::Identifier) {
        isAddress = true;
        return ids.FindIdentifierAnyScope(static_cast<uint16_t>(value));
    }
    if (status == code::NoErrors) status = code::MustBeConstant;
    return 0;
}

uint32_t SingleTokenConstants::ParseFloatConstExpr(uint8_t& status) {
    return static_cast<uint32_t>(ParseConstExpr(status));
}

uint16_t DeclarationHarness::name(const std::string& text) { return session().userNames().InternUserId(text); }

// The identifier table is searched by interned name, not by text, so the text goes through name()
// first.
uint16_t DeclarationHarness::id(const std::string& text) {
    return program().identifiers().FindIdentifierForward(name(text), true);
}

// Prepares the session, then builds the constant reader and the declaration parser on it; both are
// members because the parser is handed a plain pointer to the reader. Global allocation has to be
// set up before the first declaration is read. Each round of the loop starts with a clean status,
// while first keeps the earliest failure for the return value.
uint8_t DeclarationHarness::parse(const std::string& source) {
    CompileSession& session = harness_.prepare(source);
    constants_ = std::make_unique<SingleTokenConstants>(session, harness_.parse().program());
    ParseStage& stage = harness_.parse();
    declarations_ = std::make_unique<DeclarationParser>(
        DeclarationTablesOf(ParseInputsOf(session), stage.program(), stage.builtins()), stage.startup());
    declarations_->setConstantExpressions(constants_.get());
    stage.startup().InitGlobalAllocation();
    uint8_t first = code::NoErrors;
    Scanner& scanner = session.scanner();
    while (scanner.PeekTokenKind() != token::EndOfInput) {
        uint8_t status = code::NoErrors;
        const uint8_t kind = scanner.PeekTokenKind();
        if (kind == token::Nothing || kind == token::Error) {
            uint32_t value;
            // Neither kind can start a declaration; taking the token moves past it and collects
            // the status the scanner gives with it.
            take(session, value, status);
        } else if (kind == token::Bit || kind == token::Byte || kind == token::Locate) {
            parseLocated(status);
        } else {
            parseDeclaration(status);
        }
        if (status != code::NoErrors) {
            if (first == code::NoErrors) first = status;
            // The error is reported before another token is taken. Skipping one token then keeps
            // the loop from meeting the same one again, and the separate status keeps a scanner
            // error on it out of the result.
            session.diagnostics().ReportError(status, report::AtErrorPosition);
            uint32_t value;
            uint8_t skipped = code::NoErrors;
            take(session, value, skipped);
        }
    }
    harness_.finish();
    return first;
}

void DeclarationHarness::parseDeclaration(uint8_t& status) {
    CompileSession& session = harness_.session();
    Scanner& scanner = session.scanner();
    DeclarationParser& parser = *declarations_;
    uint32_t attributes = 0;
    uint32_t value;
    for (bool more = true; more;) {
        switch (scanner.PeekTokenKind()) {
        case token::Static:
            attributes |= AttributeBit(id_attr::Static);
            break;
        case token::Const:
            attributes |= AttributeBit(id_attr::Const);
            break;
        case token::Bank1:
            attributes |= AttributeBit(id_attr::Bank1);
            break;
        default:
            more = false;
            // Goes back to the loop test and so skips the take() below, leaving the first token
            // that is not a qualifier for the type parser.
            continue;
        }
        take(session, value, status);
    }
    bool tag = false;
    bool isChar = false;
    const uint16_t type = parser.ParseTypeSpecifier(status, false, tag, isChar);
    if (isChar) attributes |= AttributeBit(id_attr::Char);
    // A declaration that introduces just a tag ends here, since no name follows that could be
    // declared.
    if (status == code::NoErrors && tag && scanner.PeekTokenKind() == token::Semicolon) {
        take(session, value, status);
        return;
    }
    // One star is accepted; a second one reaches the name check below and ends as
    // ExpectingIdentifier.
    if (scanner.PeekTokenKind() == token::Star) {
        take(session, value, status);
        attributes |= AttributeBit(id_attr::Ptr);
    }
    uint32_t name = 0;
    if (status != code::NoErrors || take(session, name, status) != token::Identifier) {
        if (status == code::NoErrors) status = code::ExpectingIdentifier;
        return;
    }
    if (scanner.PeekTokenKind() != token::OpenParen) {
        uint32_t offset = 0;
        parser.ParseDeclarationList(attributes, type, status, false, 0, static_cast<uint16_t>(name), offset,
                                    declaration_class::Object);
        return;
    }
    // A function head: a prototype ends with ";", a body is passed over.
    parser.DeclareFunctionHeader(static_cast<uint16_t>(name), type == 0 ? type_code::Byte : type, attributes, status);
    if (status == code::NoErrors && take(session, value, status) == token::OpenBrace) {
        // Counts braces to find the end of the body: "{ { } }" goes 1, 2, 1, 0. The end-of-input
        // test stops the loop when a body is never closed.
        for (int depth = 1; depth > 0 && scanner.PeekTokenKind() != token::EndOfInput;) {
            const uint8_t kind = take(session, value, status);
            depth += kind == token::OpenBrace ? 1 : kind == token::CloseBrace ? -1 : 0;
        }
    }
    // Returns to file level after the head, so that the next declaration is not entered in the
    // function's scope.
    harness_.parse().program().identifiers().SetCurrentScope(0);
}

// "#byte name = number" or "#bit name = number" (a bit address), or "= other" or "= other + number".
void DeclarationHarness::parseLocated(uint8_t& status) {
    CompileSession& session = harness_.session();
    uint32_t value = 0;
    // The first word tells bit from byte; #locate also comes here and is handled like #byte.
    const bool bit = take(session, value, status) == token::Bit;
    uint32_t name = 0;
    take(session, name, status);
    take(session, value, status);  // "="
    uint32_t place = 0;
    const uint8_t kind = take(session, place, status);
    uint16_t target = 0;
    // A name as the place becomes the target, and place turns into the distance from it: "= v + 1"
    // gives target v and place 1, "= v" gives place 0. With a plain number target stays 0 and
    // place is the address.
    if (kind == token::Identifier) {
        target = static_cast<uint16_t>(place);
        place = 0;
        if (session.scanner().PeekTokenKind() == token::Plus) {
            take(session, value, status);
            take(session, place, status);
        }
    }
    harness_.parse().program().dataMemory().DeclareLocatedVariable(bit, static_cast<uint16_t>(name), target, status,
                                                                   place);
}

}  // namespace zul::compiler::test
