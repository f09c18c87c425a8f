// The program layout end to end on programs of procedures built as the parser leaves them: call
// tree, data memory, layout and label resolution, then the images run in gpsim on a PIC18F452.
#include "ImageHex.h"
#include "SessionPrograms.h"
#include "TestProgram.h"

#include "Gpsim.h"

#include "CallGenerators.h"
#include "CallTree.h"
#include "CodegenLinkPhases.h"
#include "LinkTables.h"
#include "HexDigits.h"
#include "OperandForms.h"
#include "ProgramLayout.h"
#include "SourceReader.h"
#include "TargetLayout.h"

#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace zul::compiler::test {
namespace {

using namespace type_code;
namespace ok = operand_kind;
namespace pk = pr_kind;

// CONFIG2H of PIC18F452 with the watchdog off.
constexpr uint32_t kConfig2H = 0x300003;
// Bit 0 of CONFIG2H is the watchdog enable bit. 0x0E is binary 00001110, so that bit is clear and
// only the postscaler bits above it are set.
constexpr uint8_t kWatchdogOff = 0x0E;

// Takes a program from procedure records to simulated RAM. A test declares globals and functions,
// builds the bodies with ProcedureBuilder, calls link() once, and then reads the images through
// run() or disassembly(). The error count held by the session's diagnostics decides how far link()
// goes, so a test that expects a failure compares the code link() returns and does not run the
// images.
class LinkedProgram : public TestProgram {
public:
    // The optimization level goes into the arguments once the base class has set up the session,
    // and before any procedure is built. The default of 5 is below the levels that some tests look
    // at: 8 for the patched return jump and above 10 for compressed initial values.
    explicit LinkedProgram(uint16_t optimization = 5, const std::string& part = "PIC18F452") : TestProgram(part) {
        arguments.optimization = optimization;
    }

    // Phases A, B, G and K; the first error's code, 147 when there was none.
    uint8_t link() {
        // As the driver does before linking: 16-bit data pointers take the five-byte scratch area.
        if (session.part().PointerSize() == 2) session.part().UseLargeScratch();
        // The phases object works on the session's and the parser's tables, so the procedures must
        // be complete by now. It is created after the scratch area has been chosen, because the
        // memory allocation that follows depends on the part's settings.
        phases =
            std::make_unique<CodegenLinkPhases>(LinkPhaseTablesOf(session, tables.parse), tables.tree, tables.imports);
        // The order is fixed: the call tree tells which procedures can be active together, RAM
        // allocation needs that to overlap frames, layout needs the variables' addresses, and
        // label resolution needs the addresses layout gave to the code.
        phases->BuildCallTree();
        if (clean()) phases->AllocateProcedureRam();
        // The start-up routine is made between RAM allocation and layout, so that it exists when
        // layout expands its call in main. Tests that leave withStartup false skip the three steps
        // and get no code that prepares RAM.
        if (clean() && withStartup) {
            phases->PlaceReturnAndAliases();
            phases->PlaceImportedRam();
            phases->BuildCinitRoutine(1);
        }
        // Each remaining phase runs only while no error has been counted. A failed phase leaves
        // its tables half done, and going on from them could add further errors or place code that
        // the failing test expects to be absent.
        if (clean()) phases->LayoutProgram();
        if (clean()) phases->ResolveCodeLabels();
        return firstError().code;
    }
    // Warnings do not stop the link: the test of protected calls gets a warning in its error file
    // and still ends with resolved labels and images that run.
    bool clean() { return session.diagnostics().errorCount() == 0; }
    // Diagnostics go to prog.err from here on, every error and warning of them.
    void openErrorFile() {
        // Resetting first drops whatever the diagnostics held, so the counts that clean() looks at
        // start anew. Tests therefore call this before they build the program.
        session.diagnostics().Reset(0xC002);
        // ASSERT_FALSE returns from the function it stands in, which is why this helper returns
        // void. A failure here ends the helper and marks the test as failed, but the calling test
        // still goes on.
        ASSERT_FALSE(session.diagnostics().OpenErrorFile(folder.file("prog")).empty());
    }
    // Ends the diagnostics and then reads the file back. Closing comes first so that text still
    // held in buffers reaches the disk. Call it after link(), and once, since nothing can be
    // reported to the file afterwards.
    std::string errorFileText() {
        session.reader().CloseIntermediateFile(false);
        session.diagnostics().CloseDiagnostics(false);
        return readFile(folder.file("prog.err"));
    }

    // Converts the images to hex records, replaces one configuration byte, writes the file and
    // simulates it for the given number of cycles. Programs with an endless loop stop by that
    // count, so tests with interrupts choose it large enough for the handler counts they expect.
    zul::testing::SimResult run(uint64_t cycles = 20000) {
        zul::testing::HexImage hex =
            ImagesAsHex({session.target(), session.part(), tables.parse.program().programMemory()});
        // The endless loops of the interrupt tests contain no CLRWDT. With the watchdog running,
        // the part could be reset in the middle of a run and the counters would no longer mean
        // what the tests assume.
        hex[kConfig2H] = kWatchdogOff;
        const std::string path = folder.file("program.hex");
        zul::testing::writeInhx32(path, hex);
        // The simulated part is fixed, whatever part the constructor was given. A program linked
        // for another part can be laid out and disassembled with its own part name, but must not
        // be run through here.
        return zul::testing::runHex(path, "p18f452", cycles);
    }
    // Gives one line per disassembled word, with its byte address in hexadecimal, mainly as the
    // text shown when an expectation fails. It writes a hex file of its own, so a listing made
    // after run() leaves program.hex as it was. Like run(), it is tied to the PIC18F452.
    std::string disassembly() {
        std::ostringstream text;
        for (const auto& word : zul::testing::disassembleWithGpdasm(
                 WriteImagesAsHex({session.target(), session.part(), tables.parse.program().programMemory()},
                                  folder.file("listing.hex")),
                 "p18f452"))
            text << std::hex << word.byteAddress << ": " << word.text << "\n";
        return text.str();
    }
    // The RAM address of a variable. It is meaningful after link(), because RAM allocation is one
    // of the phases; the tests use it to find their results in the simulated memory.
    uint16_t at(uint16_t id) { return location(id); }

    // Null until link() runs, and kept afterwards because the address list test asks it for the
    // placed addresses. It refers to tables of this object, so it must not be handed to anything
    // that outlives the program.
    std::unique_ptr<CodegenLinkPhases> phases;
    // Run the phases between data memory and layout too: the start-up routine among them.
    bool withStartup = false;
};

OPERAND_RECORD Constant(int32_t value, uint16_t type = Byte) { return NewConstOperandTyped(value, type); }
// With type Word the value does not fit in W alone: the function pointer test puts the high byte
// into ScratchByte3 and the low byte into W before it assigns InW(Word) to a variable.
OPERAND_RECORD InW(uint16_t type = Byte) { return NewWOperandTyped(type); }

// --- calls, parameters and results ----------------------------------------------------------------

TEST(ProgramLayout, ParametersAndResultsOfEveryWidthPassThroughCalls) {
    LinkedProgram p;
    const uint16_t r8 = p.global("r8"), r16 = p.global("r16", Word), r32 = p.global("r32", DWord),
                   done = p.global("done");
    // The functions are declared before any body is built, since the bodies name the parameters by
    // function name and position, and main names the functions in its calls.
    p.function("inc8", {Byte});
    p.function("inc16", {Word});
    p.function("inc32", {DWord});
    // The one-byte sum never leaves W: the addition has W as its destination and the return takes
    // W as its operand, both within one statement so that nothing can come between them and change
    // W.
    ProcedureBuilder(p, "inc8")
        .Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pk::Add, InW(), p.parameter("inc8", 1), Constant(1));
            PushOp3(r, pk::Return, InW(), NewNoneOperand(), NewNoneOperand());
        })
        .Done();
    // The wider functions go through a local of the parameter's width, 16 or 32 bits, and return
    // that local. This covers results copied out of RAM, where inc8 covers a result that is
    // already in W.
    for (auto [name, type] : {std::pair<const char*, uint16_t>{"inc16", Word}, {"inc32", DWord}}) {
        const uint16_t local = p.local(name, std::string(name) + ".sum", type == Word ? 16 : 32);
        ProcedureBuilder(p, name)
            .Op(pk::Add, p.var(local), p.parameter(name, 1), Constant(1, type))
            .Return(p.var(local))
            .Done();
    }
    // The arguments make the carry cross byte borders: 0x12FF + 1 = 0x1300 needs one carry, and
    // 0x1234FFFF + 1 = 0x12350000 needs two. A lost carry or a swapped byte would show in the
    // result. The last move writes 0xA5 to show that main went on after the third call returned.
    ProcedureBuilder(p, "main")
        .Call("inc8", {Constant(0x41)}, p.var(r8))
        .Call("inc16", {Constant(0x12FF, Word)}, p.var(r16))
        .Call("inc32", {Constant(0x1234FFFF, DWord)}, p.var(r32))
        .Move(p.var(done), Constant(0xA5))
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(r8)), 0x42) << p.disassembly();
    EXPECT_EQ(result.ramValue(p.at(r16), 2), 0x1300u);
    EXPECT_EQ(result.ramValue(p.at(r32), 4), 0x12350000u);
    EXPECT_EQ(result.ram(p.at(done)), 0xA5);
}

// PIC18 instruction codes in-line machine code items carry.
constexpr uint8_t kAddlw = 58, kBtfsc = 55, kJumpToLabel = 102, kDataLabel = 108;
// A bit operand is the register's address times eight plus the bit number. STATUS is at 0xFD8 and
// carry is its bit 0, which gives 0x7EC0.
constexpr uint16_t kCarryBit = 0xFD8 * 8 + 0;

// A constant-table read as the parser makes it: W := index, the call of the table, the byte in W.
void PushTableRead(TestProgram& p, EXPR_RECORD& r, const std::string& table, const OPERAND_RECORD& index,
                   const OPERAND_RECORD& destination) {
    // The index goes into W first and the destination is written last, from W. Index and
    // destination may therefore be the same variable, as in the start-up test, which reads a table
    // entry into the variable that held its number.
    PushAssign(r, InW(), index);
    // A call is a pair of operations, Function and EndFunc, that names its callee twice: by name
    // and by function identifier. EndFunc says where the result lies, here in W, so the next
    // assignment must follow directly.
    PushOp3(r, pk::Function, NewConstOperand(p.name(table)), NewConstOperand(0), NewConstOperand(p.functionId(table)));
    PushOp3(r, pk::EndFunc, InW(), InW(), NewNoneOperand());
    PushAssign(r, destination, InW());
}

// dbl and add3 are both called from main and neither calls the other, so their locals may use the
// same RAM. The values show that sharing does no harm: dbl(5) = 10, add3(7) = 10, and dbl of that
// second result = 20.
TEST(ProgramLayout, FramesOfFunctionsNeverActiveTogetherShareRamAndStillComputeRight) {
    LinkedProgram p;
    const uint16_t r1 = p.global("r1"), r2 = p.global("r2"), r3 = p.global("r3");
    p.function("dbl", {Byte});
    p.function("add3", {Byte});
    const uint16_t x = p.local("dbl", "dbl.x");
    const uint16_t y = p.local("add3", "add3.y");
    ProcedureBuilder(p, "dbl")
        .Op(pk::Add, p.var(x), p.parameter("dbl", 1), p.parameter("dbl", 1))
        .Return(p.var(x))
        .Done();
    ProcedureBuilder(p, "add3").Op(pk::Add, p.var(y), p.parameter("add3", 1), Constant(3)).Return(p.var(y)).Done();
    ProcedureBuilder(p, "main")
        .Call("dbl", {Constant(5)}, p.var(r1))
        .Call("add3", {Constant(7)}, p.var(r2))
        .Call("dbl", {p.var(r2)}, p.var(r3))
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // Neither frame is alive while the other runs, so both locals must get the same address. If a
    // change makes one function call the other, this expectation has to go, because the frames
    // would then be active together.
    EXPECT_EQ(p.at(x), p.at(y));
    EXPECT_EQ(p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("dbl")) != kNoImageAddress, true);
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(r1)), 10) << p.disassembly();
    EXPECT_EQ(result.ram(p.at(r2)), 10);
    EXPECT_EQ(result.ram(p.at(r3)), 20);
}

TEST(ProgramLayout, InlineFunctionsAreExpandedWithTheirOwnLabelsEachTime) {
    LinkedProgram p;
    const uint16_t r1 = p.global("r1"), r2 = p.global("r2"), v = p.global("v");
    p.function("twice", {Byte}, AttributeBit(id_attr::Inline));
    p.function("bump", {Byte}, AttributeBit(id_attr::Inline));
    // The parameter's identifier directly follows its function's, so functionId + 1 is the
    // parameter of bump. With this attribute the increments inside bump reach the caller's v,
    // although bump returns nothing; declaring another identifier in between would mark the wrong
    // one.
    p.parsed.identifiers().SetIdAttribute(id_attr::Refi, static_cast<uint16_t>(p.functionId("bump") + 1));
    // There is one label number for the body as it is defined. main expands bump twice, so each
    // copy needs a label of its own, or a jump in one copy could lead into the other.
    const uint16_t skip = p.parsed.labels().NewLabel();
    ProcedureBuilder(p, "twice")
        .Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pk::Add, InW(), p.parameter("twice", 1), p.parameter("twice", 1));
            PushOp3(r, pk::Return, InW(), NewNoneOperand(), NewNoneOperand());
        })
        .Done();
    // bump(x): x += 1, then once more when it became even; its label must be renamed in each copy.
    ProcedureBuilder(p, "bump")
        .Op(pk::Add, p.parameter("bump", 1), p.parameter("bump", 1), Constant(1))
        .Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pk::BitAnd, InW(), p.parameter("bump", 1), Constant(1));
            // The label is where control goes when the value is not zero. If the incremented x is
            // even, x & 1 is 0 and control falls through to the second increment; if it is odd,
            // the jump to skip leaves x alone.
            PushOp3(r, pk::EqualZero, InW(), NewLabelOperand(skip), NewConstOperand(0));
        })
        .Op(pk::Add, p.parameter("bump", 1), p.parameter("bump", 1), Constant(1))
        .Label(skip)
        .Done();
    ProcedureBuilder(p, "main")
        .Call("twice", {Constant(3)}, p.var(r1))
        .Call("twice", {Constant(21)}, p.var(r2))
        .Move(p.var(v), Constant(5))
        .Call("bump", {p.var(v)})
        .Call("bump", {p.var(v)})
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // An expanded function keeps its kind and is not marked as placed: its code exists as copies
    // inside main and it has no address of its own.
    EXPECT_EQ(p.proc("twice").kind, proc_kind::Inline);
    EXPECT_EQ(p.proc("twice").placed, 0);
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(r1)), 6) << p.disassembly();
    EXPECT_EQ(result.ram(p.at(r2)), 42);
    EXPECT_EQ(result.ram(p.at(v)), 9);  // 5 -> 6, even: 7; then 8, even: 9
}

// switch (v) { case 1: .. case 2: .. case 4: .. default: .. } on one byte, and on two bytes.
TEST(ProgramLayout, SwitchChainsReachTheirCases) {
    LinkedProgram p;
    const uint16_t value8 = p.global("value8"), value16 = p.global("value16", Word), out = p.global("out");
    // In the wide list 0x102 and 2 have the same low byte and differ in the high byte. A chain
    // that compared one byte, or carried a changed value from one comparison to the next, would
    // choose the wrong case.
    const std::vector<int32_t> narrow = {1, 2, 4}, wide = {0x102, 2, 0x1234};
    for (const auto& [name, cases, variable] :
         {std::tuple<const char*, std::vector<int32_t>, uint16_t>{"sw8", narrow, value8}, {"sw16", wide, value16}}) {
        p.function(name);
        std::vector<uint16_t> labels;
        // The loop runs to cases.size() inclusive, which makes one label more than there are
        // cases. The last one, labels.back(), belongs to default.
        for (size_t k = 0; k <= cases.size(); ++k) labels.push_back(p.parsed.labels().NewLabel());
        const uint16_t done = p.parsed.labels().NewLabel();
        ProcedureBuilder body(p, name);
        // Captured by name: clang before 16 cannot capture a structured binding.
        body.Statement([&, &cases = cases, variable = variable](EXPR_RECORD& r) {
            PushOp3(r, pk::Switch, NewNoneOperand(), p.var(variable), NewNoneOperand());
            for (size_t k = 0; k < cases.size(); ++k)
                PushOp3(r, pk::Case, Constant(cases[k], Word), NewLabelOperand(labels[k]), NewNoneOperand());
            PushOp3(r, pk::Default, NewNoneOperand(), NewLabelOperand(labels.back()), NewNoneOperand());
        });
        // Case k writes 10 + k and leaves through the common exit. With three cases default is k =
        // 3, so the value 13 in a result means that no case matched.
        for (size_t k = 0; k <= cases.size(); ++k)
            body.Label(labels[k]).Move(p.var(out), Constant(static_cast<int32_t>(10 + k))).Jump(done);
        body.Label(done).Done();
    }
    std::vector<uint16_t> results;
    ProcedureBuilder main(p, "main");
    // Each probe adds a result variable and three steps to main: set the switch value, call the
    // function, and save out before the next probe overwrites it. It must be used before
    // main.Done(), and the order of the calls is the order of the results.
    auto probe = [&](const char* function, uint16_t variable, int32_t value, uint16_t type) {
        results.push_back(p.global("r" + std::to_string(results.size()), Byte));
        main.Move(p.var(variable), Constant(value, type)).Call(function).Move(p.var(results.back()), p.var(out));
    };
    for (int32_t v : {1, 2, 4, 3}) probe("sw8", value8, v, Byte);
    // The last two values each match a case in one byte only: 0x1202 shares its low byte with
    // 0x102 and 2, and 0x0234 shares its low byte with 0x1234. Both must go to default.
    for (int32_t v : {0x102, 2, 0x1234, 0x1202, 0x0234}) probe("sw16", value16, v, Word);
    main.Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const zul::testing::SimResult result = p.run();
    // The first four entries belong to sw8 with 1, 2, 4 and 3, the other five to sw16. Adding a
    // probe means adding its value at the same position here.
    const std::vector<int> expected = {10, 11, 12, 13, 10, 11, 12, 13, 13};
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(result.ram(p.at(results[k])), expected[k]) << "probe " << k << "\n" << p.disassembly();
}

// A switch of 200 cases as a jump table: entries 128 and up must land on their own case.
TEST(ProgramLayout, AJumpTableOf200CasesReachesEveryCase) {
    LinkedProgram p;
    const uint16_t value = p.global("value"), out = p.global("out");
    constexpr int32_t kCases = 200;
    p.function("jt");
    const uint16_t exit = p.parsed.labels().NewLabel();
    std::vector<uint16_t> labels;
    for (int32_t k = 0; k < kCases; ++k) labels.push_back(p.parsed.labels().NewLabel());
    ProcedureBuilder body(p, "jt");
    // The table routine, owned by the procedure being defined.
    const uint16_t table = p.declare("@goto10001");
    EXPR_RECORD data;
    // The table has one item for each of the 200 cases besides its leading one, so the record is
    // created with the larger capacity. The shared helper below uses the normal size for its small
    // tables.
    InitExprRecordLarge(data, 2000);
    // The operand 0xFF9 is the address of PCL, the register a computed jump writes. The label
    // items that follow stand in case order, since the value in W selects the entry by its
    // position.
    PushPrInsn(data, 2, ok::Const, 0, 0xFF9);
    for (uint16_t label : labels) PushPrInsn(data, kDataLabel, ok::Lab, 0, label);
    uint8_t status = code::NoErrors;
    p.parsed.procedures().DefineProcedure(table, 0, 0, 0, data, status, table_kind::OwnedTable, 0);
    ASSERT_EQ(status, code::NoErrors);
    // The range check uses one byte and the carry. ADDLW adds 255 - 199 = 56, so values from 200
    // up overflow and set carry; BTFSC skips the jump to exit when carry is clear. The second
    // ADDLW adds 200 and restores the value modulo 256: for 199, 199 + 56 = 255 without carry, and
    // 255 + 200 = 455, which is 199 in a byte.
    body.Statement([&](EXPR_RECORD& r) {
        PushAssign(r, InW(), p.var(value));
        PushPrInsn(r, kAddlw, ok::Const, 0, 255 - (kCases - 1));
        PushPrInsn(r, kBtfsc, ok::Const, 0, kCarryBit);
        PushPrInsn(r, kJumpToLabel, ok::Lab, 0, exit);
        PushPrInsn(r, kAddlw, ok::Const, 0, kCases);
        PushOp3(r, pk::Function, NewConstOperand(table), NewConstOperand(0),
                NewConstOperand(p.functionId("@goto10001")));
        PushOp3(r, pk::EndFunc, InW(), InW(), NewNoneOperand());
    });
    // Each case writes a value of its own, k ^ 0x5A, so landing on a neighbouring entry gives a
    // different result.
    for (int32_t k = 0; k < kCases; ++k)
        body.Label(labels[static_cast<size_t>(k)]).Move(p.var(out), Constant(k ^ 0x5A)).Jump(exit);
    body.Label(exit).Done();

    std::vector<std::pair<uint16_t, int32_t>> probes;
    ProcedureBuilder main(p, "main");
    // The values cover both ends of the table, both sides of 128, and the first value outside it.
    // From 128 up, doubling the entry number to get a byte offset no longer fits in eight bits, so
    // a carry into the upper address is needed.
    for (int32_t v : {0, 1, 127, 128, 150, 199, 200, 255}) {
        probes.push_back({p.global("r" + std::to_string(v)), v});
        // out gets 0xEE before each call. For 200 and 255 the dispatch must leave through exit
        // without running a case, and 0xEE is then still there; a value left from the probe before
        // could hide a wrong jump.
        main.Move(p.var(out), Constant(0xEE))
            .Move(p.var(value), Constant(v))
            .Call("jt")
            .Move(p.var(probes.back().first), p.var(out));
    }
    main.Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // The table counts as a placed procedure of its own, though it was defined while jt was still
    // being built.
    EXPECT_EQ(p.proc("@goto10001").placed, 1);
    const zul::testing::SimResult result = p.run(100000);
    for (const auto& [variable, v] : probes)
        EXPECT_EQ(result.ram(p.at(variable)), v < kCases ? (v ^ 0x5A) : 0xEE) << "value " << v;
}

TEST(ProgramLayout, ConstantTablesAreReadWithTheirOwnReader) {
    LinkedProgram p;
    const uint16_t index = p.global("index");
    const uint16_t array = p.parsed.identifiers().DeclareIdentifier(
        p.name("tbl"), id_kind::Var, Byte, 0, 8 * 300, AttributeBit(id_attr::Const) | AttributeBit(id_attr::Array));
    // The entries of the small table rise by 3 from 0x30, so entry 0 is 0x30 and entry 6, its
    // last, is 0x30 + 18 = 0x42.
    std::vector<int32_t> small, large;
    for (int32_t k = 0; k < 7; ++k) small.push_back(0x30 + k * 3);
    for (int32_t k = 0; k < 300; ++k) large.push_back((k * 7) & 0xFF);
    // A table's routine is found by name: "@const" followed by the number of the array's
    // identifier. The number is known only once the array is declared, so the name is put together
    // here.
    const std::string smallTable = "@const" + std::to_string(array);
    p.table(array, small);
    const uint16_t big = p.parsed.identifiers().DeclareIdentifier(
        p.name("big"), id_kind::Var, Byte, 0, 8 * 300, AttributeBit(id_attr::Const) | AttributeBit(id_attr::Array));
    p.table(big, large);
    const std::string largeTable = "@const" + std::to_string(big);
    const uint16_t a = p.global("a"), b = p.global("b"), c = p.global("c");
    ProcedureBuilder(p, "main")
        .Move(p.var(index), Constant(0))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, smallTable, p.var(index), p.var(a)); })
        .Move(p.var(index), Constant(6))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, smallTable, p.var(index), p.var(b)); })
        // Element 257 of the large table: TBLPTRH holds the element number's high byte.
        .Move(NewRegOperand(0xFF7), Constant(1))
        .Move(p.var(index), Constant(1))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, largeTable, p.var(index), p.var(c)); })
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(a)), 0x30) << p.disassembly();
    EXPECT_EQ(result.ram(p.at(b)), 0x30 + 18);
    EXPECT_EQ(result.ram(p.at(c)), (257 * 7) & 0xFF);
}

// --- interrupts -----------------------------------------------------------------------------------

constexpr uint16_t kT0con = 0xFD5, kIntcon = 0xFF2, kPclath = 0xFFA;
// With the prescaler off, the 8-bit timer overflows every 256 instruction cycles. That is often
// enough for a short run to contain many interrupts, some of them in the middle of
// multi-instruction sequences.
constexpr int32_t kTimer0On8Bit = 0xC8;       // TMR0ON, 8-bit, internal clock, no prescaler
constexpr int32_t kTimer0InterruptOn = 0xA0;  // GIE, TMR0IE

// main: Timer0 running with its interrupt enabled, then an endless loop.
void DefineMainWaitingForTimer0(TestProgram& p) {
    // Main does nothing but wait, so whatever changes in RAM after the set-up comes from the
    // handlers. GIE is set in the last move, when the timer already runs, and the jump to its own
    // label keeps main from ending.
    const uint16_t loop = p.parsed.labels().NewLabel();
    ProcedureBuilder(p, "main")
        .Move(NewRegOperand(kT0con), Constant(kTimer0On8Bit))
        .Move(NewRegOperand(kIntcon), Constant(kTimer0InterruptOn))
        .Label(loop)
        .Jump(loop)
        .Done();
}

// Looks the interrupt up by name in the set that belongs to the part, because the number depends
// on that set. The result is what ProcedureBuilder takes as its third argument to make a procedure
// a handler.
uint8_t Timer0Slot(TestProgram& p) {
    return p.session.interrupts().FindInterrupt("TIMER0", p.session.part().GetInterruptSet());
}

// A small jump table (owned by `function`, being defined) and its dispatch on `value`: out := k ^ 0x5A.
void AddJumpTableSwitch(LinkedProgram& p, ProcedureBuilder& body, const std::string& tableName, uint16_t value,
                        uint16_t out, int32_t cases, uint8_t tableKind = table_kind::OwnedTable) {
    // Adds the dispatch and the cases to a body the caller is still building, and does not finish
    // it. The exit label comes last, so whatever the caller appends runs after any case and also
    // when the value is out of range. The table name must be new in the program.
    const uint16_t exit = p.parsed.labels().NewLabel();
    std::vector<uint16_t> labels;
    for (int32_t k = 0; k < cases; ++k) labels.push_back(p.parsed.labels().NewLabel());
    const uint16_t table = p.declare(tableName);
    EXPR_RECORD data;
    InitExprRecord(data);
    PushPrInsn(data, 2, ok::Const, 0, 0xFF9);
    for (uint16_t label : labels) PushPrInsn(data, kDataLabel, ok::Lab, 0, label);
    uint8_t status = code::NoErrors;
    p.parsed.procedures().DefineProcedure(table, 0, 0, 0, data, status, tableKind, 0);
    // This is the carry check of a bounded dispatch for any small count. With 8 cases the first
    // addition is 248: value 7 gives 255 and no carry, then adding 8 gives 263, which is 7 in a
    // byte; value 8 gives 256, sets carry and leaves through exit with out unchanged.
    body.Statement([&](EXPR_RECORD& r) {
        PushAssign(r, InW(), p.var(value));
        PushPrInsn(r, kAddlw, ok::Const, 0, 255 - (cases - 1));
        PushPrInsn(r, kBtfsc, ok::Const, 0, kCarryBit);
        PushPrInsn(r, kJumpToLabel, ok::Lab, 0, exit);
        PushPrInsn(r, kAddlw, ok::Const, 0, cases);
        PushOp3(r, pk::Function, NewConstOperand(table), NewConstOperand(0), NewConstOperand(p.functionId(tableName)));
        PushOp3(r, pk::EndFunc, InW(), InW(), NewNoneOperand());
    });
    for (int32_t k = 0; k < cases; ++k)
        body.Label(labels[static_cast<size_t>(k)]).Move(p.var(out), Constant(k ^ 0x5A)).Jump(exit);
    body.Label(exit);
}

// A timer interrupt handler beside a main loop that reads a constant table and dispatches through a
// jump table all the time. The handler leaves W, STATUS, the scratch bytes and PCLATH changed: the
// context save must restore all of them, PCLATH included, so the jump table that an interrupt
// catches between its PCLATH and PCL writes still lands on its case.
TEST(ProgramLayout, ATimerInterruptHandlerRunsBesideMainWithoutDisturbingIt) {
    LinkedProgram p;
    const uint16_t ticks = p.global("ticks", Word), laps = p.global("laps", Word), errors = p.global("errors");
    const uint16_t value = p.global("value"), out = p.global("out"), read = p.global("read"),
                   other = p.global("other", Word);
    const uint16_t array = p.parsed.identifiers().DeclareIdentifier(
        p.name("tbl"), id_kind::Var, Byte, 0, 16, AttributeBit(id_attr::Const) | AttributeBit(id_attr::Array));
    // Both entries are equal, so main can compare what it read with 0x11 whichever entry it took.
    // A table pointer disturbed by the handler would most likely fetch something else.
    p.table(array, {0x11, 0x11});
    const std::string table = "@const" + std::to_string(array);

    // The two 16-bit additions in the handler change W and STATUS and carry between bytes. The
    // moves after them leave values that main never uses in PCLATH and the scratch bytes, so a
    // byte missing from the context save shows up as an error in main.
    ProcedureBuilder(p, "isr", Timer0Slot(p))
        .Op(pk::Add, p.var(ticks), p.var(ticks), Constant(1, Word))
        .Op(pk::Add, p.var(other), p.var(other), Constant(0x0307, Word))
        .Move(NewRegOperand(kPclath), Constant(0x55))
        .Move(NewRegOperand(pseudo_register::ScratchByte0), Constant(0x99))
        .Move(NewRegOperand(pseudo_register::ScratchByte3), Constant(0x99))
        .Done();
    const uint16_t loop = p.parsed.labels().NewLabel();
    ProcedureBuilder main(p, "main");
    // value is laps & 7, so it goes through 0 to 7 and always lies inside the table of eight
    // cases. An out-of-range exit can therefore not leave an old out behind.
    main.Move(NewRegOperand(kT0con), Constant(kTimer0On8Bit))
        .Move(NewRegOperand(kIntcon), Constant(kTimer0InterruptOn))
        .Label(loop)
        .Op(pk::Add, p.var(laps), p.var(laps), Constant(1, Word))
        .Op(pk::BitAnd, p.var(value), p.var(laps), Constant(7));
    AddJumpTableSwitch(p, main, "@goto10001", value, out, 8);
    // Undoes what the case did: for value 3 the case writes 0x59, 0x59 ^ 3 = 0x5A, and 0x5A ^ 0x5A
    // = 0. Any other case leaves bits set, and the OR that follows keeps them in errors for the
    // rest of the run, so one wrong lap is enough.
    main.Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pk::Xor, p.var(out), p.var(out), p.var(value));
            PushOp3(r, pk::Xor, p.var(out), p.var(out), Constant(0x5A));
        })
        .Op(pk::BitOr, p.var(errors), p.var(errors), p.var(out))
        .Op(pk::BitAnd, p.var(value), p.var(laps), Constant(1))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, table, p.var(value), p.var(read)); })
        .Op(pk::Xor, p.var(read), p.var(read), Constant(0x11))
        .Op(pk::BitOr, p.var(errors), p.var(errors), p.var(read))
        .Jump(loop)
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // At one overflow per 256 cycles, 400000 cycles hold at most about 1560 interrupts. The lower
    // bound of 500 leaves room for handler time and still ensures that many different points of
    // the loop were interrupted.
    const zul::testing::SimResult result = p.run(400000);
    EXPECT_GT(result.ramValue(p.at(ticks), 2), 500u) << p.disassembly();
    EXPECT_GT(result.ramValue(p.at(laps), 2), 1000u);
    EXPECT_EQ(result.ram(p.at(errors)), 0);
    // Every run of the handler adds 1 to ticks and 0x0307 to other, so other must equal ticks
    // times 0x0307 modulo 65536. This checks the handler's own 16-bit arithmetic, independent of
    // main's result.
    EXPECT_EQ(result.ramValue(p.at(other), 2), (result.ramValue(p.at(ticks), 2) * 0x0307) & 0xFFFF);
}

TEST(ProgramLayout, AFastHandlerIsEnteredFromTheVectorAndTheOthersEightWordsOn) {
    LinkedProgram p;
    const uint16_t fast = p.global("fast"), slow = p.global("slow");
    const uint8_t timer0 = Timer0Slot(p);
    const uint8_t external = p.session.interrupts().FindInterrupt("EXT", p.session.part().GetInterruptSet());
    // The option must be set before link(), since layout decides from it which handler is entered
    // straight from the vector. The external interrupt keeps its normal options and goes through
    // the general entry.
    p.session.interrupts().SetInterruptOptions(timer0, interrupt_option::Fast);
    ProcedureBuilder(p, "fast_isr", timer0).Op(pk::Add, p.var(fast), p.var(fast), Constant(1)).Done();
    ProcedureBuilder(p, "ext_isr", external).Op(pk::Add, p.var(slow), p.var(slow), Constant(1)).Done();
    DefineMainWaitingForTimer0(p);
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const auto words = zul::testing::disassembleWithGpdasm(
        WriteImagesAsHex({p.session.target(), p.session.part(), p.tables.parse.program().programMemory()},
                         p.folder.file("fast.hex")),
        "p18f452");
    // These are byte addresses: the vector is at 0x08 and the two-word GOTO takes 0x08 to 0x0B.
    // Comparing rfind("goto", 0) with 0 tests how the text starts, since the target address is not
    // fixed.
    EXPECT_EQ(DisassembledAt(words, 0x08).rfind("goto", 0), 0u);
    // The six words from 0x0C to 0x16 are filler. The general entry then starts at 0x18, which is
    // 16 bytes or eight words after the vector.
    for (uint32_t byte = 0x0C; byte < 0x18; byte += 2) EXPECT_EQ(DisassembledAt(words, byte), "nop");
    EXPECT_EQ(DisassembledAt(words, 0x18).rfind("movwf", 0), 0u);  // the general entry's context save
    // The fast handler returns with RETFIE FAST and clears its flag first.
    const uint32_t handler = p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("fast_isr"));
    // The image address counts words and the disassembly counts bytes, hence the doubling. The
    // search takes any matching word behind the handler's start, so it does not depend on the
    // handler's length.
    bool retfieFast = false;
    for (const auto& word : words)
        retfieFast = retfieFast || (word.byteAddress > handler * 2 && word.text == "retfie 0x1");
    EXPECT_TRUE(retfieFast);
    const zul::testing::SimResult result = p.run(20000);
    EXPECT_GT(result.ram(p.at(fast)), 10);
    // The external handler is linked but its interrupt is not enabled in INTCON, so its counter
    // must stay at 0. A wrong dispatch in the general entry would change it.
    EXPECT_EQ(result.ram(p.at(slow)), 0);
}

TEST(ProgramLayout, AGlobalInterruptRoutineStartsAtTheVectorWithoutContextSave) {
    LinkedProgram p;
    const uint16_t ticks = p.global("ticks");
    // A global routine gets no help from the compiler: it has to clear the timer's flag itself.
    // Without the AND with 0xFB, which clears bit 2 of INTCON, the interrupt would be taken again
    // as soon as the routine returned.
    ProcedureBuilder(p, "global_isr", kGlobalInterruptCode)
        .Op(pk::BitAnd, NewRegOperand(kIntcon), NewRegOperand(kIntcon), Constant(0xFB))  // TMR0IF off
        .Op(pk::Add, p.var(ticks), p.var(ticks), Constant(1))
        .Done();
    DefineMainWaitingForTimer0(p);
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // The image address counts words, so 4 is byte address 8, the interrupt vector itself. There
    // is no jump and no save code in front of the routine.
    EXPECT_EQ(p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("global_isr")), 4u);
    // In 20000 cycles the timer can overflow at most 78 times, so the one-byte counter does not
    // wrap and a bound on its value is meaningful.
    const zul::testing::SimResult result = p.run(20000);
    EXPECT_GT(result.ram(p.at(ticks)), 10);
}

// --- placement ------------------------------------------------------------------------------------

TEST(ProgramLayout, OrgRomAndReservePlacementsAreKept) {
    LinkedProgram p;
    ProgramMemory& memory = p.tables.parse.program().programMemory();
    SegmentMap& segments = p.parsed.segmentMap();
    const uint16_t r = p.global("r");
    p.function("placed");
    // #reserve of words 0x20..0x3F, #rom data at 0x40, and the function bound to an #org range at 0x300.
    ASSERT_TRUE(segments.FindOrgSegment(0x20, 0x3F));
    // Closing the range as full keeps layout from putting code into it. The range for the function
    // is opened last and stays open while the function is built, so that it is the current one
    // when the procedure is attached.
    segments.CloseOrgSegmentFull();
    ASSERT_TRUE(segments.FindOrgSegment(0x40, 0x41));
    const uint16_t rom = segments.CurrentOrgSegment();
    // The data words go into the image before linking. Layout has to work around them, and the
    // check of word 0x41 afterwards shows that they were not overwritten.
    memory.PutDataWordInImage(rom, 0x40, 0x1234);
    memory.PutDataWordInImage(rom, 0x41, 0x5678);
    segments.CloseOrgSegmentFull();
    ASSERT_TRUE(segments.FindOrgSegment(0x300, 0x37F));
    const uint16_t placed = ProcedureBuilder(p, "placed").Move(p.var(r), Constant(0x77)).Done();
    p.parsed.procedures().AttachProcedureToOrg(placed);
    ProcedureBuilder(p, "main").Call("placed").Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;

    EXPECT_EQ(memory.ProcedureImageAddress(placed), 0x300u);
    for (uint32_t word = 0x20; word < 0x40; ++word) EXPECT_EQ(memory.GetCodeImageEntry(word).code, 113) << word;
    EXPECT_EQ(memory.GetCodeImageEntry(0x41).operand, 0x5678);
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(r)), 0x77) << p.disassembly();
}

// First fit: a procedure the current segment has no room for goes on to the next segment with room;
// one that fits where the layout stands moves down, once, to the lowest segment with room.
TEST(ProgramLayout, FirstFitMovesOnToRoomAndSmallProceduresBackDown) {
    LinkedProgram p;
    SegmentMap& segments = p.parsed.segmentMap();
    ProgramMemory& memory = p.tables.parse.program().programMemory();
    const uint16_t r = p.global("r");
    p.function("big");
    p.function("small");
    // #reserve of words 0x20..0xFF: below it too little room for big's 48 words.
    ASSERT_TRUE(segments.FindOrgSegment(0x20, 0xFF));
    segments.CloseOrgSegmentFull();
    // With 24 moves, big needs more room than the 32 words below the reserve offer, so it must go
    // to 0x100 or above. small is called after it and fits into what is left below 0x20, behind
    // the code already placed there.
    ProcedureBuilder big(p, "big");
    for (int k = 0; k < 24; ++k) big.Move(NewRegOperand(static_cast<uint16_t>(0x60 + k)), Constant(k + 1));
    const uint16_t bigIndex = big.Done();
    const uint16_t smallIndex = ProcedureBuilder(p, "small").Move(p.var(r), Constant(0x5A)).Done();
    ProcedureBuilder(p, "main").Call("big").Call("small").Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;

    EXPECT_GE(memory.ProcedureImageAddress(bigIndex), 0x100u);
    EXPECT_LT(memory.ProcedureImageAddress(smallIndex), 0x20u);
    const zul::testing::SimResult result = p.run();
    for (int k = 0; k < 24; ++k) EXPECT_EQ(result.ram(static_cast<uint16_t>(0x60 + k)), k + 1) << k;
    EXPECT_EQ(result.ram(p.at(r)), 0x5A) << p.disassembly();
}

TEST(ProgramLayout, WithoutVectorsNothingIsPlacedAtTheResetAddress) {
    LinkedProgram p;
    // Without vectors nothing is reserved at the start of program memory, so main itself is
    // expected at word 0. The test checks the placement and does not run the program.
    p.tables.parse.program().buildControl().resetAddress = kNoVectors;
    // A start-up routine that was never made is no call at all.
    ProcedureBuilder(p, "main").Call("@cinit").Move(NewRegOperand(0x20), Constant(1)).Done();
    ASSERT_EQ(p.link(), code::NoErrors);
    EXPECT_EQ(p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("main")), 0u);
}

TEST(ProgramLayout, AProcedureThatFitsNowhereIsError60WithTheSegmentsTried) {
    LinkedProgram p;
    p.openErrorFile();
    SegmentMap& segments = p.parsed.segmentMap();
    p.function("big");
    // Four words are deliberately too few: each of the eight moves loads a constant and stores it,
    // which takes more than one word, so big cannot fit the segment it is attached to.
    ASSERT_TRUE(segments.FindOrgSegment(0x200, 0x203));
    ProcedureBuilder big(p, "big");
    for (int k = 0; k < 8; ++k) big.Move(NewRegOperand(static_cast<uint16_t>(0x20 + k)), Constant(k + 1));
    p.parsed.procedures().AttachProcedureToOrg(big.Done());
    ProcedureBuilder(p, "main").Call("big").Done();
    EXPECT_EQ(p.link(), code::OutOfRom);
    const std::string text = p.errorFileText();
    // The report uses byte addresses: words 0x200 to 0x203 appear as 0400-0406, the second number
    // being the start of the last word, and four free words are 8 bytes. The size needed is left
    // out of the comparison, because it depends on the generated code.
    EXPECT_NE(text.find("  big\n  Seg 0400-0406, 0008 left, need "), std::string::npos) << text;
    EXPECT_NE(text.find("Out of ROM, A segment or the program is too large"), std::string::npos) << text;
}

TEST(ProgramLayout, VectorsThatCannotBePlacedAreError111) {
    LinkedProgram p;
    p.openErrorFile();
    SegmentMap& segments = p.parsed.segmentMap();
    // This range covers the words where the reset vector has to go, and closing it as full leaves
    // no room there. The error must then name the range that could not be created.
    ASSERT_TRUE(segments.FindOrgSegment(0, 0x0F));
    segments.CloseOrgSegmentFull();
    ProcedureBuilder(p, "main").Done();
    EXPECT_EQ(p.link(), code::InvalidOrgRange);
    const std::string text = p.errorFileText();
    EXPECT_NE(text.find("Attempted to create: 00000-00002  for reset"), std::string::npos) << text;
}

TEST(ProgramLayout, InterruptHandlerConflictsAreErrors) {
    {
        LinkedProgram p;
        // A global routine takes over the vector for every interrupt, so a second handler has no
        // place to be entered from. The block after this one does the same for two fast handlers,
        // since the single vector can lead straight to one of them.
        ProcedureBuilder(p, "global_isr", kGlobalInterruptCode).Done();
        ProcedureBuilder(p, "timer_isr", Timer0Slot(p)).Done();
        ProcedureBuilder(p, "main").Done();
        EXPECT_EQ(p.link(), code::DuplicateInterruptFunction);
    }
    {
        LinkedProgram p;
        const uint8_t timer0 = Timer0Slot(p);
        const uint8_t external = p.session.interrupts().FindInterrupt("EXT", p.session.part().GetInterruptSet());
        p.session.interrupts().SetInterruptOptions(timer0, interrupt_option::Fast);
        p.session.interrupts().SetInterruptOptions(external, interrupt_option::Fast);
        ProcedureBuilder(p, "one", timer0).Done();
        ProcedureBuilder(p, "two", external).Done();
        ProcedureBuilder(p, "main").Done();
        EXPECT_EQ(p.link(), code::TooManyFastInterrupts);
    }
}

TEST(ProgramLayout, CallTreeErrorsStopTheLinkWithTheirReport) {
    {
        LinkedProgram p;
        ProcedureBuilder(p, "f").Done();
        EXPECT_EQ(p.link(), code::NoMainFunction);
    }
    {
        // An interrupt handler 31 calls deep on a part of 31 stack levels: error 118 is reported
        // and nothing is laid out.
        LinkedProgram p;
        // Counts down so that a procedure already exists when the next one calls it: level30 calls
        // nothing, level29 calls level30, and so on to level1. With the call from isr in front,
        // the chain is 31 calls deep.
        for (int k = 30; k >= 1; --k) {
            ProcedureBuilder level(p, "level" + std::to_string(k));
            if (k < 30) level.Call("level" + std::to_string(k + 1));
            level.Done();
        }
        ProcedureBuilder(p, "isr", Timer0Slot(p)).Call("level1").Done();
        ProcedureBuilder(p, "main").Done();
        EXPECT_EQ(p.link(), code::InterruptStackTooDeep);
        // A single error and an unplaced main show together that link() stopped after the call
        // tree; a later phase would have added errors or placed main.
        EXPECT_EQ(p.session.diagnostics().errorCount(), 1u);
        EXPECT_EQ(p.proc("main").placed, 0);
    }
}

// A function that interrupt code runs too, called from main with data of its own: interrupts are
// off while it runs (warning 144 once), and on again after it.
TEST(ProgramLayout, MainLineCallsOfInterruptCodeAreProtected) {
    LinkedProgram p;
    p.openErrorFile();
    const uint16_t shared = p.global("shared"), gie = p.global("gie"), after = p.global("after");
    p.function("work", {Byte});
    const uint16_t local = p.local("work", "work.t");
    // The body records INTCON's GIE bit while it runs, so the test can see from the outside
    // whether interrupts were off during the call.
    ProcedureBuilder(p, "work")
        .Op(pk::Add, p.var(local), p.parameter("work", 1), Constant(1))
        .Op(pk::BitAnd, p.var(gie), NewRegOperand(kIntcon), Constant(0x80))
        .Move(p.var(shared), p.var(local))
        .Done();
    // The handler's argument differs from main's on purpose. No interrupt source is enabled, so
    // the handler never runs, and shared must end as 2 + 1 = 3 from the last call in main; 0x41
    // would mean that the handler had run.
    ProcedureBuilder(p, "isr", Timer0Slot(p)).Call("work", {Constant(0x40)}).Done();
    ProcedureBuilder(p, "main")
        .Move(NewRegOperand(kIntcon), Constant(0x80))  // GIE only: no source enabled
        .Call("work", {Constant(1)})
        .Call("work", {Constant(2)})
        .Op(pk::BitAnd, p.var(after), NewRegOperand(kIntcon), Constant(0x80))
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const zul::testing::SimResult result = p.run();
    EXPECT_EQ(result.ram(p.at(shared)), 3) << p.disassembly();
    EXPECT_EQ(result.ram(p.at(gie)), 0);       // off inside the call
    EXPECT_EQ(result.ram(p.at(after)), 0x80);  // on again after it
    const std::string text = p.errorFileText();
    const size_t first = text.find("Interrupts disabled during call to prevent re-entrancy:  work");
    EXPECT_NE(first, std::string::npos) << text;
    // The search goes on 60 characters after the start of the first message. The word searched for
    // lies at offset 43 of that message, so the first warning cannot be found again, and a hit
    // would mean a second warning for the second call.
    EXPECT_EQ(text.find("re-entrancy", first + 60), std::string::npos) << text;

    // With a #INT_GLOBAL routine of the program's own the compiler cannot protect the call.
    LinkedProgram global;
    global.function("work", {Byte});
    ProcedureBuilder(global, "work").Move(NewRegOperand(0x30), global.parameter("work", 1)).Done();
    ProcedureBuilder(global, "global_isr", kGlobalInterruptCode).Call("work", {Constant(1)}).Done();
    ProcedureBuilder(global, "main").Call("work", {Constant(2)}).Done();
    EXPECT_EQ(global.link(), code::UnprotectedCallInGlobal);
}

// A procedure with one call site is entered by a jump; from level 8, a jump that follows the call
// becomes the callee's own way back.
TEST(ProgramLayout, AProcedureCalledOnceReturnsByAPatchedJump) {
    // Both levels must give the same result in RAM and a listing without any call instruction.
    // They differ in how once gets back: from level 8 its jump may lead straight to skip, where
    // level 5 returns to main and jumps from there.
    for (uint16_t optimization : {5, 8}) {
        LinkedProgram p(optimization);
        const uint16_t r = p.global("r"), s = p.global("s");
        const uint16_t skip = p.parsed.labels().NewLabel();
        ProcedureBuilder(p, "once").Move(p.var(r), Constant(0x21)).Done();
        ProcedureBuilder(p, "main").Call("once").Jump(skip).Move(p.var(s), Constant(0xBB)).Label(skip).Done();
        ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
        EXPECT_EQ(p.proc("once").jumpedFrom, p.index("main"));
        const std::string listing = p.disassembly();
        EXPECT_EQ(listing.find("call"), std::string::npos) << listing;
        const zul::testing::SimResult result = p.run();
        EXPECT_EQ(result.ram(p.at(r)), 0x21) << listing;
        // s keeps its initial 0 if the jump to skip is taken. 0xBB would mean that control came
        // back to main behind the jump.
        EXPECT_EQ(result.ram(p.at(s)), 0) << listing;
    }
}

// The counterpart of the single call: with two call sites a fixed jump cannot lead back to both,
// so a real call and a return must be in the listing. Two steps of 5 add up to 10 because r starts
// at 0 in the simulator; nothing in the program clears it.
TEST(ProgramLayout, ProceduresCalledTwiceAreCalledAndReturn) {
    LinkedProgram p;
    const uint16_t r = p.global("r");
    ProcedureBuilder(p, "step").Op(pk::Add, p.var(r), p.var(r), Constant(5)).Done();
    ProcedureBuilder(p, "main").Call("step").Call("step").Done();
    ASSERT_EQ(p.link(), code::NoErrors);
    const std::string listing = p.disassembly();
    EXPECT_NE(listing.find("call"), std::string::npos) << listing;
    EXPECT_NE(listing.find("retlw 0x00"), std::string::npos) << listing;
    EXPECT_EQ(p.run().ram(p.at(r)), 10);
}

// --- initial values -------------------------------------------------------------------------------

struct InitialByte {
    uint16_t address;
    uint8_t value;
};

// Brackets ordinary byte assignments with two InitBlock marks. The opening mark tells whether RAM
// is already zero, and the closing one carries 254. Layout may replace everything between them by
// a table and a loop, so nothing but initial values belongs there.
void PushInitBlock(EXPR_RECORD& r, bool ramCleared, const std::vector<InitialByte>& bytes) {
    PushOp3(r, pk::InitBlock, Constant(ramCleared ? 1 : 0), NewNoneOperand(), NewNoneOperand());
    for (const InitialByte& byte : bytes) PushAssign(r, NewRegOperand(byte.address), Constant(byte.value));
    PushOp3(r, pk::InitBlock, Constant(254), NewNoneOperand(), NewNoneOperand());
}

// Above optimization level 10 a large block of initial values becomes a table and a loop.
TEST(ProgramLayout, LargeInitialValueBlocksBecomeACompressedTable) {
    std::vector<InitialByte> bytes;
    // Forty equal bytes at consecutive addresses, 0x100 to 0x127, can share one repeat record. The
    // byte at 0x128 follows without a gap, so its record needs no address, while the jump to 0x200
    // forces a new one.
    for (uint16_t k = 0; k < 40; ++k) bytes.push_back({static_cast<uint16_t>(0x100 + k), 0x55});
    bytes.push_back({0x128, 7});
    bytes.push_back({0x129, 8});
    bytes.push_back({0x200, 1});
    bytes.push_back({0x201, 2});

    LinkedProgram p(11);
    ProcedureBuilder(p, "main").Statement([&](EXPR_RECORD& r) { PushInitBlock(r, false, bytes); }).Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // main starts with the jump past the table (a BRA: the table moves with the code, which is
    // shortened as any other), then the table: a repeat record of 40 bytes with its address, a record
    // that goes on where that one ended, one with an address, the end mark.
    const uint32_t main = p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("main"));
    const std::vector<uint16_t> table = {0x4128, 0x5500, 0x8002, 0x0807, 0x0202, 0x0100, 0x0002, 0x0000};
    // The table starts one word after main, because the BRA that jumps over it takes a single
    // word. Table words are compared through the operand of their image entries.
    for (size_t k = 0; k < table.size(); ++k)
        EXPECT_EQ(
            p.tables.parse.program().programMemory().GetCodeImageEntry(main + 1 + static_cast<uint32_t>(k)).operand,
            table[k])
            << k;
    // Running the program checks the loop that unpacks the table: each of the 44 bytes must reach
    // its address, including the last of the repeated ones at 0x127 and the first after it.
    const zul::testing::SimResult result = p.run(20000);
    for (const InitialByte& byte : bytes)
        EXPECT_EQ(result.ram(byte.address), byte.value) << std::hex << byte.address << "\n" << p.disassembly();
}

TEST(ProgramLayout, InitialZerosNeedNoRecordWhenRamIsCleared) {
    std::vector<InitialByte> bytes;
    // The 30 zeros fill 0x80 to 0x9D and the 9 follows directly at 0x9E. Since the block says that
    // RAM is cleared, the zeros are dropped, and the 9 can no longer continue a record before it
    // and needs its own address.
    for (uint16_t k = 0; k < 30; ++k) bytes.push_back({static_cast<uint16_t>(0x80 + k), 0});
    bytes.push_back({0x9E, 9});
    LinkedProgram p(11);
    ProcedureBuilder(p, "main").Statement([&](EXPR_RECORD& r) { PushInitBlock(r, true, bytes); }).Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const uint32_t main = p.tables.parse.program().programMemory().ProcedureImageAddress(p.index("main"));
    // After the BRA past it, one record: the 9 at 0x9E, with its address; the end mark and the filler
    // byte.
    const std::vector<uint16_t> table = {0x0001, 0x099E, 0x0000};
    for (size_t k = 0; k < table.size(); ++k)
        EXPECT_EQ(
            p.tables.parse.program().programMemory().GetCodeImageEntry(main + 1 + static_cast<uint32_t>(k)).operand,
            table[k])
            << k;
    EXPECT_EQ(p.run(20000).ram(0x9E), 9);
}

TEST(ProgramLayout, SmallInitialValueBlocksStayPlainMoves) {
    LinkedProgram p(11);
    ProcedureBuilder(p, "main")
        .Statement([&](EXPR_RECORD& r) {
            // The flag is false, so the zero for 0x41 is a value that has to be written and may
            // not be dropped. 0x150 lies in another RAM bank than the first two addresses, so the
            // plain moves have to select it.
            PushInitBlock(r, false, {{0x40, 3}, {0x41, 0}, {0x150, 0x7E}});
        })
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    const std::string listing = p.disassembly();
    // At level 11 compression is allowed, but three bytes are too few for it. A table would be
    // read with TBLRD, so its absence from the listing shows that the moves were kept.
    EXPECT_EQ(listing.find("tblrd"), std::string::npos) << listing;
    const zul::testing::SimResult result = p.run(2000);
    EXPECT_EQ(result.ram(0x40), 3);
    EXPECT_EQ(result.ram(0x150), 0x7E) << listing;
}

// A switch's table made inside an #org DEFAULT block ("@@goto...") is a jump table too, though the
// library routine maker cannot tell it belongs to the procedure.
TEST(ProgramLayout, JumpTablesOfOrgDefaultBlocksGetTheJumpTableReader) {
    LinkedProgram p;
    const uint16_t value = p.global("value"), out = p.global("out");
    std::vector<std::pair<uint16_t, int32_t>> probes;
    ProcedureBuilder body(p, "pick");
    // The table is defined with the kind of a constant table, not of an owned one. Its name is
    // what is left to tell it from data, which is why the check further down passes the name table
    // as well.
    AddJumpTableSwitch(p, body, "@@goto10002", value, out, 6, table_kind::ConstTable);
    body.Done();
    ProcedureBuilder main(p, "main");
    // Takes the first, a middle and the last of the six cases; the results are 0x5A, 0x59 and
    // 0x5F.
    for (int32_t v : {0, 3, 5}) {
        probes.push_back({p.global("r" + std::to_string(v)), v});
        main.Move(p.var(value), Constant(v)).Call("pick").Move(p.var(probes.back().first), p.var(out));
    }
    main.Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    EXPECT_TRUE(IsJumpTable(p.parsed.procedures(), p.session.userNames(), p.index("@@goto10002")));
    const zul::testing::SimResult result = p.run();
    for (const auto& [variable, v] : probes)
        EXPECT_EQ(result.ram(p.at(variable)), v ^ 0x5A) << "value " << v << "\n" << p.disassembly();
}

// A call through a function pointer: the pointer-call routine jumps to the address the pointer holds.
TEST(ProgramLayout, CallsThroughAFunctionPointerReachTheFunction) {
    LinkedProgram p;
    const uint16_t r = p.global("r"), pointer = p.global("fp", Word);
    p.function("target", {Byte});
    const uint16_t target = p.functionId("target");
    p.parsed.identifiers().SetIdAttribute(id_attr::UGate, target);
    ProcedureBuilder(p, "target").Op(pk::Add, p.var(r), p.parameter("target", 1), Constant(1)).Done();
    uint8_t status = code::NoErrors;
    OperandForms forms(p.tables.parse.operandTables());
    // Makes the routine that performs the jump and returns its name. The call needs the routine's
    // function identifier, so the name is looked up right after.
    const uint16_t jumper = forms.MakeGotoPtrRoutine(status);
    ASSERT_EQ(status, code::NoErrors);
    uint8_t lookup = code::NoErrors;
    const uint16_t jumperId = p.parsed.identifiers().FindFunctionOrError(jumper, lookup);
    // The location of a function's identifier is its entry label. It is used as a label operand in
    // main, and the real address is filled in when the labels are resolved.
    const uint16_t entry = p.parsed.identifiers().entry(target).location;
    ProcedureBuilder(p, "main")
        .Statement([&](EXPR_RECORD& r) {
            // The high byte is loaded first and parked in a scratch byte, because the load of the
            // low byte overwrites W. The 16-bit assignment to the pointer then takes its two bytes
            // from ScratchByte3 and W.
            PushPrInsnOp(r, 98, NewLabelOperand(entry));  // MOVPHW
            PushAssign(r, NewRegOperand(pseudo_register::ScratchByte3), InW());
            PushPrInsnOp(r, 99, NewLabelOperand(entry));  // MOVPLW
            PushAssign(r, p.var(pointer), InW(Word));
        })
        .Move(NewRegOperand(0xFEA), Constant(0))  // FSR0H
        .Statement([&](EXPR_RECORD& r) {
            // FSR0L gets the low byte of the pointer variable's address and FSR0H was set to 0
            // before, so the jump routine finds the pointer through FSR0. This holds as long as
            // the variable lies in the first 256 bytes of RAM.
            PushAssign(r, NewRegOperand(0xFE9), NewVarAddressByteOperand(pointer));
            // One operand describes both ends of the call: the value is the target function with
            // the top bit set, which marks a call through a pointer, and the offset carries the
            // identifier of the routine that jumps.
            OPERAND_RECORD through = NewConstOperand(0x8000 | target);
            through.offset = static_cast<int16_t>(jumperId);
            PushOp3(r, pk::Function, NewConstOperand(0), NewConstOperand(0), through);
            // Between Function and EndFunc the Nop carries the argument. target adds 1 to it, so
            // 41 becomes the 42 expected in r.
            PushOp3(r, pk::Nop, Constant(41), NewNoneOperand(), NewNoneOperand());
            PushOp3(r, pk::EndFunc, InW(), InW(), NewNoneOperand());
        })
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    EXPECT_EQ(p.run().ram(p.at(r)), 42) << p.disassembly();
}

// On parts above 64 KB a computed jump sets PCLATU as well, and jump tables and table reads set
// TBLPTRU and PCLATU from their labels.
TEST(ProgramLayout, LargePartsSetTheUpperProgramCounterAndTablePointer) {
    LinkedProgram p(5, "PIC18F8722");
    const uint16_t value = p.global("value"), out = p.global("out"), pointer = p.global("fp", Word);
    ProcedureBuilder body(p, "pick");
    AddJumpTableSwitch(p, body, "@goto10003", value, out, 4);
    body.Done();
    ProcedureBuilder(p, "main")
        .Call("pick")
        .Call("pick")
        .Op(pk::Goto, p.var(pointer), NewNoneOperand(), NewNoneOperand())
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // The part differs from the one that run() and disassembly() name, so the images are
    // disassembled here under their own part and are not simulated. The checks look for the
    // instructions anywhere in the joined text.
    const auto words = zul::testing::disassembleWithGpdasm(
        WriteImagesAsHex({p.session.target(), p.session.part(), p.tables.parse.program().programMemory()},
                         p.folder.file("big.hex")),
        "p18f8722");
    std::string all;
    for (const auto& word : words) all += word.text + "\n";
    EXPECT_NE(all.find("clrf 0xfb, 0x0"), std::string::npos) << all;   // PCLATU before the computed jump
    EXPECT_NE(all.find("movwf 0xf8, 0x0"), std::string::npos) << all;  // TBLPTRU
    EXPECT_NE(all.find("movwf 0xfb, 0x0"), std::string::npos) << all;  // PCLATU of the jump table
}

// --- what the debug files and the symbol map read -------------------------------------------------

TEST(ProgramLayout, AddressRecordsNameEveryPlacedProcedureAndInlineCopy) {
    LinkedProgram p;
    const uint16_t r = p.global("r");
    p.function("inl", {}, AttributeBit(id_attr::Inline));
    ProcedureBuilder(p, "inl").Op(pk::Add, p.var(r), p.var(r), Constant(2)).Done();
    ProcedureBuilder(p, "once").Op(pk::Add, p.var(r), p.var(r), Constant(1)).Done();
    ProcedureBuilder(p, "isr", Timer0Slot(p)).Done();
    ProcedureBuilder(p, "main").Call("once").Call("inl").Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;

    const ProgramMemory& memory = p.tables.parse.program().programMemory();
    std::map<uint16_t, ProcedureAddressRecord> byFunction;
    // Records are numbered from 1 to the count inclusive. The map is keyed by function and would
    // keep the last of several records; here each function is placed or expanded once, so none is
    // lost.
    for (uint32_t n = 1; n <= memory.LineRecordCount(); ++n) {
        ProcedureAddressRecord record;
        ASSERT_TRUE(memory.GetLineAddressRange(n, record));
        byFunction[record.function] = record;
    }
    const uint16_t main = p.functionId("main");
    ASSERT_EQ(byFunction.count(p.functionId("once")), 1u);
    // The reference field tells how a function is reached: a caller's identifier added to a base
    // for one entered by a jump, a fixed value for a root other than main, and 0 for main itself.
    EXPECT_EQ(byFunction[p.functionId("once")].reference, kJumpedFromReference + main);
    EXPECT_EQ(byFunction[p.functionId("isr")].reference, kOtherRootReference);
    EXPECT_EQ(byFunction[main].reference, 0);
    // The inline copy lies inside main's range.
    const ProcedureAddressRecord copy = byFunction[p.functionId("inl")];
    EXPECT_EQ(copy.reference, kLabelRangeReference | main);
    EXPECT_GE(copy.start, byFunction[main].start);
    EXPECT_LE(copy.end, byFunction[main].end);
    EXPECT_LT(copy.start, copy.end);
    const uint32_t mainAddress = memory.ProcedureImageAddress(p.index("main"));
    // Address records count bytes and image addresses count words, hence the factor of two.
    EXPECT_EQ(byFunction[main].start, mainAddress * 2);
}

TEST(ProgramLayout, TheAddressListShowsEveryPlacedProcedureInBothStyles) {
    LinkedProgram p;
    ProcedureBuilder(p, "helper").Move(NewRegOperand(0x20), Constant(1)).Done();
    // Two calls keep helper a normally called procedure with an address of its own, placed before
    // main; the expected lists rely on that order.
    ProcedureBuilder(p, "main").Call("helper").Call("helper").Done();
    ASSERT_EQ(p.link(), code::NoErrors);
    const ProgramMemory& memory = p.tables.parse.program().programMemory();
    const std::string helper = ToHex4(memory.ProcedureImageAddress(p.index("helper")) * 2);
    const std::string main = ToHex4(memory.ProcedureImageAddress(p.index("main")) * 2);
    std::ostringstream normal, old;
    WriteProcedureAddressList(PlacedAddressTablesOf(p.session, p.tables.parse), normal, false);
    WriteProcedureAddressList(PlacedAddressTablesOf(p.session, p.tables.parse), old, true);
    EXPECT_EQ(normal.str(), "\n" + helper + "  helper\n" + main + "  main\n");
    // In the old style the name is padded to 60 columns: 6 letters and 54 spaces for helper, 4 and
    // 56 for main. Both styles give byte addresses with four hexadecimal digits.
    EXPECT_EQ(old.str(), "helper" + std::string(54, ' ') + " ADDR   " + helper + "\nmain" + std::string(56, ' ') +
                             " ADDR   " + main + "\n");

    // What the link hands the writers: the same lists, and each entry label where the image holds it.
    const PlacedAddresses placed = p.phases->Placed();
    std::ostringstream placedNormal, placedOld;
    placed.WriteProcedureAddressList(placedNormal, false);
    placed.WriteProcedureAddressList(placedOld, true);
    EXPECT_EQ(placedNormal.str(), normal.str());
    EXPECT_EQ(placedOld.str(), old.str());
    for (const char* name : {"helper", "main"}) {
        uint32_t address = 0;
        ASSERT_TRUE(
            placed.FindImageOfLabel(p.tables.parse.program().procedures().procedure(p.index(name)).entryLabel, address))
            << name;
        EXPECT_EQ(address, memory.ProcedureImageAddress(p.index(name))) << name;
    }
}

// In-line CALL and GOTO of an address given as its upper part (0x10000 and more) take that part.
TEST(ProgramLayout, InLineCallsAndGotosOfFarAddressesTakeTheUpperPart) {
    const TargetLayout& layout = *Pic18Target().layout();
    constexpr uint8_t kCall = 70, kCallFast = 105, kGoto = 73, kMovlw = 76;
    // For these three codes an address of 0x10000 or more is reduced to what lies above its low 16
    // bits, so 0x30000 gives 3, while 0x1234 passes unchanged. MOVLW does not take the upper part
    // and gives 0 for 0x30000.
    for (uint8_t code : {kCall, kCallFast, kGoto}) {
        EXPECT_EQ(layout.MachCodeOperand(code, 0x30000), 3) << int(code);
        EXPECT_EQ(layout.MachCodeOperand(code, 0x1234), 0x1234) << int(code);
    }
    EXPECT_EQ(layout.MachCodeOperand(kMovlw, 0x30000), 0);
}

// The start-up routine made after the call tree is expanded into main; it marks the save area so
// that a table which interrupt code reads too guards its read in main-line code only.
TEST(ProgramLayout, TheStartUpRoutineRunsFirstAndTablesSharedWithInterruptsStayRight) {
    LinkedProgram p;
    // Must be set before link(), which then makes the routine between RAM allocation and layout.
    p.withStartup = true;
    const uint16_t ticks = p.global("ticks", Word), errors = p.global("errors"), laps = p.global("laps"),
                   read = p.global("read");
    const uint16_t inIsr = p.global("in_isr"), index = p.global("index");
    const uint16_t array = p.parsed.identifiers().DeclareIdentifier(
        p.name("tbl"), id_kind::Var, Byte, 0, 24, AttributeBit(id_attr::Const) | AttributeBit(id_attr::Array));
    // The three entries are equal, so each read must give 0x21 whichever entry is taken: the
    // handler reads entry 2 while main alternates between 0 and 1. An unguarded read in main could
    // be cut in two by the handler's read of the same table.
    p.table(array, {0x21, 0x21, 0x21});
    const std::string table = "@const" + std::to_string(array);
    ProcedureBuilder(p, "isr", Timer0Slot(p))
        .Op(pk::Add, p.var(ticks), p.var(ticks), Constant(1, Word))
        .Move(p.var(index), Constant(2))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, table, p.var(index), p.var(inIsr)); })
        .Done();
    const uint16_t loop = p.parsed.labels().NewLabel();
    // Declared inline and without a body, so that main can name it in a call. The body is made
    // during link(), after the call tree.
    p.function("@cinit", {}, AttributeBit(id_attr::Inline));  // as the parser declares it with main
    ProcedureBuilder(p, "main")
        .Call("@cinit")
        .Move(NewRegOperand(kT0con), Constant(kTimer0On8Bit))
        .Move(NewRegOperand(kIntcon), Constant(kTimer0InterruptOn))
        .Label(loop)
        .Op(pk::Add, p.var(laps), p.var(laps), Constant(1))
        .Op(pk::BitAnd, p.var(read), p.var(laps), Constant(1))
        .Statement([&](EXPR_RECORD& r) { PushTableRead(p, r, table, p.var(read), p.var(read)); })
        .Op(pk::Xor, p.var(read), p.var(read), Constant(0x21))
        .Op(pk::BitOr, p.var(errors), p.var(errors), p.var(read))
        .Jump(loop)
        .Done();
    ASSERT_EQ(p.link(), code::NoErrors) << p.firstError().message;
    // 200000 cycles hold at most about 780 timer overflows, so more than 500 handled ones also
    // show that guarding the reads does not keep interrupts off for long.
    const zul::testing::SimResult result = p.run(200000);
    EXPECT_GT(result.ramValue(p.at(ticks), 2), 500u) << p.disassembly();
    EXPECT_EQ(result.ram(p.at(errors)), 0);
    EXPECT_EQ(result.ram(p.at(inIsr)), 0x21);
}

}  // namespace
}  // namespace zul::compiler::test
