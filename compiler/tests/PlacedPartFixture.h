// Test fixture: a compile session on the PIC18F452 of the staged devices.dat (RAM 0x000 to 0x5FF,
// the compiler's scratch bytes at 0x000) and its parse stage, with short ways to declare variables and functions and to
// run the file-level allocation.
#pragma once

#include "CompileSession.h"
#include "DataMemory.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "Pic18Target.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "UserNames.h"

#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul::compiler::test {

class PlacedPart : public ::testing::Test {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice("PIC18F452"));
        ASSERT_EQ(session.part().ScratchAddress(), 0);
    }
    uint16_t name(const std::string& text) { return session.userNames().InternUserId(text); }
    uint16_t var(const std::string& text, uint32_t bits, uint32_t attributes = 0) {
        const uint16_t type = bits == 1 ? type_code::Bit : bits == 16 ? type_code::Word : type_code::Byte;
        return ids.DeclareIdentifier(name(text), id_kind::Var, type, 0, bits, attributes);
    }
    uint16_t function(const std::string& text) {
        ids.SetCurrentScope(0);
        const uint16_t f = ids.DeclareIdentifier(name(text), id_kind::Proc, type_code::Byte, 0, 8, 0);
        ids.entry(f).entries = f;
        ids.SetCurrentScope(f);
        return f;
    }
    uint16_t location(uint16_t id) const { return ids.entry(id).location; }
    bool noRoom(uint16_t id) const { return ids.IdHasAttribute(id_attr::NoRoom, id); }
    // The locals of a function: the free bytes passed over and its scratch addresses.
    struct Locals {
        uint16_t skips = 0;
        std::vector<uint16_t> scratch;
    };
    Locals locals(uint16_t function, uint16_t skipCount = 0, uint8_t scratchBytes = 0) {
        Locals result;
        memory.AllocateFunctionLocals(function, skipCount, status, result.skips, result.scratch, scratchBytes);
        return result;
    }
    uint16_t globals(uint16_t interruptSize = 0) {
        ids.SetCurrentScope(0);
        return memory.AllocateGlobalVariables(interruptSize, status);
    }

    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    ParseStage parse{ParseInputsOf(session)};
    IdentifierTable& ids = parse.program().identifiers();
    DataMemory& memory = parse.program().dataMemory();
    uint8_t status = code::NoErrors;
};

}  // namespace zul::compiler::test
