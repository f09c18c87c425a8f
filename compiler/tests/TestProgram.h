// Test helper: a compile session on a real part of the staged devices.dat (optionally with another
// hardware stack depth) and short ways to define the procedures of a program as the parser would
// leave them: functions with their local and parameter bytes, the calls their items make, interrupt
// handlers and constant tables.
#pragma once

#include "CompileRunner.h"

#include "CodeLabels.h"
#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "IdentifierTable.h"
#include "LinkTables.h"
#include "ParsedProgram.h"
#include "InterruptSources.h"
#include "Pic18Target.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Types.h"
#include "UserNames.h"

#include "DeviceDatabase.h"
#include "DeviceFileImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zul::compiler::test {

struct Call {
    std::string callee;
    uint16_t frameOffset = 0;  // the scratch bytes the caller has in use at the call
};

struct Frame {
    uint16_t localBytes = 0;
    uint8_t parameterBytes = 0;
    uint8_t scratchBytes = 0;
};

class TestProgram {
public:
    explicit TestProgram(const std::string& part = "PIC18F452", uint8_t stackDepth = 0) {
        selectPart(part, stackDepth);
    }

    // The part as the staged database has it, or with another hardware stack depth.
    void selectPart(const std::string& part, uint8_t stackDepth = 0) {
        std::string database = std::string(ZUL_STAGE_DIR) + "/utils/devices.dat";
        if (stackDepth != 0) {
            DeviceDatabase staged(database);
            DEVICE_RECORD record;
            ASSERT_TRUE(staged.FindDeviceRecord(part, record));
            record.set(device_field::stacksize, stackDepth);
            DeviceFileImage image = DeviceFileImage::newDatabase("made devices.dat");
            image.writeKeywordList(staged.keywordText());
            image.writeRecord(image.recordCount(), record);
            database = folder.file("devices.dat");
            image.save(database);
        }
        session.database().SetDeviceFile(database);
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice(part)) << part;
        tables.parse.program().programMemory().InitCodeImages();
        session.interrupts().LoadInterruptList(session.target().constants().family);
    }

    uint16_t name(const std::string& text) { return session.userNames().InternUserId(text); }

    // Declares a function the way the declaration parser does; answers its user-name number.
    uint16_t declare(const std::string& function, uint32_t attributes = 0) {
        const uint16_t number = name(function);
        IdentifierTable& ids = parsed.identifiers();
        if (uint8_t status = code::NoErrors; ids.FindFunctionOrError(number, status) != 0) return number;
        ids.SetCurrentScope(0);
        const uint16_t id = ids.DeclareIdentifier(number, id_kind::Proc, type_code::Byte, 0, 8, attributes);
        ids.entry(id).entries = id;
        ids.entry(id).location = parsed.labels().NewLabel();
        return number;
    }
    uint16_t functionId(const std::string& function) {
        uint8_t status = code::NoErrors;
        return parsed.identifiers().FindFunctionOrError(name(function), status);
    }

    // A local variable of the function (declare the function first); answers its id.
    uint16_t local(const std::string& function, const std::string& variable, uint32_t bits = 8) {
        IdentifierTable& ids = parsed.identifiers();
        ids.SetCurrentScope(functionId(function));
        const uint16_t type = bits == 32 ? type_code::DWord : bits == 16 ? type_code::Word : type_code::Byte;
        const uint16_t id = ids.DeclareIdentifier(name(variable), id_kind::Var, type, 0, bits, 0);
        ids.SetCurrentScope(0);
        return id;
    }
    uint16_t location(uint16_t id) { return parsed.identifiers().entry(id).location; }

    // A FUNCTION item calling the function and its End Func.
    void pushCall(EXPR_RECORD& record, const Call& call) {
        const uint16_t callee = declare(call.callee);
        PushOp3(record, pr_kind::Function, NewConstOperand(callee), NewConstOperand(call.frameOffset),
                NewConstOperand(functionId(call.callee)));
        PushOp3(record, pr_kind::EndFunc, NewWOperand(), NewWOperand(), NewNoneOperand());
    }

    // Defines a procedure whose items make the calls; answers its procedure index. An interrupt
    // slot code above 0 makes it an interrupt handler.
    uint16_t define(const std::string& function, const std::vector<Call>& calls, Frame frame = {},
                    uint8_t interruptSlotCode = 0) {
        const uint16_t number = declare(function);
        EXPR_RECORD record;
        InitExprRecord(record);
        for (const Call& call : calls) pushCall(record, call);
        PushOp3(record, pr_kind::Return, NewNoneOperand(), NewNoneOperand(), NewNoneOperand());
        record.max = frame.scratchBytes;
        uint8_t status = code::NoErrors;
        parsed.procedures().DefineProcedure(number, frame.localBytes, frame.parameterBytes, 1, record, status,
                                            table_kind::Procedure, interruptSlotCode);
        EXPECT_EQ(status, code::NoErrors) << function;
        return parsed.procedures().count();
    }

    // A constant table "@const<array>" of RETLW elements (an owned table when owned is set).
    uint16_t table(uint32_t array, const std::vector<int32_t>& elements, bool owned = false) {
        const uint16_t number = declare("@const" + std::to_string(array));
        EXPR_RECORD record;
        InitExprRecord(record);
        PushPrInsn(record, 2, operand_kind::Const, 0, 0xFF9);
        for (int32_t element : elements) PushPrInsnOp(record, kRetlw, NewConstOperand(element));
        uint8_t status = code::NoErrors;
        parsed.procedures().DefineProcedure(number, 0, 0, 1, record, status,
                                            owned ? table_kind::OwnedTable : table_kind::ConstTable, 0);
        EXPECT_EQ(status, code::NoErrors);
        return parsed.procedures().count();
    }

    // A variable at file level; answers its id.
    uint16_t global(const std::string& variable, uint16_t type = type_code::Byte) {
        IdentifierTable& ids = parsed.identifiers();
        ids.SetCurrentScope(0);
        const uint32_t bits = type == type_code::Bit ? 1 : parsed.types().TypeByteSize(type) * 8u;
        return ids.DeclareIdentifier(name(variable), id_kind::Var, type, 0, bits, 0);
    }
    // A function with parameters of these types (named p1, p2 ... in its scope); its name number.
    uint16_t function(const std::string& function, const std::vector<uint16_t>& parameters = {},
                      uint32_t attributes = 0) {
        const uint16_t number = declare(function, attributes);
        IdentifierTable& ids = parsed.identifiers();
        const uint16_t f = functionId(function);
        ids.SetCurrentScope(f);
        for (size_t k = 0; k < parameters.size(); ++k) {
            const uint32_t bits = parameters[k] == type_code::Bit ? 1 : parsed.types().TypeByteSize(parameters[k]) * 8u;
            ids.DeclareIdentifier(name(function + ".p" + std::to_string(k + 1)), id_kind::Para, parameters[k], 0, bits,
                                  0);
        }
        ids.SetCurrentScope(0);
        return number;
    }
    // Parameter k (from 1) of a function, as an operand.
    OPERAND_RECORD parameter(const std::string& function, uint16_t k) {
        const uint16_t id = static_cast<uint16_t>(functionId(function) + k);
        return NewVarOperandTyped(id, parsed.identifiers().entry(id).type);
    }
    OPERAND_RECORD var(uint16_t id) { return NewVarOperandTyped(id, parsed.identifiers().entry(id).type); }

    PROC_RECORD& proc(uint16_t n) { return parsed.procedures().procedure(n); }
    PROC_RECORD& proc(const std::string& function) {
        return parsed.procedures().procedure(parsed.procedures().FindProcedure(name(function)));
    }
    uint16_t index(const std::string& function) { return parsed.procedures().FindProcedure(name(function)); }
    const FirstError& firstError() { return session.diagnostics().GetFirstError(); }

    static constexpr uint8_t kRetlw = 83;  // PIC18 RETLW
    // Source lines given to the statements of procedures defined with a ProcedureBuilder.
    int16_t nextLine = 1;

    TempFolder folder;
    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    LinkTables tables{session};
    ParsedProgram& parsed = tables.parse.program();
};

// The body of one procedure, a statement at a time, as the statement parser stores it: each
// statement's items go into the procedure store with a line of their own; Done adds the exit label
// every Return jumps to and closes the procedure with the byte counts of its locals and parameters.
class ProcedureBuilder {
public:
    ProcedureBuilder(TestProgram& program, const std::string& function, uint8_t interruptSlotCode = 0)
        : program_(program), function_(program.declare(function)) {
        uint8_t status = code::NoErrors;
        IdentifierTable& ids = program.parsed.identifiers();
        ids.SetCurrentScope(program.functionId(function));
        parameterBytes_ = static_cast<uint8_t>(ids.ParameterBytes());
        ids.SetCurrentScope(0);
        program.parsed.procedures().BeginProcedure(function_, 0, parameterBytes_, status, false, interruptSlotCode);
        EXPECT_EQ(status, code::NoErrors) << function;
        exit_ = program.parsed.labels().NewLabel();
        functionName_ = function;
    }

    // One statement of its own items.
    ProcedureBuilder& Statement(const std::function<void(EXPR_RECORD&)>& build) {
        EXPR_RECORD record;
        InitExprRecord(record);
        build(record);
        program_.parsed.procedures().StoreProcedurePr(record, program_.nextLine++);
        return *this;
    }
    ProcedureBuilder& Move(const OPERAND_RECORD& destination, const OPERAND_RECORD& source) {
        return Statement([&](EXPR_RECORD& r) { PushAssign(r, destination, source); });
    }
    ProcedureBuilder& Op(uint8_t kind, const OPERAND_RECORD& a, const OPERAND_RECORD& b, const OPERAND_RECORD& c) {
        return Statement([&](EXPR_RECORD& r) { PushOp3(r, kind, a, b, c); });
    }
    // A call with its arguments; the result (scratch byte 1 on, of the result type) moved into
    // `result` when it is given.
    ProcedureBuilder& Call(const std::string& callee, const std::vector<OPERAND_RECORD>& arguments = {},
                           const OPERAND_RECORD& result = NewNoneOperand(), uint16_t frameOffset = 0) {
        const uint16_t number = program_.declare(callee);
        const uint16_t id = program_.functionId(callee);
        return Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pr_kind::Function, NewConstOperand(number), NewConstOperand(frameOffset), NewConstOperand(id));
            for (const OPERAND_RECORD& argument : arguments)
                PushOp3(r, pr_kind::Nop, argument, NewNoneOperand(), NewNoneOperand());
            PushOp3(r, pr_kind::EndFunc, NewWOperand(), NewWOperand(), NewNoneOperand());
            if (result.kind != operand_kind::None) {
                const uint16_t scratch = program_.parsed.types().TypeByteSize(result.type) == 4
                                             ? pseudo_register::ScratchByte0
                                             : pseudo_register::ScratchByte1;
                PushAssign(r, result, NewRegOperandTyped(scratch, result.type));
            }
        });
    }
    ProcedureBuilder& Return(const OPERAND_RECORD& value = NewNoneOperand()) {
        return Statement(
            [&](EXPR_RECORD& r) { PushOp3(r, pr_kind::Return, value, NewLabelOperand(exit_), NewNoneOperand()); });
    }
    ProcedureBuilder& Label(uint16_t label) {
        return Statement([&](EXPR_RECORD& r) {
            PushExprItem(r);
            SetItemLabel(r, label);
        });
    }
    ProcedureBuilder& Jump(uint16_t label) {
        return Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pr_kind::Goto, NewLabelOperand(label), NewNoneOperand(), NewNoneOperand());
        });
    }
    // Closes the procedure; answers its index.
    uint16_t Done() {
        Label(exit_);
        IdentifierTable& ids = program_.parsed.identifiers();
        ids.SetCurrentScope(program_.functionId(functionName_));
        const uint16_t localBytes = static_cast<uint16_t>(ids.LocalVariableBytes());
        ids.SetCurrentScope(0);
        uint8_t status = code::NoErrors;
        ProcedureStore& store = program_.parsed.procedures();
        const uint16_t index = store.currentProcedure();
        store.EndProcedure(localBytes, status);
        EXPECT_EQ(status, code::NoErrors);
        return index;
    }

private:
    TestProgram& program_;
    uint16_t function_;
    uint8_t parameterBytes_ = 0;
    uint16_t exit_ = 0;
    std::string functionName_;
};

}  // namespace zul::compiler::test
