// The start-up routine "@cinit" on the PIC18F452: the collecting records of a compile, the grouping
// of initialisations by source line, the free list of dynamic memory, the interrupt settings, and the
// RAM clear of #zero_ram; and the start-up code built from the tables it reads alone, without a
// source: initial values and interrupt settings.
//
// The RAM clear is checked by carrying its items out on a model of the data memory (a small machine
// that knows the moves and the instructions these items use): exactly the free runs are cleared,
// whatever their length and wherever they lie, and nothing else is touched. Running the translated
// code on the simulator belongs to the tests of code generation.
#include "DeclarationHarness.h"

#include "BuiltinLibrary.h"
#include "DataMemory.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ItemCodes.h"
#include "Pic18Session.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "StartupCode.h"
#include "Target.h"
#include "TargetSequences.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace zul::compiler {
namespace {

constexpr uint8_t kUntouched = 0xAA;
constexpr uint16_t kFsr0l = 0xFE9, kFsr0h = 0xFEA, kIndf0 = 0xFEF, kStatus = 0xFD8, kRcon = 0xFD0;

// Carries out moves of constants and the Mach Code items of the start-up code on 4096 bytes.
class ItemMachine {
public:
    ItemMachine(CompileSession& session, ParsedProgram& program)
        : set_(*session.target().instructionSet()),
          jump_(ItemCodesOf(session.target()).jumpToLabel),
          ids_(program.identifiers()) {
        ram.fill(kUntouched);
    }

    void run(const std::vector<PR_ITEM>& items) {
        std::map<uint16_t, size_t> labels;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].label != 0) labels[items[k].label] = k;
        for (size_t pc = 0, steps = 0; pc < items.size() && steps < 10'000'000; ++steps) {
            const PR_ITEM& item = items[pc++];
            if (item.kind == pr_kind::Move && item.b.kind == operand_kind::Const) {
                const uint16_t at = address(item.a);
                ram.at(at) = static_cast<uint8_t>(item.b.value);
                if (item.a.type == type_code::Word) ram.at(at + 1u) = static_cast<uint8_t>(item.b.value >> 8);
            }
            if (item.kind != pr_kind::MachCode) continue;
            const uint8_t code = static_cast<uint8_t>(item.b.value);
            if (code == jump_) {
                pc = labels.at(static_cast<uint16_t>(item.c.value));
                continue;
            }
            const std::optional<isa::OpForm> form = set_.operation(code);
            ASSERT_TRUE(form.has_value()) << int(code);
            uint8_t& file = cell(static_cast<uint16_t>(item.c.value));
            const unsigned bit = static_cast<unsigned>(item.c.offset);
            switch (form->op) {
            case isa::Op::MovLW:
                w = static_cast<uint8_t>(item.c.value);
                break;
            case isa::Op::MovWF:
                file = w;
                break;
            case isa::Op::ClrF:
                file = 0;
                break;
            case isa::Op::IncF:
                ++file;
                ram[kStatus] = static_cast<uint8_t>(file == 0 ? ram[kStatus] | 4 : ram[kStatus] & ~4);
                break;
            case isa::Op::DecFSZ:
                if (--file == 0) ++pc;
                break;
            case isa::Op::BTFSC:
                if ((file >> bit & 1) == 0) ++pc;
                break;
            case isa::Op::BSF:
                file = static_cast<uint8_t>(file | 1u << bit);
                break;
            case isa::Op::BCF:
                file = static_cast<uint8_t>(file & ~(1u << bit));
                break;
            case isa::Op::ClrWdt:
                ++watchdogClears;
                break;
            default:
                FAIL() << "unexpected instruction " << int(code);
            }
        }
    }

    std::array<uint8_t, 4096> ram{};
    uint8_t w = 0;
    unsigned watchdogClears = 0;

private:
    uint16_t address(const OPERAND_RECORD& operand) const {
        if (operand.kind == operand_kind::Var)
            return static_cast<uint16_t>(ids_.GetIdLocation(static_cast<uint16_t>(operand.value)) + operand.offset);
        return static_cast<uint16_t>(operand.value);
    }
    uint8_t& cell(uint16_t at) {
        if (at == kIndf0) return ram.at(static_cast<size_t>(ram[kFsr0h] << 8 | ram[kFsr0l]) & 0xFFF);
        return ram.at(at & 0xFFF);
    }

    const isa::InstructionSet& set_;
    uint8_t jump_;
    IdentifierTable& ids_;
};

std::vector<PR_ITEM> itemsOf(const EXPR_RECORD& record) {
    return {record.items.begin() + 1, record.items.begin() + record.top + 1};
}

class Startup : public ::testing::Test {
protected:
    void parse(const std::string& text) { ASSERT_EQ(harness.parse("#device PIC18F452\n" + text), code::NoErrors); }
    CompileSession& session() { return harness.session(); }
    ParsedProgram& program() { return harness.program(); }
    // The items of "@cinit" after it was built.
    std::vector<PR_ITEM> cinit() {
        ProcedureStore& store = program().procedures();
        const uint16_t n = store.FindProcedure(harness.name("@cinit"));
        if (n == 0) return {};
        const PROC_RECORD& record = store.procedure(n);
        return {store.store().items.begin() + record.firstItem,
                store.store().items.begin() + record.firstItem + record.itemCount};
    }
    void build(uint16_t interruptArea = 0) {
        uint8_t status = code::NoErrors;
        program().dataMemory().AllocateGlobalVariables(interruptArea, status);
        ASSERT_EQ(status, code::NoErrors);
        harness.parse().startup().BuildCinitRoutine(7);
    }

    test::DeclarationHarness harness;
};

// --- the RAM clear ----------------------------------------------------------------------------------

TEST_F(Startup, EachRunIsClearedExactlyWhateverItsLengthAndPlace) {
    parse("");
    const struct {
        uint16_t first, last;
    } runs[] = {
        {0x010, 0x010}, {0x010, 0x10E}, {0x010, 0x10F}, {0x010, 0x110}, {0x020, 0x21F},
        {0x0F0, 0x3FF}, {0x180, 0x1FF}, {0x300, 0x5FF}, {0x002, 0x5FF},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << std::hex << run.first << ".." << run.last);
        EXPR_RECORD record;
        InitExprRecord(record);
        // A run that ends above 0xFF leaves the pointer's high byte behind for the next one.
        session().target().sequences()->PushClearRamRange(harness.parse().builtins().tables(), record, 0x100, 0x100);
        session().target().sequences()->PushClearRamRange(harness.parse().builtins().tables(), record, run.first,
                                                          run.last);
        ItemMachine machine(session(), program());
        machine.run(itemsOf(record));
        for (uint32_t a = 0x002; a < 0xF80; ++a) {
            const bool cleared = (a >= run.first && a <= run.last) || a == 0x100;
            ASSERT_EQ(machine.ram[a], cleared ? 0 : kUntouched) << std::hex << a;
        }
        EXPECT_EQ(machine.watchdogClears, 0u);
    }
}

TEST_F(Startup, ARunFromTheCounterKeepsTheCounterAndASlowClockFeedsTheWatchdog) {
    parse("");
    session().part().SetClock(32768);
    EXPR_RECORD record;
    InitExprRecord(record);
    session().target().sequences()->PushClearRamRange(harness.parse().builtins().tables(), record, 0x000, 0x00F);
    ItemMachine machine(session(), program());
    machine.run(itemsOf(record));
    for (uint32_t a = 0x002; a <= 0x00F; ++a) EXPECT_EQ(machine.ram[a], 0) << a;
    EXPECT_EQ(machine.ram[0x010], kUntouched);
    EXPECT_EQ(machine.watchdogClears, 14u);
}

TEST_F(Startup, ZeroRamClearsEveryFreeByteAndSetsTheSaveAreaFlagAfterwards) {
    parse("#zero_ram\nint x = 7;\n");
    for (uint16_t a = 0x300; a <= 0x30F; ++a) session().part().ReserveRamByte(a);
    session().part().ReserveRamByte(0x40);
    session().interrupts().SetInterruptHandler(3, 1);  // a source handler asks for a save area
    build(14);
    ItemMachine machine(session(), program());
    machine.run(cinit());
    const uint16_t area = program().dataMemory().interruptAreaAddress();
    const uint16_t x = program().identifiers().GetIdLocation(harness.id("x"));
    for (uint32_t a = 0x002; a < 0x600; ++a) {
        uint8_t expected = 0;
        if (a == 0x40 || (a >= 0x300 && a <= 0x30F)) expected = kUntouched;  // reserved: not the program's RAM
        if (a == area + 8u) expected = 0x80;
        if (a == x) expected = 7;
        ASSERT_EQ(machine.ram[a], expected) << std::hex << a;
    }
    const std::vector<PR_ITEM> items = cinit();
    EXPECT_EQ(items.back().kind, pr_kind::InitBlock);
    EXPECT_EQ(items.back().a.value, 254);
}

TEST_F(Startup, NoSaveAreaNoFlagInUserRam) {
    parse("int x;\n");
    session().interrupts().SetInterruptHandler(-1, 1);  // #INT_DEFAULT only: no save area is asked for
    build(0);
    ItemMachine machine(session(), program());
    machine.run(cinit());
    for (uint32_t a = 0; a < 0xF80; ++a) ASSERT_EQ(machine.ram[a], kUntouched) << std::hex << a;
    // Without a fast handler the priority scheme is off.
    EXPECT_EQ(machine.ram[kRcon] & 0x80, 0);
}

TEST_F(Startup, FastHandlersGetHighPriority) {
    parse("");
    InterruptSources& interrupts = session().interrupts();
    interrupts.SetInterruptHandler(3, 1);
    interrupts.SetInterruptOptions(3, interrupt_option::Fast);
    interrupts.SetInterruptHandler(4, 2);
    build(14);
    ItemMachine machine(session(), program());
    machine.run(cinit());
    const uint16_t fast = interrupts.InterruptPriorityBit(3);
    const uint16_t slow = interrupts.InterruptPriorityBit(4);
    ASSERT_NE(fast, 0);
    ASSERT_NE(slow, 0);
    EXPECT_EQ(machine.ram[fast / 8] >> (fast % 8) & 1, 1);
    EXPECT_EQ(machine.ram[slow / 8] >> (slow % 8) & 1, 0);
    EXPECT_EQ(machine.ram[kRcon] & 0x80, 0x80);
}

// One-byte pointers load only FSR0L: the start-up code leaves the high byte 0 and the low byte 0.
TEST_F(Startup, OneBytePointersFindThePointerRegisterCleared) {
    parse("#device *=8\n");
    build();
    ItemMachine machine(session(), program());
    machine.run(cinit());
    EXPECT_EQ(machine.ram[kFsr0h], 0);
    EXPECT_EQ(machine.ram[kFsr0l], 0);
}

// --- the collecting records ------------------------------------------------------------------------

TEST_F(Startup, ACompileStartsWithItsCollectingRecords) {
    parse("");
    StartupCode& startup = harness.parse().startup();
    const std::vector<PR_ITEM> collected = itemsOf(startup.collectedStartupCode());
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].kind, pr_kind::Move);
    EXPECT_EQ(collected[0].a.value, kFsr0l);
    EXPECT_EQ(collected[0].b.value, 0);
    const std::vector<PR_ITEM> global = itemsOf(startup.globalInitRecord());
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0].kind, pr_kind::InitBlock);
    EXPECT_TRUE(itemsOf(startup.localInitRecord()).empty());
    const uint16_t returnId = harness.id("_RETURN_");
    EXPECT_EQ(returnId, kFirstId);
    EXPECT_TRUE(program().identifiers().IdHasAttribute(id_attr::Al, returnId));
}

// Each group of items goes in under the source line of its first move; a move without a line takes
// the default line.
TEST_F(Startup, FlushedInitialisationsKeepTheirSourceLines) {
    parse("");
    program().identifiers().DeclareGeneratedFunction(harness.name("f"), 1, 0, type_code::Byte);
    ProcedureStore& store = program().procedures();
    uint8_t status = code::NoErrors;
    store.BeginProcedure(harness.name("f"), 0, 0, status, false, 0);
    EXPR_RECORD record;
    InitExprRecord(record);
    auto move = [&](int32_t line) {
        PushOp3(record, pr_kind::Move, NewRegOperand(0x20), NewConstOperand(1), NewConstOperand(line));
    };
    move(5);
    move(5);
    PushCodeGenState(record, 3, 0);
    move(6);
    move(0);
    harness.parse().startup().FlushGlobalExprRecord(record, 9, status);
    store.EndProcedure(0, status);
    ASSERT_EQ(status, code::NoErrors);
    const PROC_RECORD& f = store.procedure(store.FindProcedure(harness.name("f")));
    std::vector<int16_t> lines;
    for (uint32_t k = 0; k < f.itemCount; ++k) lines.push_back(store.store().at(f.firstItem + k).line);
    EXPECT_EQ(lines, (std::vector<int16_t>{5, 5, 5, 6, 9}));
}

// --- dynamic memory ---------------------------------------------------------------------------------

// Never-used runs of 10 and 5 bytes: one free block (the 5-byte run is too short) whose header holds
// its length less the header, 6, and the end of the list, 0.
TEST_F(Startup, DynamicMemoryIsMadeOfTheRunsNoVariableEverUsed) {
    parse("");
    harness.parse().startup().DeclareDynamicHead();
    for (uint16_t a = 0x002; a < 0x600; ++a)
        if (!(a >= 0x100 && a <= 0x10B) && !(a >= 0x200 && a <= 0x204)) session().part().ReserveRamByte(a);
    build();
    const uint16_t head = program().identifiers().GetIdLocation(harness.id("__DYNAMIC_HEAD"));
    ASSERT_EQ(head, 0x100);  // the head itself takes the first two bytes of the longer run
    ItemMachine machine(session(), program());
    machine.run(cinit());
    EXPECT_EQ(machine.ram[0x100], 0x02);
    EXPECT_EQ(machine.ram[0x101], 0x01);
    EXPECT_EQ((std::vector<uint8_t>{machine.ram.begin() + 0x102, machine.ram.begin() + 0x106}),
              (std::vector<uint8_t>{6, 0, 0, 0}));
    EXPECT_EQ(machine.ram[0x200], kUntouched);
}

TEST_F(Startup, WithoutAnyFreeBlockTheListIsEmpty) {
    parse("");
    harness.parse().startup().DeclareDynamicHead();
    for (uint16_t a = 0x002; a < 0x600; ++a)
        if (a > 0x005) session().part().ReserveRamByte(a);
    build();
    ItemMachine machine(session(), program());
    machine.run(cinit());
    const uint16_t head = program().identifiers().GetIdLocation(harness.id("__DYNAMIC_HEAD"));
    EXPECT_EQ(machine.ram[head], 0);
    EXPECT_EQ(machine.ram[head + 1u], 0);
}

// --- built from the tables it reads -----------------------------------------------------------------

// The start-up code built from its own tables, without a source: the part, the interrupt handlers
// and the program's tables of a PIC18F452 session, the built-ins and the directives of its parse
// stage.
class StartupOfItsTables : public ::testing::Test {
protected:
    StartupOfItsTables() {
        s.session.interrupts().LoadInterruptList(s.session.target().constants().family);
        startup.InitGlobalAllocation();
    }
    uint16_t global(const std::string& name, uint16_t type, uint32_t bits) {
        IdentifierTable& ids = program.identifiers();
        ids.SetCurrentScope(0);
        return ids.DeclareIdentifier(s.session.userNames().InternUserId(name), id_kind::Var, type, 0, bits, 0);
    }
    // A file-level variable with an initial value of `bits` bits.
    uint16_t initialised(const std::string& name, uint16_t type, uint32_t bits, uint32_t value) {
        const uint16_t id = global(name, type, bits);
        startup.image().Clear();
        startup.image().SetInitialBits(8, value, bits);
        startup.GenerateVariableInit(id);
        return id;
    }
    // The variables placed (with an interrupt save area of that size), "@cinit" built and carried
    // out on the model of data memory, after `before` has set the model's bytes it names.
    ItemMachine run(uint16_t interruptArea = 0, const std::function<void(ItemMachine&)>& before = {}) {
        uint8_t status = code::NoErrors;
        program.dataMemory().AllocateGlobalVariables(interruptArea, status);
        EXPECT_EQ(status, code::NoErrors);
        startup.BuildCinitRoutine(7);
        EXPECT_EQ(s.session.diagnostics().errorCount(), 0u);
        ProcedureStore& store = program.procedures();
        const uint16_t n = store.FindProcedure(s.session.userNames().InternUserId("@cinit"));
        ItemMachine machine(s.session, program);
        if (n == 0) {
            ADD_FAILURE() << "no @cinit";
            return machine;
        }
        const PROC_RECORD& record = store.procedure(n);
        if (before) before(machine);
        machine.run({store.store().items.begin() + record.firstItem,
                     store.store().items.begin() + record.firstItem + record.itemCount});
        return machine;
    }

    test::Pic18Session s;
    ParsedProgram& program = s.parse.program();
    StartupCode startup{StartupTables{
        .target = s.session.target(),
        .diagnostics = s.session.diagnostics(),
        .scanner = s.session.scanner(),
        .userNames = s.session.userNames(),
        .directives = s.parse.directives(),
        .part = s.session.part(),
        .interrupts = s.session.interrupts(),
        .builtins = s.parse.builtins(),
        .identifiers = program.identifiers(),
        .types = program.types(),
        .dataMemory = program.dataMemory(),
        .procedures = program.procedures(),
    }};
};

// Each byte of an initial value lands in its own byte of the variable, low byte first; a variable
// without one is left as it was.
TEST_F(StartupOfItsTables, InitialValuesLandInTheirVariablesBytes) {
    const uint16_t word = initialised("word", type_code::Word, 16, 0x1234);
    const uint16_t byte = initialised("byte", type_code::Byte, 8, 0x5A);
    const uint16_t plain = global("plain", type_code::Byte, 8);
    const uint16_t dword = initialised("dword", type_code::DWord, 32, 0xA1B2C3D4);
    const ItemMachine machine = run();
    const IdentifierTable& ids = program.identifiers();
    const uint16_t w = ids.GetIdLocation(word), d = ids.GetIdLocation(dword);
    EXPECT_EQ(machine.ram[w], 0x34);
    EXPECT_EQ(machine.ram[w + 1u], 0x12);
    EXPECT_EQ(machine.ram[ids.GetIdLocation(byte)], 0x5A);
    EXPECT_EQ(machine.ram[ids.GetIdLocation(plain)], kUntouched);
    EXPECT_EQ((std::vector<uint8_t>{machine.ram.begin() + d, machine.ram.begin() + d + 4}),
              (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
}

// A fast handler gets the high priority and the other the low one; the save area's flag is set, its
// byte's other bits kept.
TEST_F(StartupOfItsTables, AFastHandlerGetsHighPriorityAndTheSaveAreaItsFlag) {
    InterruptSources& interrupts = s.session.interrupts();
    interrupts.SetInterruptHandler(3, 1);
    interrupts.SetInterruptOptions(3, interrupt_option::Fast);
    interrupts.SetInterruptHandler(4, 2);
    const ItemMachine machine =
        run(14, [this](ItemMachine& m) { m.ram[program.dataMemory().interruptAreaAddress() + 8u] = 0x05; });
    const uint16_t area = program.dataMemory().interruptAreaAddress();
    EXPECT_EQ(machine.ram[area + 8u], 0x85);
    const uint16_t fast = interrupts.InterruptPriorityBit(3);
    const uint16_t slow = interrupts.InterruptPriorityBit(4);
    ASSERT_NE(fast, 0);
    ASSERT_NE(slow, 0);
    EXPECT_EQ(machine.ram[fast / 8] >> (fast % 8) & 1, 1);
    EXPECT_EQ(machine.ram[slow / 8] >> (slow % 8) & 1, 0);
    EXPECT_EQ(machine.ram[kRcon] & 0x80, 0x80);
}

}  // namespace
}  // namespace zul::compiler
