// The port directions built from the tables they read (the target, the selected PIC18F452 and the
// identifier table), without a compile: what each I/O mode writes for a pin or a port. The PIC18F452
// has PORTB at 0xF81, LATB at 0xF8A and TRISB at 0xF93, readable, and no TRIS instruction.
#include "PortDirections.h"

#include "Ecerror.h"
#include "ErrorTable.h"
#include "ItemCodes.h"
#include "Pic18Session.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul::compiler::test {
namespace {

using isa::Op;

constexpr uint16_t kPortB = 0xF81;
constexpr uint16_t kLatB = 0xF8A;
constexpr uint16_t kTrisB = 0xF93;
constexpr uint32_t pin(uint16_t port, unsigned bit) { return port * 8u + bit; }

// One instruction item: the operation, its operand (a literal, or a file register) and the bit of a
// bit instruction (-1: none).
struct Insn {
    Op op;
    bool literal;
    int32_t value;
    int bit = -1;
};

class Ports : public ::testing::Test {
protected:
    // The instruction items `emit` adds to an empty record.
    template <typename Emit>
    void expectItems(Emit emit, const std::vector<Insn>& expected) {
        EXPR_RECORD record;
        InitExprRecord(record);
        const uint16_t before = record.top;
        emit(record);
        ASSERT_EQ(record.top - before, static_cast<int>(expected.size()));
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("item " + std::to_string(k));
            const PR_ITEM& item = record.item(static_cast<uint16_t>(before + 1 + k));
            const Insn& insn = expected[k];
            EXPECT_EQ(item.kind, pr_kind::MachCode);
            EXPECT_EQ(item.b.value, InstructionCodeOf(s.target, insn.op, isa::Dest::W));
            EXPECT_EQ(item.c.kind, insn.literal ? operand_kind::Const : operand_kind::Addr);
            EXPECT_EQ(item.c.value, insn.value);
            if (insn.bit >= 0) {
                EXPECT_EQ(item.c.bit, kBitInOffset);
                EXPECT_EQ(item.c.offset, insn.bit);
            }
        }
    }

    Pic18Session s;
    PortDirections ports{s.target, s.session.part(), s.parse.program().identifiers()};
};

TEST_F(Ports, StandardIoWritesTheTrisBitOrTheWholeRegister) {
    expectItems([&](EXPR_RECORD& r) { ports.EmitPinDirection(r, pin(kPortB, 0), true); },
                {{Op::BSF, false, kTrisB, 0}});
    expectItems([&](EXPR_RECORD& r) { ports.EmitPinDirection(r, pin(kPortB, 5), false); },
                {{Op::BCF, false, kTrisB, 5}});
    expectItems([&](EXPR_RECORD& r) { ports.EmitPortDirection(r, kPortB, 0x0F); },
                {{Op::MovLW, true, 0x0F}, {Op::MovWF, false, kTrisB}});
    // A pin set as an output, then its LAT bit; with the keep-direction bit the LAT bit alone.
    expectItems([&](EXPR_RECORD& r) { ports.EmitPortBitSet(r, pin(kPortB, 2)); },
                {{Op::BCF, false, kTrisB, 2}, {Op::BSF, false, kLatB, 2}});
    expectItems([&](EXPR_RECORD& r) { ports.EmitPortBitClear(r, pin(kPortB, 2) | kKeepDirectionBit); },
                {{Op::BCF, false, kLatB, 2}});
    EXPECT_EQ(ports.Mode('B'), io_mode::StandardDirect);
}

TEST_F(Ports, FastIoWritesNoDirectionAndFixedIoItsMask) {
    ports.ParseUseIoMode("B)", "FAST_IO");
    EXPECT_EQ(ports.Mode('B'), io_mode::Fast);
    expectItems([&](EXPR_RECORD& r) { ports.EmitPinDirection(r, pin(kPortB, 0), true); }, {});
    expectItems([&](EXPR_RECORD& r) { ports.EmitPortBitSet(r, pin(kPortB, 3)); }, {{Op::BSF, false, kLatB, 3}});

    ports.ParseUseIoMode("B_OUTPUTS=" + std::to_string(pin(kPortB, 1)) + "," + std::to_string(pin(kPortB, 6)) + ")",
                         "FIXED_IO");
    EXPECT_EQ(ports.FixedMask('B'), 0xBD);
    expectItems([&](EXPR_RECORD& r) { ports.EmitPinDirection(r, pin(kPortB, 0), true); },
                {{Op::MovLW, true, 0xBD}, {Op::MovWF, false, kTrisB}});
    // The library's own routines treat the port as STANDARD_IO while they are written.
    ports.SetForceStandardIo(true);
    expectItems([&](EXPR_RECORD& r) { ports.EmitPinDirection(r, pin(kPortB, 0), true); },
                {{Op::BSF, false, kTrisB, 0}});
}

TEST_F(Ports, APortThePartLacksIsRefused) {
    for (const char* mode : {"FAST_IO", "STANDARD_IO"}) {
        SCOPED_TRACE(mode);
        try {
            ports.ParseUseIoMode("Q)", mode);
            FAIL() << "no error";
        } catch (const Ecerror& error) {
            EXPECT_EQ(error.code(), code::OptionInvalid);
        }
    }
}

}  // namespace
}  // namespace zul::compiler::test
