// The call tree: the walk from main and the roots with its errors, frames overlaid along the tree,
// stack depths and the Inline/Separate decision, merged constant tables and calls through pointers.
#include "TestProgram.h"

#include "CallTree.h"
#include "DataMemory.h"
#include "InterruptSources.h"
#include "SessionPrograms.h"
#include "Target.h"
#include "TargetLayout.h"

namespace zul::compiler::test {
namespace {

class TreeProgram : public TestProgram {
public:
    using TestProgram::TestProgram;

    uint8_t build() {
        uint8_t status = 0;
        tree.BuildCallTree(status);
        return status;
    }
    std::vector<std::string> calleeNames(const std::string& function) {
        std::vector<std::string> names;
        for (uint16_t callee : tree.Callees(proc(function)))
            names.push_back(callee == 0 ? "?" : session.userNames().GetUserIdName(proc(callee).identifier));
        return names;
    }
    // An interrupt handler of source slot 5 (a timer on the PIC18 list).
    uint16_t handler(const std::string& function, const std::vector<Call>& calls, Frame frame = {}) {
        return define(function, calls, frame, 5);
    }
    uint8_t kindOf(const std::string& function) { return proc(function).kind; }
    // main, whose one call goes through a function pointer of this signature (frame offset given).
    void defineMainCallingThroughPointer(uint16_t signature, uint16_t frameOffset, uint16_t localBytes) {
        EXPR_RECORD record;
        InitExprRecord(record);
        OPERAND_RECORD routine = NewConstOperand(0x8000 | signature);
        routine.offset = static_cast<int16_t>(functionId("gotoptr"));
        PushOp3(record, pr_kind::Function, NewConstOperand(0), NewConstOperand(frameOffset), routine);
        uint8_t status = code::NoErrors;
        declare("main");
        parsed.procedures().DefineProcedure(name("main"), localBytes, 0, 1, record, status, table_kind::Procedure, 0);
    }
    // f1 calls f2 ... calls fn, which calls nothing.
    void defineChain(const std::string& prefix, int length) {
        for (int k = 1; k <= length; ++k)
            define(prefix + std::to_string(k),
                   k < length ? std::vector<Call>{{prefix + std::to_string(k + 1)}} : std::vector<Call>{});
    }

    CallTree& tree = tables.tree;
};

// --- the walk and its errors ----------------------------------------------------------------------

TEST(CallTree, TheWalkRecordsCallsInCodeOrderAndCountsThem) {
    TreeProgram p;
    p.define("f", {{"h"}});
    p.define("g", {{"h"}});
    p.define("h", {});
    p.define("unused", {});
    p.define("main", {{"f"}, {"g"}, {"f"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.calleeNames("main"), (std::vector<std::string>{"f", "g", "f"}));
    EXPECT_EQ(p.calleeNames("f"), (std::vector<std::string>{"h"}));
    EXPECT_EQ(p.proc("f").callsFromMain, 2);
    EXPECT_EQ(p.proc("h").callsFromMain, 2);  // f's second call does not walk f again
    EXPECT_EQ(p.proc("main").callsFromMain, 1);
    EXPECT_EQ(p.proc("h").callsFromInterrupts, 0);
    EXPECT_EQ(p.kindOf("unused"), proc_kind::NotUsed);
    EXPECT_EQ(p.session.diagnostics().errorCount(), 0u);
}

TEST(CallTree, ErrorsOfTheWalkNameTheFunction) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<Call>>> program;
        uint8_t status;
        std::string message;
    };
    const Case cases[] = {
        {"recursion through another function",
         {{"f", {{"g"}}}, {"g", {{"f"}}}, {"main", {{"f"}}}},
         code::RecursionNotPermitted,
         "Recursion not permitted  f"},
        {"direct recursion",
         {{"f", {{"f"}}}, {"main", {{"f"}}}},
         code::RecursionNotPermitted,
         "Recursion not permitted  f"},
        {"a function declared but not defined",
         {{"main", {{"missing"}}}},
         code::FunctionUsedNotDefined,
         "Function used but not defined:  missing"},
        {"no main", {{"f", {}}}, code::NoMainFunction, "No MAIN() function found"},
        {"main declared, never defined", {{"f", {{"MAIN"}}}}, code::NoMainFunction, "No MAIN() function found"},
    };
    for (const Case& c : cases) {
        TreeProgram p;
        for (const auto& [function, calls] : c.program) p.define(function, calls);
        EXPECT_EQ(p.build(), c.status) << c.what;
        EXPECT_EQ(p.firstError().code, c.status) << c.what;
        EXPECT_EQ(p.firstError().message, c.message) << c.what;
        EXPECT_EQ(p.session.diagnostics().errorCount(), 1u) << c.what;
    }
}

TEST(CallTree, TheStartUpRoutineMayBeCalledWithoutABody) {
    TreeProgram p;
    p.define("main", {{"@cinit"}});
    EXPECT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.calleeNames("main"), (std::vector<std::string>{"?"}));
}

// --- frames ---------------------------------------------------------------------------------------

TEST(CallTree, FramesOfFunctionsNeverActiveTogetherOverlay) {
    TreeProgram p;
    p.define("f", {{"h", 1}}, {3, 2, 1});
    p.define("g", {{"h"}}, {8, 0, 0});
    p.define("h", {}, {2, 1, 0});
    p.define("main", {{"f", 2}, {"g", 2}}, {4, 0, 3});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc("main").localsStart, 0);
    // Both start above main's 4 local bytes and the 2 scratch bytes in use at their calls.
    EXPECT_EQ(p.proc("f").localsStart, 6);
    EXPECT_EQ(p.proc("g").localsStart, 6);
    // h is called by both: above f's 5 bytes and one scratch byte (12), and above g's 8 bytes (14).
    EXPECT_EQ(p.proc("h").localsStart, 14);
    EXPECT_EQ(p.tree.HighestFrameTop(), 17);
}

TEST(CallTree, InterruptCodeGetsFramesAboveEverythingMainUses) {
    TreeProgram p;
    p.define("shared", {{"leaf"}}, {2, 0, 0});
    p.define("leaf", {}, {1, 0, 0});
    p.define("main", {{"shared"}}, {4, 0, 0});
    p.handler("isr", {{"shared"}}, {3, 0, 0});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc("isr").localsStart, 7);  // main's frame top: 4 + shared's 2 + leaf's 1
    EXPECT_EQ(p.proc("shared").localsStart, 10);
    EXPECT_EQ(p.proc("leaf").localsStart, 12);
    EXPECT_EQ(p.proc("shared").callsFromInterrupts, 1);
    EXPECT_EQ(p.proc("leaf").callsFromInterrupts, 1);  // reached through shared, which was not walked again
    EXPECT_EQ(p.proc("isr").kind, proc_kind::Root);
}

TEST(CallTree, AnOrgLocalsBaseReplacesTheFrameStart) {
    TreeProgram p;
    p.define("f", {}, {2, 0, 0});
    p.define("main", {{"f"}}, {4, 0, 0});
    p.proc("f").orgLocalsBase = 0x40;
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc("f").localsStart, 0x40);
}

TEST(CallTree, AnOrgProcedureNothingCallsIsARoot) {
    TreeProgram p;
    p.define("boot", {{"helper"}});
    p.define("helper", {});
    p.define("main", {});
    p.proc("boot").orgSegment = 77;
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.kindOf("boot"), proc_kind::Root);
    EXPECT_EQ(p.proc("helper").callsFromMain, 1);
    EXPECT_NE(p.kindOf("helper"), proc_kind::NotUsed);
}

// --- stack depth and Inline/Separate --------------------------------------------------------------

TEST(CallTree, ProceduresTooDeepForTheStackAreExpanded) {
    // Stack depth 8, one interrupt handler of depth 2: 8 - 1 - 1 = 6 levels for main's tree.
    TreeProgram p("PIC18F452", 8);
    p.defineChain("c", 7);
    p.define("main", {{"c1"}});
    p.define("h", {});
    p.handler("isr", {{"h"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.kindOf("h"), proc_kind::Separate);
    EXPECT_EQ(p.kindOf("c1"), proc_kind::Inline);
    for (int k = 2; k <= 7; ++k) EXPECT_EQ(p.kindOf("c" + std::to_string(k)), proc_kind::Separate) << k;
    EXPECT_EQ(p.tree.StackDepth(p.index("c2")), 6);
    EXPECT_EQ(p.tree.StackDepth(p.index("c1")), 6);  // expanded: no level of its own
    // Main is entered by a jump: its calls need the six levels.
    p.proc("main").kind = proc_kind::Main;
    const StackDepths depths = p.tree.GetStackDepths();
    EXPECT_EQ(depths.worstInterrupt, 2);
    EXPECT_EQ(depths.main, 6);

    // Procedures that run deeper (subroutines of their own) deepen every path through them.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint8_t>> deeper;
        uint16_t main, worstInterrupt;
    };
    const Case cases[] = {
        {"nothing deeper", {}, 6, 2},
        {"the deepest callee", {{"c7", 1}}, 7, 2},
        {"an expanded procedure's callee and main", {{"c2", 1}, {"main", 1}}, 8, 2},
        {"a callee of the handler, two levels", {{"h", 2}}, 6, 4},
        {"a procedure off the deepest path", {{"h", 1}}, 6, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> deeper(256, 0);
        for (const auto& [name, levels] : k.deeper) deeper.at(p.index(name)) = levels;
        const StackDepths with = p.tree.GetStackDepths(deeper);
        EXPECT_EQ(with.main, k.main);
        EXPECT_EQ(with.worstInterrupt, k.worstInterrupt);
    }
}

TEST(CallTree, AnInterruptHandlerDeeperThanTheStackIsError118) {
    TreeProgram p("PIC18F452", 8);
    p.defineChain("i", 8);
    p.handler("isr", {{"i1"}});
    p.define("main", {});
    // Eight levels of calls below the handler, and the interrupt itself takes one of the part's
    // eight: even with the outermost call expanded the handler needs 8 of the 7 left.
    EXPECT_EQ(p.build(), code::InterruptStackTooDeep);

    TreeProgram shallow("PIC18F452", 8);
    shallow.define("leaf", {});
    shallow.handler("isr", {{"leaf"}});
    shallow.define("main", {});
    EXPECT_EQ(shallow.build(), code::NoErrors);
}

TEST(CallTree, AChainWithinTheStackIsCalledThroughout) {
    TreeProgram p("PIC18F452", 4);
    p.defineChain("a", 4);
    p.define("main", {{"a1"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    for (const char* function : {"a1", "a2", "a3", "a4"})
        EXPECT_EQ(p.kindOf(function), proc_kind::Separate) << function;
    EXPECT_EQ(p.tree.StackDepth(p.index("a1")), 4);
}

TEST(CallTree, CallsOfAnExpandedProcedureCountAsTheCallsInIt) {
    TreeProgram p;
    p.define("x", {{"y"}, {"z"}});
    p.define("y", {});
    p.define("z", {});
    p.define("w", {});
    p.define("main", {{"x"}, {"w"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.tree.CountCallsExpanded(p.index("main")), 2);
    p.proc("x").kind = proc_kind::Inline;
    EXPECT_EQ(p.tree.CountCallsExpanded(p.index("main")), 3);
    EXPECT_EQ(p.tree.CountCallsExpanded(p.index("y")), 0);
}

TEST(CallTree, WhatASharedExpansionCallsIsShared) {
    // A stack of one level: only the leaf is called; x is expanded twice in main, so y, expanded
    // into both copies, is shared, and so is what y calls.
    TreeProgram p("PIC18F452", 1);
    p.define("x", {{"y"}});
    p.define("y", {{"z"}});
    p.define("z", {});
    p.define("main", {{"x"}, {"x"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.kindOf("z"), proc_kind::Separate);
    EXPECT_EQ(p.kindOf("y"), proc_kind::Inline);
    EXPECT_EQ(p.kindOf("x"), proc_kind::Inline);
    EXPECT_EQ(p.proc("y").shared, 1);
    EXPECT_EQ(p.proc("z").shared, 1);
    EXPECT_EQ(p.proc("x").shared, 0);
}

// --- constant tables ------------------------------------------------------------------------------

TEST(CallTree, EqualConstantTablesAreMergedAndCallsRedirected) {
    TreeProgram p;
    const uint16_t first = p.table(100, {1, 2, 3});
    const uint16_t second = p.table(101, {1, 2, 3});
    const uint16_t other = p.table(102, {1, 2, 4});
    p.define("main", {{"@const100"}, {"@const101"}, {"@const102"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc(second).sharedTable, p.proc(first).identifier);
    EXPECT_EQ(p.proc(other).sharedTable, 0);
    EXPECT_EQ(p.proc(first).callsFromMain, 2);
    EXPECT_EQ(p.proc(second).callsFromMain, 0);
    EXPECT_EQ(p.calleeNames("main"), (std::vector<std::string>{"@const100", "@const100", "@const102"}));
    // The call item itself now names the first table.
    const PR_ITEM& call = p.parsed.procedures().store().at(p.proc("main").firstItem + 2);
    EXPECT_EQ(call.a.value, p.proc(first).identifier);
    EXPECT_EQ(call.c.value, p.functionId("@const100"));
}

TEST(CallTree, TablesOfOtherElementKindsAreNotMerged) {
    TreeProgram p;
    const uint16_t numbers = p.table(100, {5, 6});
    const uint16_t labels = p.table(101, {5, 6});
    for (uint32_t k = 1; k <= 2; ++k)
        p.parsed.procedures().store().at(p.proc(labels).firstItem + k).c.kind = operand_kind::Lab;
    p.define("main", {{"@const100"}, {"@const101"}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc(labels).sharedTable, 0);
    EXPECT_EQ(p.proc(numbers).sharedTable, 0);
}

TEST(CallTree, ArraysOfCodeAddressesMakeConstBTTablesEvenAfterAJumpTable) {
    TreeProgram p;
    // A switch's jump table defined first must not hide the tables after it.
    p.declare("@goto10001");
    EXPR_RECORD record;
    InitExprRecord(record);
    PushPrInsn(record, 2, operand_kind::Const, 0, 0xFF9);
    uint8_t status = code::NoErrors;
    p.parsed.procedures().DefineProcedure(p.name("@goto10001"), 0, 0, 1, record, status, table_kind::ConstTable, 0);
    const uint16_t array = p.parsed.identifiers().DeclareIdentifier(
        p.name("handlers"), id_kind::Var, type_code::Word, 0, 32, AttributeBit(19) | AttributeBit(id_attr::Const));
    const uint16_t table = p.table(array, {0, 0});
    p.define("main", {{"@const" + std::to_string(array)}});
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.proc(table).kind, proc_kind::ConstBT);
}

// --- calls through function pointers --------------------------------------------------------------

TEST(CallTree, APointerCallReachesEveryFunctionOfItsSignature) {
    TreeProgram p;
    p.define("one", {}, {2, 0, 0});
    p.define("two", {}, {1, 0, 0});
    p.define("gotoptr", {});
    IdentifierTable& ids = p.parsed.identifiers();
    ids.SetIdAttribute(id_attr::UGate, p.functionId("one"));
    ids.SetIdAttribute(id_attr::UGate, p.functionId("two"));
    // The signature of a function returning Byte without parameters: "one" itself serves as one.
    const uint16_t signature = p.functionId("one");

    p.defineMainCallingThroughPointer(signature, 3, 4);
    ASSERT_EQ(p.build(), code::NoErrors);
    EXPECT_EQ(p.kindOf("gotoptr"), proc_kind::Root);
    EXPECT_EQ(p.proc("gotoptr").shared, 1);
    EXPECT_EQ(p.kindOf("one"), proc_kind::Separate);
    EXPECT_EQ(p.proc("two").shared, 1);
    EXPECT_EQ(p.proc("one").localsStart, 7);
    EXPECT_EQ(p.calleeNames("main"), (std::vector<std::string>{"one", "two"}));
}

TEST(CallTree, APointerCallNoFunctionCanTakeIsError130) {
    TreeProgram p;
    p.define("gotoptr", {});
    p.defineMainCallingThroughPointer(0x123, 0, 0);
    EXPECT_EQ(p.build(), code::NoFunctionPointerAssignment);
    EXPECT_EQ(p.firstError().code, code::NoFunctionPointerAssignment);
}

// --- data memory along the tree ------------------------------------------------------------------

TEST(CallTree, LocalsOfFunctionsNeverActiveTogetherShareRam) {
    TreeProgram p;
    p.declare("main");
    p.declare("f");
    p.declare("g");
    p.declare("h");
    const uint16_t m = p.local("main", "m");
    const uint16_t x = p.local("f", "x");
    const uint16_t y = p.local("g", "y");
    const uint16_t z = p.local("h", "z", 16);
    p.define("f", {{"h"}}, {1, 0, 0});
    p.define("g", {}, {1, 0, 0});
    p.define("h", {}, {2, 0, 0});
    p.define("main", {{"f"}, {"g"}}, {1, 0, 0});
    ASSERT_EQ(p.build(), code::NoErrors);
    p.tree.AllocateProcedureRam();
    EXPECT_EQ(p.session.diagnostics().errorCount(), 0u);
    EXPECT_EQ(p.location(x), p.location(y));
    EXPECT_NE(p.location(m), p.location(x));
    EXPECT_NE(p.location(z), p.location(x));
    EXPECT_NE(p.location(z) + 1, p.location(x));
    EXPECT_NE(p.location(m), kNotPlaced);
    EXPECT_EQ(p.tree.ProcedureBeingAllocated(), kNoProcedureAllocating);
}

TEST(CallTree, TheInterruptSaveAreaLiesInTheAccessBankBelowTheHandlersFrames) {
    TreeProgram p;
    p.declare("main");
    p.declare("isr");
    p.declare("both");
    const uint16_t m = p.local("main", "m");
    const uint16_t i = p.local("isr", "i");
    p.define("both", {}, {0, 0, 0});
    p.define("main", {{"both"}}, {1, 0, 0});
    p.handler("isr", {{"both"}}, {1, 0, 0});
    ASSERT_EQ(p.build(), code::NoErrors);
    p.tree.AllocateProcedureRam();
    ASSERT_EQ(p.session.diagnostics().errorCount(), 0u);
    const uint16_t s = p.tree.InterruptSaveArea();
    // Called from main-line and interrupt code: the area holds the protected calls' byte too.
    const uint16_t size = p.session.target().layout()->InterruptSaveAreaSize(p.session.part(), true);
    EXPECT_EQ(size, p.session.part().ScratchSize() + 15);
    EXPECT_LE(s + size - 1, 0x7F);  // the last general address of the access bank
    for (uint16_t id : {m, i}) {
        EXPECT_TRUE(p.location(id) < s || p.location(id) >= s + size) << p.location(id);
        EXPECT_NE(p.location(id), kNotPlaced);
    }
    EXPECT_NE(p.location(m), p.location(i));

    // Without a handler no area is asked for.
    TreeProgram plain;
    plain.define("main", {});
    ASSERT_EQ(plain.build(), code::NoErrors);
    plain.tree.AllocateProcedureRam();
    EXPECT_EQ(plain.tree.InterruptSaveArea(), kNoInterruptArea);
}

// --- built from the tables it reads ---------------------------------------------------------------

// A call tree built from its own tables (those of a test program's session and parse stage) walks
// main and the interrupt handler and places the save area the PIC18 layout sizes from the part: no
// procedure is called from both, so the area is the scratch copy and the entry's saved registers,
// within the access bank and apart from every frame.
TEST(CallTreeOfItsTables, WalksTheRootsAndPlacesTheSaveAreaTheLayoutSizes) {
    TestProgram p;
    CallTree tree{CallTreeTables{
        .target = p.session.target(),
        .diagnostics = p.session.diagnostics(),
        .userNames = p.session.userNames(),
        .part = p.session.part(),
        .interrupts = p.session.interrupts(),
        .builtins = p.tables.parse.builtins(),
        .identifiers = p.parsed.identifiers(),
        .types = p.parsed.types(),
        .dataMemory = p.parsed.dataMemory(),
        .procedures = p.parsed.procedures(),
        .startup = p.tables.parse.startup(),
    }};
    p.declare("main");
    p.declare("isr");
    p.declare("f");
    const uint16_t m = p.local("main", "m");
    const uint16_t i = p.local("isr", "i");
    const uint16_t x = p.local("f", "x");
    p.define("f", {}, {1, 0, 0});
    p.define("main", {{"f"}}, {1, 0, 0});
    p.define("isr", {}, {1, 0, 0}, 5);
    uint8_t status = code::NoErrors;
    tree.BuildCallTree(status);
    ASSERT_EQ(status, code::NoErrors);
    ASSERT_EQ(tree.Callees(p.proc("main")), (std::vector<uint16_t>{p.index("f")}));
    EXPECT_EQ(p.proc("isr").callsFromInterrupts, 1);
    EXPECT_EQ(p.proc("f").callsFromMain, 1);
    tree.AllocateProcedureRam();
    ASSERT_EQ(p.session.diagnostics().errorCount(), 0u);
    const uint16_t area = tree.InterruptSaveArea();
    const uint16_t size = p.session.target().layout()->InterruptSaveAreaSize(p.session.part(), false);
    EXPECT_EQ(size, p.session.part().ScratchSize() + 14);
    EXPECT_LE(area + size - 1, p.session.part().AccessBankSplit());
    for (uint16_t id : {m, i, x}) {
        EXPECT_NE(p.location(id), kNotPlaced);
        EXPECT_TRUE(p.location(id) < area || p.location(id) >= area + size) << p.location(id);
    }
    EXPECT_NE(p.location(m), p.location(x));  // f runs while main's frame is live
}

}  // namespace
}  // namespace zul::compiler::test
