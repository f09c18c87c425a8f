// The program layout end to end on programs of procedures built as the parser leaves them: call
// tree, data memory, layout and label resolution, then the images run in gpsim on a PIC18F452.
#include "ImageHex.h"
#include "TestProgram.h"

#include "Gpsim.h"

#include "codegen/CallTree.h"
#include "codegen/CodegenLinkPhases.h"
#include "codegen/ProgramLayout.h"

#include <memory>
#include <sstream>

namespace zul::compiler::test {
namespace {

using namespace type_code;
namespace ok = operand_kind;
namespace pk = pr_kind;

// CONFIG2H of PIC18F452 with the watchdog off.
constexpr uint32_t kConfig2H = 0x300003;
constexpr uint8_t kWatchdogOff = 0x0E;

class LinkedProgram : public TestProgram {
public:
    explicit LinkedProgram(uint16_t optimization = 5, const std::string& part = "PIC18F452") : TestProgram(part)
    {
        arguments.optimization = optimization;
    }

    // Phases A, B, G and K; the first error's code, 147 when there was none.
    uint8_t link()
    {
        // As the driver does before linking: 16-bit data pointers take the five-byte scratch area.
        if (session.part().PointerSize() == 2)
            session.part().UseLargeScratch();
        phases = std::make_unique<CodegenLinkPhases>(session);
        phases->BuildCallTree();
        if (clean())
            phases->AllocateProcedureRam();
        if (clean())
            phases->LayoutProgram();
        if (clean())
            phases->ResolveCodeLabels();
        return firstError().code;
    }
    bool clean() { return session.diagnostics().errorCount() == 0; }

    zul::testing::SimResult run(uint64_t cycles = 20000)
    {
        zul::testing::HexImage hex = ImagesAsHex(session);
        hex[kConfig2H] = kWatchdogOff;
        const std::string path = folder.file("program.hex");
        zul::testing::writeInhx32(path, hex);
        return zul::testing::runHex(path, "p18f452", cycles);
    }
    std::string disassembly()
    {
        std::ostringstream text;
        for (const auto& word : zul::testing::disassembleWithGpdasm(WriteImagesAsHex(session, folder.file("listing.hex")), "p18f452"))
            text << std::hex << word.byteAddress << ": " << word.text << "\n";
        return text.str();
    }
    uint16_t at(uint16_t id) { return location(id); }

    std::unique_ptr<CodegenLinkPhases> phases;
};

OPERAND_RECORD Constant(int32_t value, uint16_t type = Byte) { return NewConstOperandTyped(value, type); }
OPERAND_RECORD InW(uint16_t type = Byte) { return NewWOperandTyped(type); }

// --- calls, parameters and results ----------------------------------------------------------------

TEST(ProgramLayout, ParametersAndResultsOfEveryWidthPassThroughCalls)
{
    LinkedProgram p;
    const uint16_t r8 = p.global("r8"), r16 = p.global("r16", Word), r32 = p.global("r32", DWord), done = p.global("done");
    p.function("inc8", {Byte});
    p.function("inc16", {Word});
    p.function("inc32", {DWord});
    ProcedureBuilder(p, "inc8")
        .Statement([&](EXPR_RECORD& r) {
            PushOp3(r, pk::Add, InW(), p.parameter("inc8", 1), Constant(1));
            PushOp3(r, pk::Return, InW(), NewNoneOperand(), NewNoneOperand());
        })
        .Done();
    for (auto [name, type] : {std::pair<const char*, uint16_t>{"inc16", Word}, {"inc32", DWord}}) {
        const uint16_t local = p.local(name, std::string(name) + ".sum", type == Word ? 16 : 32);
        ProcedureBuilder(p, name)
            .Op(pk::Add, p.var(local), p.parameter(name, 1), Constant(1, type))
            .Return(p.var(local))
            .Done();
    }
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

}  // namespace
}  // namespace zul::compiler::test
