// The program harness: the compile set-up of the scan harness, the top-level loop, then the store.
#include "ProgramHarness.h"

#include "ItemText.h"

#include "CodeLabels.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "StartupCode.h"
#include "Token.h"
#include "UserNames.h"

#include <regex>

namespace zul::compiler::test {

ProgramHarness::ProgramHarness(uint16_t errorFormat) { scan_.setErrorFormat(errorFormat); }

// The order matters: prepare builds the session from the source, the leading tokens are consumed,
// the hook runs, and only then does the top-level parser take over. The accessors below read what
// this leaves behind.
void ProgramHarness::parse(const std::string& body) {
    CompileSession& session = scan_.prepare("#device PIC18F452\n" + body);
    ParseStage& stage = scan_.parse();
    stage.startup().InitGlobalAllocation();
    stage.program().labels().ResetLabelCounter();
    // The tokens before the first declaration, #device among them, as the compile driver takes them.
    Scanner& scanner = session.scanner();
    // Kind, value and status are dropped because these tokens are read only for their effect on
    // the session. Peeking leaves the first real token in place for CompileTopLevel.
    while (scanner.PeekTokenKind() == token::Nothing) {
        uint8_t kind, status;
        uint32_t value;
        scanner.GetToken(kind, value, status);
    }
    if (afterDevice_) afterDevice_(session, stage);
    stage.topLevel.CompileTopLevel();
    scan_.finish();
}

uint16_t ProgramHarness::name(const std::string& text) { return session().userNames().FindUserId(false, text); }

uint16_t ProgramHarness::id(const std::string& text) {
    const uint16_t number = name(text);
    // Number 0 means the name was never interned, so it is answered as 0 without a lookup.
    return number == 0 ? 0 : program().identifiers().FindIdentifierForward(number, true);
}

const PROC_RECORD* ProgramHarness::procedure(const std::string& text) {
    const uint16_t number = name(text);
    const uint16_t n = number == 0 ? 0 : program().procedures().FindProcedure(number);
    // The pointer leads into the procedure store and is not a copy, so it is good only while that
    // store keeps the record in place.
    return n == 0 ? nullptr : &program().procedures().procedure(n);
}

std::string ProgramHarness::items(const std::string& text) {
    const PROC_RECORD* record = procedure(text);
    return record == nullptr ? "" : compact(*record, 0, record->itemCount);
}

std::string ProgramHarness::bodyItems(const std::string& function) {
    const PROC_RECORD* record = procedure(function);
    if (record == nullptr) return "";
    const uint32_t front = function == "main" ? 3 : 1;
    // With 7 items, main gives items 3 and 4, another function items 1 to 4. The length test also
    // keeps itemCount - 2 from wrapping to a huge bound on a very short record.
    return record->itemCount < front + 2 ? "" : compact(*record, front, record->itemCount - 2);
}

// Items first .. last - 1 of the procedure (counted from 0).
std::string ProgramHarness::compact(const PROC_RECORD& record, uint32_t first, uint32_t last) {
    const ProcedureStore& store = program().procedures();
    EXPR_RECORD items;
    InitExprRecord(items);
    // Items of all procedures share one store, so k is offset by firstItem: with firstItem 40, k =
    // 3 reads item 43.
    for (uint32_t k = first; k < last; ++k) items.item(PushExprItem(items)) = store.store().at(record.firstItem + k);
    CompileSession& s = session();
    const IdentifierTable& ids = program().identifiers();
    ItemNames names;
    names.identifier = [&s, &ids](uint16_t id) {
        // The declared check comes first because entry is read only for a declared id; undeclared
        // and nameless ids both give an empty name.
        if (!ids.IsDeclaredId(id) || ids.entry(id).name == kNoName) return std::string();
        return s.userNames().GetUserIdName(ids.entry(id).name);
    };
    names.userName = [&s](uint16_t number) { return s.userNames().GetUserIdName(number); };
    return CompactItems(items, names);
}

std::vector<std::string> ProgramHarness::diagnostics() const {
    std::vector<std::string> out;
    const std::regex line(R"(Line (\d+)\([^)]*\): (.*)$)");
    for (const std::string& text : scan_.errors()) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            out.push_back(m[1].str() + ": " + m[2].str());
        else
            out.push_back(text);
    }
    return out;
}

std::string ProgramHarness::firstError() {
    const FirstError& first = session().diagnostics().GetFirstError();
    // The code, not the message text, decides whether there was an error.
    return first.code == code::NoErrors ? "" : first.message;
}

}  // namespace zul::compiler::test
