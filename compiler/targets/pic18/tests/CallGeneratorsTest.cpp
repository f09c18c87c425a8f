// The call generators built from the tables they read (the session's and the parse stage's own) on
// the PIC18 translator: a main-line call of a procedure that interrupt code runs too is bracketed by
// the save of the global interrupt enable, its clearing and its restore.
#include "TranslatorHarness.h"

#include "CallGenerators.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InstructionSink.h"
#include "InterruptLayout.h"
#include "Translator.h"
#include "Types.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul::compiler::testing {
namespace {

// The interrupt facts of a program with a handler of its own kind (not #INT_GLOBAL), the save byte of
// protected calls at 0x60.
class HandlerLayout final : public InterruptLayout {
public:
    uint16_t InterruptEnableSaveByte() const override { return 0x60; }
    bool InterruptsHandledByGlobalRoutine() const override { return false; }
    bool AnyInterruptHandler() const override { return true; }
    uint32_t CurrentPage() const override { return 0; }
};

TEST(CallGeneratorsOfTheirTables, ProtectedCallKeepsInterruptsOffAroundTheCall) {
    TranslatorHarness h;
    ParsedProgram& program = h.program();
    ProcedureStore& store = program.procedures();
    uint8_t status = code::NoErrors;
    const uint16_t caller = store.currentProcedure();
    store.EndProcedure(0, status);
    // helper: a byte of its own, called from main-line code and from the interrupt handler.
    const uint16_t name = h.session().userNames().InternUserId("helper");
    const uint16_t function = program.identifiers().DeclareGeneratedFunction(name, 1, 0, type_code::Byte);
    store.BeginProcedure(name, 1, 0, status, false, 0);
    const uint16_t helper = store.currentProcedure();
    store.EndProcedure(1, status);
    ASSERT_EQ(status, code::NoErrors);
    store.procedure(caller).callsFromMain = 1;
    store.procedure(helper).callsFromMain = 1;
    store.procedure(helper).callsFromInterrupts = 1;

    HandlerLayout layout;
    CallGenerators calls(CallGeneratorTables{.target = h.session().target(),
                                             .part = h.session().part(),
                                             .diagnostics = h.session().diagnostics(),
                                             .userNames = h.session().userNames(),
                                             .identifiers = program.identifiers(),
                                             .types = program.types(),
                                             .procedures = store,
                                             .interrupts = h.session().interrupts(),
                                             .labels = program.labels(),
                                             .programMemory = program.programMemory(),
                                             .segmentMap = program.segmentMap()},
                         layout);
    h.codeGenerator().translator().SetControlItemGenerators(&calls);
    OPERAND_RECORD callee = NewConstOperand(name);
    OPERAND_RECORD owner = NewConstOperand(function);
    h.Add(pr_kind::Function, callee, NewConstOperand(0), owner);
    h.Add(pr_kind::EndFunc, NewNoneOperand());
    ASSERT_EQ(h.Translate(), code::NoErrors);
    const std::vector<std::string> expected = {
        "CLRF 0x60", "BTFSC INTCON,7", "BSF 0x60,7", "BCF INTCON,7", "CALL L1", "BTFSC 0x60,7", "BSF INTCON,7",
    };
    EXPECT_EQ(h.Listing(), expected);
    const uint8_t call = h.codeGenerator().sink().CodeOf(isa::Op::CallLabel);
    unsigned callsOfHelper = 0;
    for (uint32_t n = 1; n <= h.list().count(); ++n)
        callsOfHelper +=
            h.list().entry(n).code == call && h.list().entry(n).operand == store.procedure(helper).entryLabel;
    EXPECT_EQ(callsOfHelper, 1u) << "the CALL is of helper";
    h.codeGenerator().translator().SetControlItemGenerators(nullptr);
}

}  // namespace
}  // namespace zul::compiler::testing
