// #use i2c on the 12-bit core: a software bus only (the parts have no SSP), with SMBUS accepted; it
// needs nothing but the clock of #use delay, and I2C_POLL is 0 (a software bus never holds a byte).
// The bus on the chip runs in gpsim in the whole-compiler I2C tests (12F509, 16F505).
#include "BuiltinLibrary.h"
#include "CompileArguments.h"
#include "CompileSession.h"
#include "SessionPrograms.h"
#include "Delays.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "I2cBus.h"
#include "Pic12Target.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zul::compiler::test {
namespace {

struct Pic12Session {
    Pic12Session() {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        if (!session.part().SelectDevice("PIC12F509"))
            throw std::runtime_error("PIC12F509 not in the staged devices.dat");
    }

    Pic12Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    ParseStage parse{ParseInputsOf(session)};
};

constexpr const char* kBus = "I2C(MASTER,SCL=48,SDA=49,FORCE_HW,SMBUS)";  // GP0 and GP1

TEST(Pic12I2c, SoftwareBusNeedsOnlyTheDelayClock) {
    Pic12Session s;
    BuiltinLibrary& library = s.parse.builtins();
    try {
        library.ParseUseDirective(kBus, 1);
        FAIL() << "no error without a clock";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::UseValueOutOfRange);
        EXPECT_STREQ(error.what(), "#USE I2C needs a #USE DELAY clock before it");
    }

    library.delays().clock = 4000000;
    library.ParseUseDirective(kBus, 1);
    const I2cSettings& settings = library.i2c().settings();
    EXPECT_FALSE(settings.hardware) << "FORCE_HW on a part without an SSP";
    EXPECT_EQ(settings.sclPin, 48);
    EXPECT_EQ(settings.sdaPin, 49);
    EXPECT_NE(s.parse.program().procedures().FindProcedure(settings.writeRoutine), 0);
    EXPECT_NE(s.parse.program().procedures().FindProcedure(settings.readRoutine), 0);
    EXPECT_EQ(library.i2c().startup().top, 0) << "a software bus has no set-up code";

    // I2C_POLL is W := 0.
    EXPR_RECORD record;
    InitExprRecord(record);
    I2cPollHandler(s.parse.builtins().tables(), record, {}, 0);
    ASSERT_GE(record.top, 2);
    EXPECT_EQ(record.items[record.top - 1].b.kind, operand_kind::Const);
    EXPECT_EQ(record.items[record.top - 1].b.value, 0);
}

}  // namespace
}  // namespace zul::compiler::test
