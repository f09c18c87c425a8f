// What the layout tells the whole-procedure passes about the variables a procedure's instructions
// name, built from the tables it reads (identifiers, data memory, interrupt sources) on a placed
// PIC18F452 without a compile: which bytes are plain and which belong to the procedure alone.
#include "LayoutPassContext.h"

#include "CodeLabels.h"
#include "Pic18InsnSink.h"
#include "InterruptSources.h"
#include "PlacedPartFixture.h"
#include "ProcedureStore.h"

#include <vector>

namespace zul::compiler {
namespace {

constexpr uint32_t bit(int n) { return AttributeBit(n); }

class LayoutQuestions : public test::PlacedPart {
protected:
    // The context of the procedure of the function named `text`, once the variables are placed and
    // `reached` (by identifier) says which of them a pointer may reach.
    LayoutPassContext context(const std::string& text, const std::vector<uint16_t>& reached = {}) {
        std::vector<bool> pointerReached(ids.count() + 1, false);
        for (const uint16_t id : reached) pointerReached[id] = true;
        memory.SetPointerReached(pointerReached, false);
        procedure.identifier = name(text);
        return LayoutPassContext(ids, memory, session.interrupts(), sink, procedure, false);
    }

    PROC_RECORD procedure;
    Pic18InsnSink sink{*target.instructionSet(), CoreRegisters{}, parse.program().labels()};
};

TEST_F(LayoutQuestions, OnlyTheProceduresOwnPlainLocalsArePrivate) {
    const uint16_t global = var("g", 8);
    const uint16_t f = function("f");
    const uint16_t parameter = ids.DeclareIdentifier(name("p"), id_kind::Para, type_code::Byte, f, 8, 0);
    const uint16_t local = var("l", 8);
    const uint16_t wide = var("w", 16);
    const uint16_t shared = var("v", 8, bit(id_attr::Vol));
    const uint16_t pointed = var("t", 8);
    const uint16_t other = function("other");
    const uint16_t foreign = var("o", 8);
    globals();
    locals(f);
    locals(other);
    ASSERT_EQ(status, code::NoErrors);

    LayoutPassContext questions = context("f", {pointed});
    const CounterQuestion counters = questions.Counters();
    const LocalQuestion locals = questions.Locals();
    const struct {
        const char* what;
        uint16_t id;
        uint16_t byte;  // the byte asked about, above the variable's first
        bool plain;
        bool privateCounter;
        bool privateLocal;
    } cases[] = {
        {"a global", global, 0, true, false, false},
        {"a parameter", parameter, 0, true, true, false},
        {"a plain local", local, 0, true, true, true},
        {"a wide local's low byte", wide, 0, false, false, true},
        {"a wide local's high byte", wide, 1, false, false, true},
        {"a volatile local", shared, 0, false, false, false},
        {"a local a pointer may reach", pointed, 0, true, false, false},
        {"another procedure's local", foreign, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t file = static_cast<uint16_t>(ids.IdByteAddress(c.id) + c.byte);
        const CounterFacts facts = counters(c.id, file);
        EXPECT_EQ(facts.plain, c.plain);
        EXPECT_EQ(facts.privateToProcedure, c.privateCounter);
        EXPECT_EQ(locals(c.id, file), c.privateLocal);
    }
    // A byte beside the variable is not the variable's.
    EXPECT_FALSE(counters(local, static_cast<uint16_t>(ids.IdByteAddress(local) + 1)).plain);
    EXPECT_FALSE(locals(local, static_cast<uint16_t>(ids.IdByteAddress(local) + 1)));
    // No interrupt handler is defined.
    EXPECT_FALSE(questions.AnyInterruptHandler());
    EXPECT_EQ(&questions.sink(), &sink);
}

TEST_F(LayoutQuestions, AProcedureWithoutItsFunctionOwnsNothing) {
    const uint16_t f = function("f");
    const uint16_t local = var("l", 8);
    globals();
    locals(f);
    LayoutPassContext questions = context("nowhere");
    const uint16_t file = ids.IdByteAddress(local);
    EXPECT_TRUE(questions.Counters()(local, file).plain);
    EXPECT_FALSE(questions.Counters()(local, file).privateToProcedure);
    EXPECT_FALSE(questions.Locals()(local, file));
}

}  // namespace
}  // namespace zul::compiler
