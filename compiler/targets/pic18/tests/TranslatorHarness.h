// Test harness of the PIC18 translator: a compile session on PIC18F452, variables at fixed
// addresses, items built as the expression parser builds them, the translation of those items, the
// instruction list as text, and a small wrapper that places the list in a program image (reset
// vector, the code, an endless loop; labels resolved) and runs it in gpsim.
#pragma once

#include "CodeGenerator.h"
#include "CompileArguments.h"
#include "CompileSession.h"
#include "SessionPrograms.h"
#include "ExprRecord.h"
#include "InsnList.h"
#include "ParsedProgram.h"
#include "Pic18Target.h"
#include "ProcedureStore.h"

#include "Gpsim.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zul::compiler::testing {

// The scratch slots of the test procedure lie here (slot k at kSlotBase + k - 1).
inline constexpr uint16_t kSlotBase = 0x70;

class TranslatorHarness {
public:
    explicit TranslatorHarness(uint16_t optimization = 5, uint8_t pointerBytes = 1);

    CompileSession& session() { return session_; }
    ParsedProgram& program() { return parse_.program(); }
    // The core's instruction sink and translator, configured for the part.
    CodeGenerator& codeGenerator() { return *generator_; }

    // A variable of the type at a fixed data address (a bit address for type Bit); its identifier.
    uint16_t Variable(uint16_t address, uint16_t type, bool isVolatile = false);
    // The operand naming a variable (byte offset `offset`).
    OPERAND_RECORD Var(uint16_t id, int16_t offset = 0);

    // Appends an item to the procedure; `line` groups items into statements (0: a new line each).
    PR_ITEM& Add(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b = NewNoneOperand(),
                 const OPERAND_RECORD& c = NewNoneOperand(), uint16_t label = 0);
    // A NOP item that only defines a label.
    void Label(uint16_t label);
    uint16_t NewLabel();
    // A new statement: the items added next get the next line value.
    void NextStatement() { ++line_; }
    PR_TYPE& items() { return items_; }

    // Translates every item added; the status of the translation.
    uint8_t Translate();
    const InsnList& list();
    // The instruction list so far as text, one instruction per line ("MOVLW 0x05", "ADDWF 0x20,F",
    // "BTFSC STATUS,Z", "GOTO L1", labels as "L1:"); label numbers renamed L1, L2 ... in order of
    // first appearance.
    std::vector<std::string> Listing();

    // The translated list placed at word 0x20 behind a reset-vector GOTO, with FSR0H and BSR cleared
    // first and an endless loop after it, run in gpsim for `cycles`.
    zul::testing::SimResult Run(uint64_t cycles = 400000);

private:
    Pic18Target target_;
    CompileArguments arguments_;
    CompileSession session_;
    ParseStage parse_{ParseInputsOf(session_)};
    std::unique_ptr<CodeGenerator> generator_;
    uint16_t procedure_ = 0;
    PR_TYPE items_;
    int16_t line_ = 1;
    bool translated_ = false;
};

}  // namespace zul::compiler::testing
