// The delay interface other built-ins wait with: without a #use delay a wait in microseconds is a
// clear error naming the built-in and the missing directive, never a wait that silently vanishes;
// with one, microseconds become whole cycles rounded up.
#include "BuiltinLibrary.h"
#include "Delays.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "Pic18Session.h"

#include <gtest/gtest.h>

namespace zul::compiler::test {
namespace {

TEST(DelayInterface, AWaitWithoutUseDelayNamesTheMissingDirective) {
    Pic18Session s;
    EXPR_RECORD record;
    InitExprRecord(record);
    const uint16_t before = record.top;
    try {
        EmitDelayMicroseconds(s.parse.builtins().tables(), record, 20, "SETUP_COMPARATOR");
        FAIL() << "no error";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::InvalidBuiltinParameters);
        EXPECT_STREQ(error.what(), "SETUP_COMPARATOR needs a #USE DELAY before it");
    }
    EXPECT_EQ(record.top, before);
    EXPECT_EQ(DelayClockHz(s.parse.builtins().tables()), 0u);
}

TEST(DelayInterface, MicrosecondsBecomeWholeCyclesRoundedUp) {
    Pic18Session s;
    s.parse.builtins().delays().clock = 10000000;
    EXPECT_EQ(DelayCyclesOfMicroseconds(s.parse.builtins().tables(), 1, "X"), 3u);  // 2.5 cycles
    EXPECT_EQ(DelayCyclesOfMicroseconds(s.parse.builtins().tables(), 10, "X"), 25u);
    EXPECT_EQ(DelayCyclesOfMicroseconds(s.parse.builtins().tables(), 0, "X"), 0u);
    s.parse.builtins().delays().clock = 64000000;
    EXPECT_EQ(DelayCyclesOfMicroseconds(s.parse.builtins().tables(), 65535000, "X"),
              1048560000u);  // beyond 32 bits on the way

    EXPR_RECORD record;
    InitExprRecord(record);
    const uint16_t before = record.top;
    EmitDelayCycles(s.parse.builtins().tables(), record, 0);
    EXPECT_EQ(record.top, before) << "a delay of 0 cycles emits nothing";
    try {
        EmitDelayCycles(s.parse.builtins().tables(), record, MaxInlineDelayCycles(false) + 1);
        FAIL() << "no error";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::ConstantOutOfRange);
    }
}

}  // namespace
}  // namespace zul::compiler::test
