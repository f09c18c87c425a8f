// Declarations and function definitions: the storage class and type of a declaration, variables
// through the declaration parser, function heads, prototypes and bodies, typedef and typemod.
#include "TopLevelParser.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "DataMemory.h"
#include "DeclarationParser.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "StartupCode.h"
#include "Token.h"
#include "Types.h"
#include "UserNames.h"

#include <string>

namespace zul::compiler {

namespace {

// The second argument is a bit number from id_attr, not a mask: AttributeBit turns it into the
// mask, so combined masks must not be passed here.
bool has(uint32_t attributes, int bit) { return (attributes & AttributeBit(bit)) != 0; }

// At most this many ranges in one memory type.
constexpr uint8_t kMaxTypemodRanges = 8;

}  // namespace

// The statement parser is given this object while it is still being built, because the two call
// each other: function bodies go to statements_, and declarations inside a body come back here.
// Its constructor may therefore keep the reference but must not call through it.
TopLevelParser::TopLevelParser(const TopLevelTables& tables, const StatementTables& statementTables,
                               StartupCode& startup, DeclarationParser& declarations, ExpressionParser& expressions)
    : tables_(tables),
      startup_(startup),
      declarations_(declarations),
      expressions_(expressions),
      statements_(statementTables, startup, *this, expressions) {}

// --- tokens ---

uint8_t TopLevelParser::peek() const { return tables_.scanner.PeekTokenKind(); }

// Besides the kind it returns, the value carries what the kind alone cannot say: the name's number
// for an identifier, the interrupt number for an interrupt directive.
uint8_t TopLevelParser::take(uint32_t& value, uint8_t& status) { return tables_.scanner.TakeToken(value, status); }

// For tokens whose kind says enough; the value is dropped.
uint8_t TopLevelParser::take(uint8_t& status) {
    uint32_t value = 0;
    return take(value, status);
}

// Does nothing once an error is pending, so several calls can follow one another and be checked
// once at the end, with the first error kept. A token of the wrong kind is not taken, which leaves
// it as the next token for whoever recovers from the error.
bool TopLevelParser::expectToken(uint8_t kind, uint8_t error, uint8_t& status) {
    if (status != code::NoErrors) return false;
    if (peek() != kind) {
        tables_.diagnostics.SetError(status, error);
        return false;
    }
    take(status);
    return true;
}

// --- the top-level loop ---

void TopLevelParser::CompileTopLevel() {
    Diagnostics& diagnostics = tables_.diagnostics;
    uint8_t status = code::NoErrors;
    bool end = false;
    while (!end && status == code::NoErrors) {
        // A thrown Ecerror is turned into an ordinary status here, so both ways of failing share
        // the report and recovery below, and one bad declaration need not end the compilation.
        try {
            topLevelStep(status, end);
        } catch (const Ecerror& error) {
            diagnostics.SetErrorContext(error.what());
            diagnostics.SetError(status, error.code());
        }
        if (status != code::NoErrors) {
            // ReportError gives back the status to go on with: the loop continues if that is
            // NoErrors and ends otherwise.
            status = diagnostics.ReportError(status, report::AtErrorPosition);
            // One token is dropped after each report. A step can fail without taking the token it
            // stopped at, and the loop would then meet the same token and the same error again. A
            // status of its own keeps an error raised by this skipped token from ending the loop.
            uint8_t skipped = code::NoErrors;
            take(skipped);
        }
    }
}

// Handles one declaration or directive, chosen by the next token alone. The range tests depend on
// the numeric order of the token codes, so a new kind placed inside Auto..Void or
// Inline..Interrupt would be taken for the start of a declaration. Placement directives come last
// because HandlePlacementDirective both tests and handles the token; its false means nothing here
// accepts it.
void TopLevelParser::topLevelStep(uint8_t& status, bool& end) {
    const uint8_t kind = peek();
    if (kind == token::Error || kind == token::Nothing)
        take(status);
    else if ((kind >= token::Auto && kind <= token::Void) || kind == token::Identifier ||
             (kind >= token::Inline && kind <= token::Interrupt))
        ParseTopLevelDeclaration(status);
    else if (kind == token::Typemod)
        ParseTypemodDeclaration(status);
    else if (kind == token::Typedef)
        ParseTypedefDeclaration(status);
    else if (kind == token::Cdebug)
        DebugDump(tables_.scanner.PeekTokenValue(), status);
    else if (kind == token::Org)
        HandleOrgDirective(status);
    else if (kind == token::EndOfInput)
        end = true;
    else if (!HandlePlacementDirective(kind, status))
        tables_.diagnostics.SetError(status, code::ExpectingDeclaration);
}

// --- declarations ---

// One storage word: extern, static, inline, separate, an interrupt directive, auto, register or
// volatile.
// clang-format off
uint32_t TopLevelParser::readStorageClass(uint8_t& interrupt, uint8_t& status)
{
    // At most one word is read. A token that is no storage word is left in place and yields 0, and
    // interrupt is then not touched.
    uint32_t value = 0;
    switch (peek()) {
    case token::Extern: take(status); return AttributeBit(id_attr::Extern);
    case token::Static: take(status); return AttributeBit(id_attr::Static);
    case token::Inline: take(status); return AttributeBit(id_attr::Inline);
    case token::Separate: take(status); return AttributeBit(id_attr::Separate);
    // The token carries the interrupt number as its value; only its low 8 bits are kept, and they
    // travel on to BeginProcedure.
    case token::Interrupt:
        take(value, status);
        interrupt = static_cast<uint8_t>(value);
        return AttributeBit(id_attr::Intp);
    // These words make sense for variables only. NoProc records that, and ParseFunctionDefinition
    // refuses a function that has it with TypeNotValidForFunction.
    case token::Auto:
    case token::Register: take(status); return AttributeBit(id_attr::NoProc);
    case token::Volatile: take(status); return AttributeBit(id_attr::NoProc) | AttributeBit(id_attr::Vol);
    default: return 0;
    }
}
// clang-format on

void TopLevelParser::ParseTopLevelDeclaration(uint8_t& status, bool typedefFlag) {
    // The parts in front of the name are read in one fixed order: bank, storage word, void, memory
    // type, const, type, star. Each is optional and looked for once, so a part out of its place is
    // left for a later step to accept or reject.
    if (status != code::NoErrors) return;
    IdentifierTable& ids = tables_.identifiers;
    Scanner& scanner = tables_.scanner;
    uint32_t attributes = 0;
    uint8_t interrupt = 0;
    if (peek() == token::Bank1) {
        take(status);
        attributes |= AttributeBit(id_attr::Bank1);
    }
    attributes |= readStorageClass(interrupt, status);

    // Type 0 means no type has been settled. "void *p" becomes Ptr with type Byte, so the type
    // specifier below is skipped. "void f(" sets only the Void attribute and keeps type 0, which
    // later steers the name to ParseFunctionDefinition.
    uint16_t type = 0;
    if (peek() == token::Void) {
        take(status);
        if (peek() == token::Star) {
            take(status);
            attributes |= AttributeBit(id_attr::Ptr);
            type = type_code::Byte;
        } else {
            attributes |= AttributeBit(id_attr::Void);
        }
    }
    if (peek() == token::Identifier && ids.IsTypemodName(static_cast<uint16_t>(scanner.PeekTokenValue()), true)) {
        take(status);
        attributes |= AttributeBit(id_attr::TypeM);
    }
    if (peek() == token::Const) {
        take(status);
        attributes |= AttributeBit(id_attr::Const);
    }
    // Set by ParseTypeSpecifier. When it is set, a semicolon may follow the type directly and the
    // declaration ends without a name.
    bool tag = false;
    if (type == 0 && status == code::NoErrors) {
        bool isChar = false;
        type = declarations_.ParseTypeSpecifier(status, typedefFlag, tag, isChar);
        if (isChar) attributes |= AttributeBit(id_attr::Char);
        // Only one star is taken here, as there was only one after void. A star still standing
        // after this point is therefore a second one, which is rejected below.
        if (status == code::NoErrors && peek() == token::Star) {
            take(status);
            attributes |= AttributeBit(id_attr::Ptr);
        }
    }
    if (status != code::NoErrors) return;

    DeclarationParser& declarations = declarations_;
    uint32_t bitOffset = 0;
    // This token decides who reads the name: the function-pointer parser after "(", the
    // declaration list after const or a memory type, or the last branch here, which must see what
    // follows the name.
    const uint8_t next = peek();
    if (next == token::OpenParen) {
        parseFunctionPointer(attributes, type, status, typedefFlag);
    } else if (next != token::Identifier && next != token::Star && next != token::Const) {
        // Reported at the token that is not a name; the top-level loop passes over it.
        if (next == token::Semicolon && tag)
            take(status);
        else
            tables_.diagnostics.SetError(status, type != 0 ? code::ExpectingIdentifier : code::ExpectingBasicType);
    } else if (next == token::Const ||
               (type != 0 && ids.IsTypemodName(static_cast<uint16_t>(scanner.PeekTokenValue()), false))) {
        // The declarators read their own names (after "const" or a memory type).
        declarations.ParseDeclarationList(attributes, type, status, typedefFlag, 0, kNoPreReadName, bitOffset,
                                          declaration_class::Object);
    } else if (next == token::Star) {
        // A pointer to a pointer has no form in this dialect.
        take(status);
        tables_.diagnostics.SetErrorContext("a pointer to a pointer");
        tables_.diagnostics.SetError(status, code::ExpectingIdentifier);
    } else {
        // The name has to be taken before variable and function can be told apart. "int x;" goes
        // to the declaration list with x already read, while "int f(" goes to
        // ParseFunctionDefinition. With type 0 the name is treated as a function whatever follows,
        // and a missing "(" is reported there. A typedef goes to the list even before "(".
        uint32_t name = 0;
        take(name, status);
        if ((type != 0 && peek() != token::OpenParen) || typedefFlag)
            declarations.ParseDeclarationList(attributes, type, status, typedefFlag, 0, static_cast<uint16_t>(name),
                                              bitOffset, declaration_class::Object);
        else
            ParseFunctionDefinition(attributes, type, status, false, interrupt, static_cast<uint16_t>(name));
    }
}

// "(" "*" name ")" parameter-list: a variable or a type of a function-pointer signature.
void TopLevelParser::parseFunctionPointer(uint32_t attributes, uint16_t type, uint8_t& status, bool typedefFlag) {
    // On entry the "(" is only peeked at, so it is taken first.
    Diagnostics& diagnostics = tables_.diagnostics;
    take(status);
    if (!expectToken(token::Star, code::ExpectingStar, status)) return;
    if (peek() != token::Identifier) {
        diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    uint32_t name = 0;
    take(name, status);
    UserNames& names = tables_.userNames;
    // The signature is declared as a function under the name with a star in front, such as "*cb"
    // for cb. This keeps it apart from the variable or type cb itself.
    const uint16_t signatureName = names.InternUserId("*" + names.GetUserIdName(static_cast<uint16_t>(name)));
    if (!expectToken(token::CloseParen, code::ExpectingCloseParen, status)) return;
    // Passing true for prototypeOnly makes a semicolon the only valid end, and that call takes the
    // semicolon too. The plain name is declared only after the signature has been accepted.
    ParseFunctionDefinition(attributes, type, status, true, 0, signatureName);
    if (status == code::NoErrors) tables_.types.DeclareFunctionPointer(static_cast<uint16_t>(name), typedefFlag);
}

// Only the first token after typedef is checked here; the rest is an ordinary declaration with
// typedefFlag set, which passes through to the declaration list or to DeclareFunctionPointer.
void TopLevelParser::ParseTypedefDeclaration(uint8_t& status) {
    take(status);
    const uint8_t next = peek();
    if (next == token::Identifier || (next >= token::Auto && next <= token::Void))
        ParseTopLevelDeclaration(status, true);
    else
        tables_.diagnostics.SetError(status, code::UnknownType);
}

// Reads declarations until a token that cannot start one, which is left in place without an error.
// Errors stay in status for the caller to report, unlike in CompileTopLevel.
void TopLevelParser::ParseDeclarations(uint8_t& status) {
    Scanner& scanner = tables_.scanner;
    while (status == code::NoErrors) {
        const uint8_t next = peek();
        // An identifier counts only if it names a type, because here it may also begin a
        // statement: "T x;" is a declaration, "x = 1;" is not. The top-level loop needs no such
        // test.
        const bool typeName = next == token::Identifier &&
                              tables_.identifiers.IsTypeName(static_cast<uint16_t>(scanner.PeekTokenValue()));
        if (typeName || (next >= token::Auto && next <= token::Void))
            ParseTopLevelDeclaration(status, false);
        else if (next == token::Typemod)
            ParseTypemodDeclaration(status);
        else if (next == token::Typedef)
            ParseTypedefDeclaration(status);
        else if (!HandlePlacementDirective(next, status))
            return;
    }
}

// #bit, #byte, #locate, #rom, #fill_rom and #reserve, which may stand among declarations anywhere;
// false when the token is none of them.
bool TopLevelParser::HandlePlacementDirective(uint8_t kind, uint8_t& status) {
    // The directive's own token is still untaken when its handler is called.
    if (kind >= token::Bit && kind <= token::Locate)
        HandleLocateDirective(status);
    else if (kind == token::Rom)
        HandleRomDirective(status);
    else if (kind == token::FillRom)
        HandleFillRomDirective(status);
    else if (kind == token::Reserve)
        HandleReserveDirective(status);
    else
        return false;
    // True means the token was recognised, not that the directive succeeded; a failure is in
    // status, which callers must check.
    return true;
}

// typemod "<" kind "," read "," write "," start "," length "," ... ">" name ";"
void TopLevelParser::ParseTypemodDeclaration(uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    ExpressionParser& expressions = expressions_;
    take(status);
    // A name between typemod and "<" is accepted and dropped; the name that gets declared is the
    // one after ">".
    if (peek() == token::Identifier) take(status);
    if (!expectToken(token::Less, code::ExpectingLess, status)) return;
    MemoryTypeRecord record;
    // The first three fields may be empty, each leaving just its comma and the record's initial
    // value. In "<,,,256,128>" the three commas stand for kind, read and write, and the first
    // range then starts at 256 with length 128.
    if (peek() == token::Comma) {
        take(status);
    } else {
        record.kind = static_cast<uint8_t>(expressions.ParseConstExpr(status));
        expectToken(token::Comma, code::ExpectComma, status);
    }
    // Read and write functions have the same syntax, so one pass serves each field through a
    // pointer to it. The status test at the top also catches a failure from the kind field before
    // this loop.
    for (uint16_t* function : {&record.readFunction, &record.writeFunction}) {
        if (status != code::NoErrors) return;
        if (peek() == token::Comma) {
            take(status);
            continue;
        }
        if (peek() != token::Identifier) {
            diagnostics.SetError(status, code::ExpectingIdentifier);
            return;
        }
        uint32_t name = 0;
        take(name, status);
        *function = static_cast<uint16_t>(name);
        expectToken(token::Comma, code::ExpectComma, status);
    }

    // Without this the ">" that closes the list would be read as a comparison in the last length.
    // The setting lives in the shared expression parser, so the loop leaves by break rather than
    // return to reach the call that switches it off.
    expressions.SetRelationalStop(true);
    while (status == code::NoErrors && peek() != token::Greater) {
        // Tested before a slot is claimed, so rangeCount never goes past kMaxTypemodRanges: eight
        // ranges pass, and the start of a ninth is the error.
        if (record.rangeCount == kMaxTypemodRanges) {
            diagnostics.SetErrorContext("more than 8 ranges");
            diagnostics.SetError(status, code::TypemodRangeInvalid);
            break;
        }
        // The slot is counted before its numbers are parsed. A half-filled range does no harm,
        // since on an error the record is dropped before DeclareTypemod.
        MemoryTypeRecord::Range& range = record.ranges[record.rangeCount++];
        range.start = static_cast<uint32_t>(expressions.ParseConstExpr(status));
        expectToken(token::Comma, code::ExpectComma, status);
        range.length = static_cast<uint32_t>(expressions.ParseConstExpr(status));
        // The comma after the last range may be left out; without it the list ends.
        if (status != code::NoErrors || peek() != token::Comma) break;
        take(status);
    }
    expressions.SetRelationalStop(false);
    if (status != code::NoErrors) return;
    if (!expectToken(token::Greater, code::ExpectingGreater, status)) return;
    if (peek() != token::Identifier) {
        diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    uint32_t name = 0;
    take(name, status);
    // Called only once the whole list, the ">" and the name have been read. The semicolon is
    // checked afterwards, so the memory type is already declared when that one is missing.
    tables_.dataMemory.DeclareTypemod(static_cast<uint16_t>(name), record, status);
    if (status != code::NoErrors) return;
    if (peek() != token::Semicolon)
        diagnostics.SetError(status, code::ExpectSemicolon);
    else
        take(status);
}

// --- functions ---

void TopLevelParser::ParseFunctionDefinition(uint32_t attributes, uint16_t resultType, uint8_t& status,
                                             bool prototypeOnly, uint8_t interrupt, uint16_t name) {
    Diagnostics& diagnostics = tables_.diagnostics;
    SourceReader& reader = tables_.reader;
    IdentifierTable& ids = tables_.identifiers;
    // Markers record the course of a function by number: "f" and the name at each header, then "P"
    // and the name for a prototype, or "{" and the entry label for a body, with "}" and the end
    // label at its close. For name 12, a prototype gives "f12" and "P12".
    reader.AppendLineMarker("f" + std::to_string(name));
    // A function met inside an org segment is made separate whatever its declaration says.
    if (tables_.segmentMap.InOrgSegment()) attributes |= AttributeBit(id_attr::Separate);
    // Both void and an omitted type arrive as 0 and become Byte. From here on only the Void
    // attribute tells whether the function returns a value.
    if (resultType == 0) resultType = type_code::Byte;
    if (peek() != token::OpenParen) {
        diagnostics.SetError(status, code::ExpectingOpenParen);
        return;
    }
    if (has(attributes, id_attr::NoProc)) {
        diagnostics.SetError(status, code::TypeNotValidForFunction);
        return;
    }
    // A prototype inside a body leaves the body's scope as it was.
    const uint16_t outerScope = ids.GetCurrentScope();
    declarations_.DeclareFunctionHeader(name, resultType, attributes, status);
    if (status == code::NoErrors) {
        const uint16_t entry = tables_.labels.NewLabel();
        const uint8_t next = peek();
        if (next == token::Semicolon) reader.AppendLineMarker("P" + std::to_string(name));
        // The token after the header is taken before it is judged, because its line is needed
        // next. That is why the errors below move the error position back to the last token taken.
        take(status);
        // Kept now because the scanner moves on while the body is read; the entry label, the
        // start-up call and the pending initialisation are all stored under this line.
        const int16_t braceLine = static_cast<int16_t>(tables_.scanner.TokenLineIndex());
        if (next == token::OpenBrace) reader.AppendLineMarker("{" + std::to_string(entry));
        if (prototypeOnly) {
            if (next != token::Semicolon) {
                diagnostics.SetError(status, code::ExpectSemicolon);
                tables_.scanner.setErrorPositionToLastTaken();
            }
        } else if (next == token::OpenBrace) {
            // Bodies cannot nest: a second BeginProcedure would come before the first procedure is
            // ended. Prototypes inside a body remain allowed.
            if (inBody_) {
                diagnostics.SetErrorContext("a function defined inside another function");
                diagnostics.SetError(status, code::ImproperFunctionUse);
            } else {
                ParseFunctionBody(name, interrupt, !has(attributes, id_attr::Void), status, braceLine, entry);
            }
        } else if (next != token::Semicolon) {
            diagnostics.SetError(status, code::ExpectingSemicolonOrOpenBrace);
            tables_.scanner.setErrorPositionToLastTaken();
        }
    }
    // Errors after the header was declared also come through here, since none of the branches
    // above returns early.
    ids.SetCurrentScope(outerScope);
}

// main runs the start-up routine "@cinit" first.
void TopLevelParser::callCinit(int16_t line, uint8_t& status) {
    IdentifierTable& ids = tables_.identifiers;
    const uint16_t cinit = tables_.userNames.InternUserId("@cinit");
    uint16_t id = ids.FindIdentifierForward(cinit, true);
    // The lookup may find no function by this name yet. Declaring it here gives the call an
    // identifier to refer to.
    if (!ids.IsFunctionId(id)) id = ids.DeclareGeneratedFunction(cinit, generated_kind::Inline, 0, type_code::Byte);
    EXPR_RECORD record;
    InitExprRecord(record);
    // A call is a start and an end item with the arguments between them; here there are none. The
    // Byte working item after it stands for the result.
    PushCallStart(record, cinit, 0, id);
    PushCallEnd(record);
    PushWorkingItem(record, type_code::Byte);
    statements_.StoreStatementItems(record, line, status);
}

void TopLevelParser::ParseFunctionBody(uint16_t name, uint8_t interrupt, bool nonVoid, uint8_t& status,
                                       int16_t braceLine, uint16_t entryLabel) {
    IdentifierTable& ids = tables_.identifiers;
    ProcedureStore& store = tables_.procedures;
    Diagnostics& diagnostics = tables_.diagnostics;
    // Stays set until the end of this method, so ParseFunctionDefinition can refuse a body found
    // while this one is being read.
    inBody_ = true;
    tables_.builtins.AttachTaskFunction(name);
    tables_.part.LockDevice();
    // A separate status, so that a failed lookup only makes the result type fall back to Byte and
    // does not count as an error of the body.
    uint8_t lookup = code::NoErrors;
    const uint16_t function = ids.FindFunctionOrError(name, lookup);
    statements_.BeginFunction(!nonVoid, function != 0 ? ids.entry(function).type : type_code::Byte);
    const bool isMain = name == tables_.userNames.MainProcId();
    if (isMain) mainLine_ = static_cast<unsigned>(braceLine);

    // The declarations come before BeginProcedure because it is given the byte counts of locals
    // and parameters. EndProcedure gets the local count again, as it stands after the body.
    statements_.ParseBlockDeclarations(status);
    store.BeginProcedure(name, static_cast<uint16_t>(ids.LocalVariableBytes()),
                         static_cast<uint16_t>(ids.ParameterBytes()), status, false, interrupt);
    // Remembers whether a procedure was really opened, since status is replaced below. Attaching
    // to the org segment and EndProcedure depend on it; otherwise they would act on a procedure
    // this call did not begin.
    const bool opened = status == code::NoErrors;
    if (!opened) {
        // The body is still read, so the statements after it are not taken for declarations; none
        // of it is stored.
        status = diagnostics.ReportError(status, report::AtErrorPosition);
        statements_.DisableEmission();
    }
    // The order here is the order of execution: entry label, the start-up call in main, pending
    // initialisation code, then the statements. Code stored ahead of the label would be missed by
    // a jump to the entry.
    statements_.DefineLabelHere(entryLabel, braceLine);
    if (isMain) callCinit(braceLine, status);
    startup_.FlushPendingInitCode(braceLine, status);

    bool closed = false;
    while (!closed && status == code::NoErrors && peek() != token::EndOfInput) {
        if (peek() == token::CloseBrace) {
            // The end label is defined before the brace is taken, while the current line is still
            // the brace's; taking it may move the scanner on.
            const uint16_t end = tables_.labels.NewLabel();
            statements_.DefineLabelHere(end, kCurrentLine);
            tables_.reader.AppendLineMarker("}" + std::to_string(end));
            take(status);
            closed = true;
        } else {
            // ParseSwitch passes its exit label as the last argument; at the outermost level of a
            // function there is no such label, so 0 is passed.
            statements_.ParseStatement(status, true, 0, 0);
        }
    }
    // Reached with closed false at the end of the input or after an error; only the first case is
    // a missing brace.
    if (status == code::NoErrors && !closed) statements_.ReportMissingCloseBrace(status);
    // The return code lies at the exit label: it belongs to the closing brace's line, not to the
    // line of whatever the scanner has read beyond it (the next function's header).
    statements_.DefineLabelHere(statements_.exitLabel(), closed ? kLineOfLastToken : kCurrentLine);
    // Reported at the closing brace, where it is found.
    if (status == code::NoErrors && ids.CheckUndefinedLabels())
        diagnostics.ReportError(code::UndefinedGotoLabel, report::AtLastToken);
    // Undoes the AttachTaskFunction call at the start, so later code is not taken as part of this
    // function.
    tables_.builtins.AttachTaskFunction(0);
    if (opened) tables_.procedures.AttachProcedureToOrg(store.currentProcedure());
    // The report's result is not stored in status, so a missing return value does not stop the
    // procedure from being closed in the normal way.
    if (status == code::NoErrors && nonVoid && !statements_.returnSeen())
        diagnostics.ReportError(code::FunctionDoesNotReturnValue, report::AtLastToken);
    // The procedure is closed even after an error, so the next function opens its own.
    if (opened) {
        // EndProcedure gets a clean status so that an earlier error does not hold it back. Its own
        // error is passed on only if there was none before, which keeps the first error the one
        // reported.
        uint8_t closing = code::NoErrors;
        store.EndProcedure(static_cast<uint16_t>(ids.LocalVariableBytes()), closing);
        if (status == code::NoErrors) status = closing;
    }
    inBody_ = false;
}

}  // namespace zul::compiler
