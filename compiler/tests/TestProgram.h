// Test helper: a compile session on a real part of the staged devices.dat (optionally with another
// hardware stack depth) and short ways to define the procedures of a program as the parser would
// leave them: functions with their local and parameter bytes, the calls their items make, interrupt
// handlers and constant tables.
#pragma once

#include "CompileRunner.h"

#include "codegen/CodeLabels.h"
#include "codegen/ExprRecord.h"
#include "codegen/ProcedureStore.h"
#include "codegen/ProgramMemory.h"
#include "frontend/CompileSession.h"
#include "frontend/Diagnostics.h"
#include "frontend/ErrorTable.h"
#include "frontend/IdentifierTable.h"
#include "frontend/SelectedPart.h"
#include "frontend/UserNames.h"
#include "targets/pic18/Pic18Target.h"

#include "DeviceDatabase.h"
#include "DeviceFileImage.h"

#include <gtest/gtest.h>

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
    explicit TestProgram(const std::string& part = "PIC18F452", uint8_t stackDepth = 0) { selectPart(part, stackDepth); }

    // The part as the staged database has it, or with another hardware stack depth.
    void selectPart(const std::string& part, uint8_t stackDepth = 0)
    {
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
        session.programMemory().InitCodeImages();
    }

    uint16_t name(const std::string& text) { return session.userNames().InternUserId(text); }

    // Declares a function the way the declaration parser does; answers its user-name number.
    uint16_t declare(const std::string& function)
    {
        const uint16_t number = name(function);
        IdentifierTable& ids = session.identifiers();
        if (uint8_t status = code::NoErrors; ids.FindFunctionOrError(number, status) != 0)
            return number;
        ids.SetCurrentScope(0);
        const uint16_t id = ids.DeclareIdentifier(number, id_kind::Proc, type_code::Byte, 0, 8, 0);
        ids.entry(id).entries = id;
        ids.entry(id).location = session.labels().NewLabel();
        return number;
    }
    uint16_t functionId(const std::string& function)
    {
        uint8_t status = code::NoErrors;
        return session.identifiers().FindFunctionOrError(name(function), status);
    }

    // A FUNCTION item calling the function and its End Func.
    void pushCall(EXPR_RECORD& record, const Call& call)
    {
        const uint16_t callee = declare(call.callee);
        PushOp3(record, pr_kind::Function, NewConstOperand(callee), NewConstOperand(call.frameOffset),
                NewConstOperand(functionId(call.callee)));
        PushOp3(record, pr_kind::EndFunc, NewWOperand(), NewWOperand(), NewNoneOperand());
    }

    // Defines a procedure whose items make the calls; answers its procedure index. An interrupt
    // slot code above 0 makes it an interrupt handler.
    uint16_t define(const std::string& function, const std::vector<Call>& calls, Frame frame = {},
                    uint8_t interruptSlotCode = 0)
    {
        const uint16_t number = declare(function);
        EXPR_RECORD record;
        InitExprRecord(record);
        for (const Call& call : calls)
            pushCall(record, call);
        PushOp3(record, pr_kind::Return, NewNoneOperand(), NewNoneOperand(), NewNoneOperand());
        record.max = frame.scratchBytes;
        uint8_t status = code::NoErrors;
        session.procedures().DefineProcedure(number, frame.localBytes, frame.parameterBytes, 1, record, status,
                                             table_kind::Procedure, interruptSlotCode);
        EXPECT_EQ(status, code::NoErrors) << function;
        return session.procedures().count();
    }

    // A constant table "@const<array>" of RETLW elements (an owned table when owned is set).
    uint16_t table(uint32_t array, const std::vector<int32_t>& elements, bool owned = false)
    {
        const uint16_t number = declare("@const" + std::to_string(array));
        EXPR_RECORD record;
        InitExprRecord(record);
        PushPrInsn(record, 2, operand_kind::Const, 0, 0xFF9);
        for (int32_t element : elements)
            PushPrInsnOp(record, kRetlw, NewConstOperand(element));
        uint8_t status = code::NoErrors;
        session.procedures().DefineProcedure(number, 0, 0, 1, record, status,
                                             owned ? table_kind::OwnedTable : table_kind::ConstTable, 0);
        EXPECT_EQ(status, code::NoErrors);
        return session.procedures().count();
    }

    PROC_RECORD& proc(uint16_t n) { return session.procedures().procedure(n); }
    PROC_RECORD& proc(const std::string& function)
    {
        return session.procedures().procedure(session.procedures().FindProcedure(name(function)));
    }
    uint16_t index(const std::string& function) { return session.procedures().FindProcedure(name(function)); }
    const FirstError& firstError() { return session.diagnostics().GetFirstError(); }

    static constexpr uint8_t kRetlw = 83;  // PIC18 RETLW

    TempFolder folder;
    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
};

}  // namespace zul::compiler::test
