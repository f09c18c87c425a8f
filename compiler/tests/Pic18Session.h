// Test helper: a compile session of the PIC18 build with the PIC18F452 selected from the staged
// devices.dat, and its parse stage, for tests of the compiler's units without a source.
#pragma once

#include "CompileArguments.h"
#include "CompileSession.h"
#include "Pic18Target.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"

#include <stdexcept>
#include <string>

namespace zul::compiler::test {

struct Pic18Session {
    Pic18Session() {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        if (!session.part().SelectDevice("PIC18F452"))
            throw std::runtime_error("PIC18F452 not in the staged devices.dat");
    }

    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    ParseStage parse{ParseInputsOf(session)};
};

}  // namespace zul::compiler::test
