// The procedure store: statements trimmed and stored, procedures opened and closed, whole routines,
// constant tables and interrupt handlers.
#include "Pic18Session.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ProcedureStore.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zul::compiler {
namespace {

using namespace type_code;

constexpr uint8_t kRetlw = 83;  // PIC18 RETLW

// Tests fill record with the items of a statement and hand it to the store, which trims it and
// adds it to the open procedure, or makes a whole routine of it. A body goes through
// BeginProcedure, any number of StoreProcedurePr calls and EndProcedure; DefineProcedure does it
// all in one call.
class ProcedureStoreTest : public ::testing::Test {
protected:
    void SetUp() override { InitExprRecord(record); }
    // A function of the program, declared the way the compiler declares its own.
    uint16_t function(const std::string& text, uint8_t resultKind = 1) {
        // The name must be declared as well as interned: the store takes the kind and the entry
        // label of a procedure from its identifier. The id returned is that of the name, which is
        // what the store's methods expect.
        const uint16_t name = part.session.userNames().InternUserId(text);
        part.parse.program().identifiers().DeclareGeneratedFunction(name, resultKind, 0, Byte);
        return name;
    }
    // The target is a variable, so the item has an effect and is not trimmed. The constant serves
    // as a mark by which a test finds the item again.
    void pushMove(int32_t value) { PushAssign(record, NewVarOperandTyped(30, Byte), NewConstOperand(value)); }
    void pushLabelledNop(uint16_t label) {
        PushExprItem(record);
        SetItemLabel(record, label);
    }
    // A constant table "@const<n>" of the given elements, as the declaration parser makes one.
    uint16_t table(uint32_t n, std::initializer_list<int32_t> elements, uint8_t elementCode = kRetlw) {
        // The lookups by number find a table through this name, so n here is the number passed to
        // ConstTableLength and GetConstTableValue.
        const uint16_t name = function("@const" + std::to_string(n));
        InitExprRecord(record);
        // One item comes before the elements. It is not counted in the table's length or indices:
        // {10, 0x1234, -1} has length 3, and index 0 is 10.
        PushPrInsn(record, 2, operand_kind::Const, 0, 0xFF9);
        for (int32_t element : elements) PushPrInsnOp(record, elementCode, NewConstOperand(element));
        store.DefineProcedure(name, 0, 0, 5, record, status, table_kind::ConstTable, 0);
        return name;
    }

    test::Pic18Session part;
    // A reference into the session, so part has to be declared first.
    ProcedureStore& store = part.parse.program().procedures();
    EXPR_RECORD record;
    uint8_t status = code::NoErrors;
};

// Trimming works from the end of the statement backwards and removes items whose only result is a
// value in W, as nothing reads W after the statement. Labels must outlive their items, since jumps
// may lead to them.
TEST_F(ProcedureStoreTest, AStatementThatOnlyComputesIntoWLeavesNoItems) {
    store.BeginProcedure(function("f"), 2, 1, status, false, 0);
    ASSERT_EQ(status, code::NoErrors);
    PushOp3(record, pr_kind::Add, NewWOperand(), NewVarOperandTyped(30, Byte), NewConstOperand(1));
    DupTopOperand(record);
    store.StoreProcedurePr(record, 7);
    EXPECT_EQ(record.top, 0);
    // Indices start at 1, so a next index of 1 means that the list is still empty.
    EXPECT_EQ(store.GetNextPrIndex(), 1u);

    // Labels on thrown-away items survive as NOPs, in order; the walk stops at a real item.
    InitExprRecord(record);
    pushMove(4);
    PushOp3(record, pr_kind::Add, NewWOperand(), NewVarOperandTyped(30, Byte), NewConstOperand(1));
    SetItemLabel(record, 21);
    pushLabelledNop(22);
    pushLabelledNop(23);
    DupTopOperand(record);
    store.StoreProcedurePr(record, 8);
    // Five items went in. The unlabelled value item is dropped, the ADD with label 21 becomes a
    // NOP, the NOPs with 22 and 23 stay, and the MOVE into the variable ends the walk.
    ASSERT_EQ(store.currentList().count(), 4u);
    const PR_TYPE& list = store.currentList();
    EXPECT_EQ(list.at(1).kind, pr_kind::Move);
    EXPECT_EQ(list.at(1).line, 8);
    for (uint32_t i = 2; i <= 4; ++i) {
        EXPECT_EQ(list.at(i).kind, pr_kind::Nop) << i;
        EXPECT_EQ(list.at(i).a.kind, operand_kind::None) << i;
        // The labels must keep their order: items 2, 3 and 4 carry 21, 22 and 23.
        EXPECT_EQ(list.at(i).label, 19 + i) << i;
    }

    // Conditions, call ends, machine code, returns and settings are kept even with A = W.
    for (uint8_t kind :
         {pr_kind::BitTest, pr_kind::EndFunc, pr_kind::MachCode, pr_kind::Return, pr_kind::CodeGenState}) {
        InitExprRecord(record);
        PushOp3(record, kind, NewWOperand(), NewWOperand(), NewNoneOperand());
        store.StoreProcedurePr(record, 9);
        EXPECT_EQ(record.top, 1) << int(kind);
    }
    // Four items from the statement before and one for each of the five kinds make nine, so the
    // next index is 10.
    EXPECT_EQ(store.GetNextPrIndex(), 10u);
}

// While a procedure is open its items are in a list of their own. Closing appends them to the
// common store, and the procedure keeps the index of its first item and the count.
TEST_F(ProcedureStoreTest, ClosingMovesTheListIntoTheStoreAndSumsTheBytes) {
    const uint16_t f = function("f");
    const uint16_t g = function("g");
    store.BeginProcedure(f, 3, 2, status, false, 0);
    pushMove(1);
    // A Word takes two scratch bytes. They are noted in the record and reach the procedure when
    // the statement is stored.
    AllocScratch(record, part.parse.program().types(), Word, status);
    store.StoreProcedurePr(record, 4);
    store.EndProcedure(5, status);
    ASSERT_EQ(status, code::NoErrors);
    store.BeginProcedure(g, 0, 0, status, false, 0);
    InitExprRecord(record);
    pushMove(2);
    pushMove(3);
    store.StoreProcedurePr(record, 6);
    store.EndProcedure(0, status);

    ASSERT_EQ(store.count(), 2);
    const PROC_RECORD& first = store.procedure(1);
    EXPECT_EQ(first.identifier, f);
    EXPECT_EQ(first.kind, proc_kind::Separate);
    EXPECT_EQ(first.firstItem, 1u);
    EXPECT_EQ(first.itemCount, 1u);
    EXPECT_EQ(first.scratchBytes, 2);
    EXPECT_EQ(first.localBytes, 5);
    // 5 local bytes, 2 scratch bytes and 2 parameter bytes make 9. The local bytes are those given
    // to EndProcedure; the 3 passed on opening no longer counts.
    EXPECT_EQ(first.totalBytes, 5 + 2 + 2);
    const PROC_RECORD& second = store.procedure(2);
    EXPECT_EQ(second.firstItem, 2u);
    EXPECT_EQ(second.itemCount, 2u);
    // The first procedure has item 1 and the second items 2 and 3, so item 3 of the store is the
    // last move of g.
    EXPECT_EQ(store.store().at(3).b.value, 3);
    EXPECT_EQ(store.FindProcedure(g), 2);
    EXPECT_EQ(store.FindProcedure(part.session.userNames().InternUserId("h")), 0);
    EXPECT_EQ(second.entryLabel, part.parse.program().identifiers().GetIdLocation(
                                     part.parse.program().identifiers().FindIdentifierAnyScope(g)));
    EXPECT_EQ(store.CurrentProcedureId(), 0);
}

// There is one open procedure at most, and a name can have only one body. A refused call must
// leave the procedures and the open list intact, because compilation may go on after the error.
TEST_F(ProcedureStoreTest, OpeningAndClosingErrorsLeaveTheStoreAsItWas) {
    const uint16_t f = function("f");
    store.BeginProcedure(f, 0, 0, status, false, 0);
    pushMove(1);
    store.StoreProcedurePr(record, 1);
    store.BeginProcedure(function("g"), 0, 0, status, false, 0);
    EXPECT_EQ(status, code::ImproperFunctionUse);
    EXPECT_EQ(store.CurrentProcedureId(), f);
    EXPECT_EQ(store.currentList().count(), 1u);  // the open body keeps its items
    // The count is 1 although f is not closed yet: a procedure gets its record when it is opened.
    EXPECT_EQ(store.count(), 1);

    status = code::NoErrors;
    store.EndProcedure(0, status);
    store.BeginProcedure(f, 0, 0, status, false, 0);
    EXPECT_EQ(status, code::DuplicateFunction);
    EXPECT_EQ(store.currentProcedure(), 0);  // nothing is open after a refused body
    EXPECT_EQ(store.count(), 1);

    status = code::NoErrors;
    // Nothing is open at this point, so closing is reported as an internal error, with CLF as the
    // context.
    store.EndProcedure(0, status);
    EXPECT_EQ(status, code::InternalError);
    EXPECT_EQ(part.session.diagnostics().errorContext(), "CLF");
}

TEST_F(ProcedureStoreTest, InsertingIntoTheOpenList) {
    store.BeginProcedure(function("f"), 0, 0, status, false, 0);
    pushMove(1);
    pushMove(2);
    store.StoreProcedurePr(record, 1);
    InitExprRecord(record);
    pushMove(9);
    // The new item goes in front of item 2 and takes the line number given last; the former item 2
    // moves to 3.
    store.InsertExprIntoCurrentPr(record, 2, status, 3);
    ASSERT_EQ(status, code::NoErrors);
    const PR_TYPE& list = store.currentList();
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.at(1).b.value, 1);
    EXPECT_EQ(list.at(2).b.value, 9);
    EXPECT_EQ(list.at(2).line, 3);
    EXPECT_EQ(list.at(3).b.value, 2);
    // The list holds 3 items and its next free index is 4, so 5 would leave a gap. The call is
    // refused and the list keeps its length.
    store.InsertExprIntoCurrentPr(record, 5, status, 3);
    EXPECT_EQ(status, code::CompilerLimitReached);
    EXPECT_EQ(list.count(), 3u);

    store.RenameItemLabel(0, 0);
    status = code::NoErrors;
    InitExprRecord(record);
    pushLabelledNop(30);
    pushMove(5);
    store.StoreProcedurePr(record, 4);
    store.RenameItemLabel(30, 31);
    // The list already had 3 items, so the labelled NOP became item 4. Its label changes there, in
    // the open list.
    EXPECT_EQ(store.currentList().at(4).label, 31);
}

// The kind comes from the function's declaration, unless an interrupt code makes the procedure a
// root. The interrupt table holds procedure numbers, with 0 for a free slot.
TEST_F(ProcedureStoreTest, KindsFromTheFunctionAndInterruptSlots) {
    store.BeginProcedure(function("inl", 0xF4), 0, 0, status, false, 0);
    store.EndProcedure(0, status);
    EXPECT_EQ(store.procedure(1).kind, proc_kind::Inline);

    store.BeginProcedure(function("isr"), 0, 0, status, false, kGlobalInterruptCode);
    store.EndProcedure(0, status);
    EXPECT_EQ(store.procedure(2).kind, proc_kind::Root);
    EXPECT_EQ(store.procedure(2).firstKind, proc_kind::Root);
    // The global interrupt is kept in slot 0, and the 2 is the number of the procedure just made.
    // The default handler is asked for with -1.
    EXPECT_EQ(part.session.interrupts().GetInterruptHandler(0), 2);

    store.BeginProcedure(function("timer"), 0, 0, status, false, 5);
    store.EndProcedure(0, status);
    store.BeginProcedure(function("fallback"), 0, 0, status, false, kDefaultInterruptCode);
    store.EndProcedure(0, status);
    EXPECT_EQ(part.session.interrupts().GetInterruptHandler(5), 3);
    EXPECT_EQ(part.session.interrupts().GetInterruptHandler(-1), 4);
    ASSERT_EQ(status, code::NoErrors);

    // A second handler for a slot is refused, but its record is still made.
    store.BeginProcedure(function("timer2"), 0, 0, status, false, 5);
    EXPECT_EQ(status, code::DuplicateInterruptFunction);
    EXPECT_EQ(store.count(), 5);
    // The slot still names procedure 3: the refused handler has a record, number 5, but does not
    // replace the first one.
    EXPECT_EQ(part.session.interrupts().GetInterruptHandler(5), 3);

    store.ResetPrState();
    EXPECT_EQ(store.count(), 0);
    // Slots refer to procedures by number, so they are cleared along with the procedures; an old 3
    // would otherwise point at whatever procedure got that number next.
    EXPECT_EQ(part.session.interrupts().GetInterruptHandler(5), 0);
}

// One byte encodes sizes up to 256. Codes to 64 are the size itself, 65 to 128 count in fours from
// 64, and higher codes count in twos from 128: 66 gives 2 * 4 = 8, and 255 gives 127 * 2 = 254.
TEST_F(ProcedureStoreTest, ParameterCodesOfGeneratedRoutines) {
    const struct {
        uint8_t code;
        uint16_t bytes;
    } cases[] = {{0, 0}, {5, 5}, {64, 64}, {65, 4}, {66, 8}, {128, 256}, {129, 2}, {255, 254}};
    for (const auto& c : cases) EXPECT_EQ(ParameterBytesOfCode(c.code), c.bytes) << int(c.code);

    pushMove(1);
    store.DefineProcedure(function("@mul"), 1, 66, 3, record, status, table_kind::Procedure, 0);
    EXPECT_EQ(store.procedure(1).parameterBytes, 8);
    // A function body passes its real parameter bytes, whatever their number.
    store.BeginProcedure(function("big"), 0, 70, status, false, 0);
    // Taken as a code, 70 would mean 6 * 4 = 24 bytes. BeginProcedure must not decode its
    // argument.
    EXPECT_EQ(store.procedure(2).parameterBytes, 70);
}

// Elements are read back as 16-bit values by an index from 0, so -1 comes back as 0xFFFF. A table
// that does not exist has length 0 and gives 0 for its values.
TEST_F(ProcedureStoreTest, ConstantTables) {
    table(215, {10, 0x1234, -1});
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(store.ConstTableLength(215), 3u);
    EXPECT_EQ(store.GetConstTableValue(215, 0), 10);
    EXPECT_EQ(store.GetConstTableValue(215, 1), 0x1234);
    EXPECT_EQ(store.GetConstTableValue(215, 2), 0xFFFF);
    EXPECT_EQ(store.GetConstTableValue(215, 3), 0);
    EXPECT_EQ(store.GetConstTableElementKind(215, 2), operand_kind::Const);
    // An index past the end gives the value 0, as a real element might. The element kind tells
    // them apart: it is Const for a real element and 0 past the end.
    EXPECT_EQ(store.GetConstTableElementKind(215, 3), 0);
    EXPECT_EQ(store.ConstTableLength(216), 0u);
    EXPECT_EQ(store.GetConstTableValue(216, 0), 0);
    EXPECT_FALSE(store.IsConstTableBT(215));

    const PROC_RECORD& record215 = store.procedure(1);
    EXPECT_EQ(record215.kind, proc_kind::Const);
    EXPECT_NE(record215.tableDataLabel, 0);
    EXPECT_EQ(record215.returnLabel, 0);  // its elements are RETLW words
    EXPECT_EQ(store.FindProcedureTable(record215.identifier), record215.tableDataLabel);

    // Position 1 is the first element here, the one that GetConstTableValue calls 0. The elements
    // behind it move down by one.
    store.DeleteConstTableItems(215, 1, 1);
    EXPECT_EQ(store.ConstTableLength(215), 2u);
    EXPECT_EQ(store.GetConstTableValue(215, 0), 0x1234);
    EXPECT_EQ(store.GetConstTableValue(215, 1), 0xFFFF);

    table(7, {1});
    EXPECT_EQ(store.ConstTableLength(7), 1u);
    table(8, {1, 2}, 29);
    EXPECT_EQ(store.procedure(3).returnLabel, 1);  // not RETLW words
    table(9, {});
    EXPECT_EQ(store.ConstTableLength(9), 0u);
    // An empty table has no RETLW element, so it is treated like the table with element code 29
    // and returnLabel is set.
    EXPECT_EQ(store.procedure(4).returnLabel, 1);

    uint16_t duplicate = part.session.userNames().InternUserId("@const7");
    InitExprRecord(record);
    store.DefineProcedure(duplicate, 0, 0, 5, record, status, table_kind::ConstTable, 0);
    EXPECT_EQ(status, code::DuplicateFunction);
}

// A table defined while a body is open belongs to that procedure. It gets a record of its own
// straight away, and the open body stays open.
TEST_F(ProcedureStoreTest, TablesOwnedByTheOpenProcedure) {
    // With nothing open the owner is 0.
    const uint16_t jump = function("@goto1");
    pushMove(1);
    store.DefineProcedure(jump, 0, 0, 1, record, status, table_kind::OwnedTable, 0);
    EXPECT_EQ(store.procedure(1).owner, 0);
    EXPECT_EQ(store.procedure(1).ownedTable, 1);

    store.BeginProcedure(function("f"), 0, 0, status, false, 0);
    InitExprRecord(record);
    PushPrInsnOp(record, kRetlw, NewConstOperand(1));
    PushPrInsnOp(record, kRetlw, NewConstOperand(2));
    store.DefineProcedure(function("@goto2"), 0, 0, 1, record, status, table_kind::OwnedTable, 0);
    ASSERT_EQ(status, code::NoErrors);
    EXPECT_EQ(store.procedure(2).ownsTables, 1);
    EXPECT_EQ(store.procedure(3).owner, 2);
    // The table has 2 elements, and the 7 passed in is added to them, which gives 9.
    EXPECT_EQ(store.OwnedConstTablesSize(2, 7), 2u + 7u);
    store.SetOwnedConstTablesFlag(2, 4);
    EXPECT_EQ(store.procedure(3).imageIndex, 4);
    // The index is set only on tables whose owner is procedure 2; the table made with nothing open
    // has owner 0 and is left alone.
    EXPECT_EQ(store.procedure(1).imageIndex, 0);
}

// An entry is a copy made for output, and it differs from the record in two ways: its slots count
// from 0 and not from 1, and its scratch bytes depend on whether the procedure is called.
TEST_F(ProcedureStoreTest, SymbolMapEntriesAndTheDump) {
    const uint16_t f = function("f");
    store.BeginProcedure(f, 2, 1, status, false, 0);
    AllocScratch(record, part.parse.program().types(), Word, status);
    pushMove(1);
    store.StoreProcedurePr(record, 1);
    store.EndProcedure(2, status);
    store.procedure(1).scratchSlots[1] = 0x20;
    store.procedure(1).scratchSlots[32] = 0x3F;

    ProcedureEntry entry;
    ASSERT_TRUE(store.GetProcedureEntry(1, entry));
    EXPECT_EQ(entry.scratchSlots[0], 0x20);
    EXPECT_EQ(entry.scratchSlots[31], 0x3F);
    // The record itself has 2 scratch bytes. They are reported once there are calls, as the check
    // after callsFromMain is set shows.
    EXPECT_EQ(entry.scratchBytes, 0);  // a separate procedure nobody calls
    store.procedure(1).callsFromMain = 2;
    ASSERT_TRUE(store.GetProcedureEntry(1, entry));
    EXPECT_EQ(entry.scratchBytes, 2);
    EXPECT_EQ(entry.callers, 2u);
    EXPECT_FALSE(store.GetProcedureEntry(2, entry));

    store.BeginProcedure(function("isr"), 0, 0, status, false, 3);
    store.EndProcedure(0, status);
    std::ostringstream out;
    store.DumpProcedureTable(out, [f](const PROC_RECORD& r) {
        return r.identifier == f ? std::vector<uint16_t>{2, 0} : std::vector<uint16_t>{};
    });
    const uint16_t fLabel = store.procedure(1).entryLabel;
    const uint16_t isrLabel = store.procedure(2).entryLabel;
    // The total of 5 is 2 local, 1 parameter and 2 scratch bytes, and Dyn@=32 is the 0x20 put into
    // the first scratch slot above. The entry labels are read from the records because their
    // numbers depend on what was declared before.
    EXPECT_EQ(out.str(), "f (1)  L=" + std::to_string(fLabel) +
                             "  PR=1  PRn=1  Class=Separate    Local=2  Total=5   Params=1   Dyn=2  Mem@=0 Dyn@=32\n"
                             "   2+0 Callers,  Calls=>  isr ?? \n\n"
                             "isr (2)  L=" +
                             std::to_string(isrLabel) +
                             "  PR=2  PRn=0  Class=Root\n    Local=0  Total=0   Params=0   Dyn=0  Mem@=0 Dyn@=0\n"
                             "   0+0 Callers,  Calls=>  \n\n");
}

}  // namespace
}  // namespace zul::compiler
