// PIC18 label resolution: label forms in the images become the instructions the part runs,
// checked by gpdasm on the encoded images, and the faults of resolution become error 36.
#include "ImageHex.h"
#include "TestProgram.h"

#include "SessionPrograms.h"
#include "Target.h"
#include "TargetLayout.h"

#include <tuple>
#include <vector>

namespace zul::compiler::test {
namespace {

constexpr uint16_t kLabelFlag = isa::InsnFlag::LabelOperand;
constexpr uint8_t kBra = 67, kBz = 69, kCall = 70, kGoto = 73, kMovlw = 76, kMovphw = 98, kMovplw = 99,
                  kCallLabel = 101, kSecond = 104, kGotoLabel = 106, kDataWord = 107, kDataLabel = 108, kNop = 32,
                  kMovpuw = 112;

class LabelProgram : public TestProgram {
public:
    using TestProgram::TestProgram;

    void put(uint32_t address, uint8_t code, uint16_t operand, uint16_t flags = 0, uint16_t line = 7) {
        isa::InsnEntry e;
        e.code = code;
        e.operand = operand;
        e.flags = flags;
        e.sourceLine = line;
        tables.parse.program().programMemory().PutCodeImageEntry(e, address);
    }
    // A two-word label form and its second word.
    void putTwoWord(uint32_t address, uint8_t code, uint16_t label) {
        put(address, code, label);
        put(address + 1, kSecond, 0);
    }
    uint16_t labelAt(uint32_t address) {
        const uint16_t label = parsed.labels().NewLabel();
        tables.parse.program().programMemory().AddImageLabel(label, address);
        put(address, kNop, 0);
        return label;
    }
    uint8_t resolve() {
        uint8_t status = code::NoErrors;
        session.target().layout()->ResolveCodeLabels(LabelResolutionTablesOf(session, tables.parse), status);
        return status;
    }
    isa::InsnEntry at(uint32_t address) { return tables.parse.program().programMemory().GetCodeImageEntry(address); }
    std::vector<testing::DisassembledWord> disassembled(const std::string& gpdasmPart) {
        return testing::disassembleWithGpdasm(
            WriteImagesAsHex({session.target(), session.part(), tables.parse.program().programMemory()},
                             folder.file("image.hex")),
            gpdasmPart);
    }
};

TEST(LabelResolution, CallsGotosAndAddressLoadsReachEveryPage) {
    LabelProgram p("PIC18F8722");  // two pages
    const uint16_t far = p.labelAt(0x8123);
    const uint16_t near = p.labelAt(0x0040);
    p.putTwoWord(0x10, kGotoLabel, far);
    p.putTwoWord(0x12, kCallLabel, far);
    p.putTwoWord(0x8200, kGotoLabel, near);
    p.put(0x14, kMovplw, far);
    p.put(0x15, kMovphw, far);
    p.put(0x16, kMovpuw, far);
    p.put(0x17, kDataLabel, far);
    p.put(0x18, kBra, near, kLabelFlag);
    ASSERT_EQ(p.resolve(), code::NoErrors);

    EXPECT_EQ(p.at(0x10).code, kGoto);
    EXPECT_EQ(p.at(0x12).code, kCall);
    EXPECT_EQ(p.at(0x17).code, kDataWord);
    EXPECT_EQ(p.at(0x17).operand, 0x0246);
    EXPECT_EQ(p.at(0x14).code, kMovlw);

    const auto words = p.disassembled("p18f8722");
    EXPECT_EQ(DisassembledAt(words, 0x20), "goto 0x010246");
    EXPECT_EQ(DisassembledAt(words, 0x24), "call 0x010246, 0x0");
    EXPECT_EQ(DisassembledAt(words, 0x10400), "goto 0x000080");
    EXPECT_EQ(DisassembledAt(words, 0x28), "movlw 0x46");
    EXPECT_EQ(DisassembledAt(words, 0x2A), "movlw 0x02");
    EXPECT_EQ(DisassembledAt(words, 0x2C), "movlw 0x01");
    EXPECT_EQ(DisassembledAt(words, 0x30), "bra 0x000080");
}

TEST(LabelResolution, TheSecondWordCarriesTheUpperAddressBitsAndTheMemoryStart) {
    LabelProgram p("PIC18C601");  // four pages of external memory
    p.tables.parse.program().buildControl().memoryStart = 0x20000;
    const uint16_t label = p.labelAt(0x10010);  // page 2
    p.putTwoWord(0, kCallLabel, label);
    ASSERT_EQ(p.resolve(), code::NoErrors);
    EXPECT_EQ(p.at(0).operand, 0x0010);
    EXPECT_EQ(p.at(1).operand, 2 + 1);
}

TEST(LabelResolution, ACallOfABranchGoesToTheBranchTarget) {
    LabelProgram p("PIC18F452");
    const uint16_t target = p.labelAt(0x30);
    // The BRA lies after the CALL: while the CALL is resolved, the BRA still holds its label number
    // (small enough to pass for an address); the call must still go to the BRA's real target.
    const uint16_t stub = p.parsed.labels().NewLabel();
    p.tables.parse.program().programMemory().AddImageLabel(stub, 0x60);
    p.put(0x60, kBra, target, kLabelFlag);
    p.putTwoWord(0x10, kCallLabel, stub);
    ASSERT_LT(target, 256);
    ASSERT_EQ(p.resolve(), code::NoErrors);
    EXPECT_EQ(p.at(0x10).code, kCall);
    EXPECT_EQ(p.at(0x10).operand, 0x30);
    const auto words = p.disassembled("p18f452");
    EXPECT_EQ(DisassembledAt(words, 0x20), "call 0x000060, 0x0");
    EXPECT_EQ(DisassembledAt(words, 0xC0), "bra 0x000060");

    // A call of anything else keeps its target.
    LabelProgram plain("PIC18F452");
    const uint16_t function = plain.labelAt(0x50);
    plain.putTwoWord(0x10, kCallLabel, function);
    ASSERT_EQ(plain.resolve(), code::NoErrors);
    EXPECT_EQ(plain.at(0x10).operand, 0x50);
}

TEST(LabelResolution, FaultsAreInternalErrorsWithTheSourceLine) {
    struct Case {
        const char* what;
        uint32_t from, to;
        uint8_t code;
        uint16_t flags;
        std::string context;
    };
    const Case cases[] = {
        {"a label no image holds", 0x10, 0, kGotoLabel, 0, "LABEL SCR=12"},
        {"a BRA beyond 1024 words", 0x10, 0x600, kBra, kLabelFlag, "BRA SCR=12"},
        {"a BZ beyond 128 words", 0x10, 0x100, kBz, kLabelFlag, "BRA SCR=12"},
    };
    for (const Case& c : cases) {
        LabelProgram p("PIC18F452");
        const uint16_t label = c.to == 0 ? uint16_t{4000} : p.labelAt(c.to);
        p.put(c.from, c.code, label, c.flags, 12);
        EXPECT_EQ(p.resolve(), code::InternalError) << c.what;
        EXPECT_EQ(p.session.diagnostics().errorContext(), c.context) << c.what;
    }
    // Within reach both ways.
    LabelProgram p("PIC18F452");
    const uint16_t back = p.labelAt(0x10);
    const uint16_t ahead = p.labelAt(0x10 + 1 + 1023 + 1);
    p.put(0x10 + 1023, kBra, back, kLabelFlag);
    p.put(0x10 + 1, kBra, ahead, kLabelFlag);
    EXPECT_EQ(p.resolve(), code::NoErrors);
}

// Resolution goes on after a fault: every other label form of the images still gets its address,
// and the one whose label no image holds is left as it was rather than given a wrong one.
TEST(LabelResolution, AMissingLabelIsError36AndTheOtherLabelsStillResolve) {
    LabelProgram p("PIC18F452");
    const uint16_t before = p.labelAt(0x40);
    const uint16_t after = p.labelAt(0x85);
    p.putTwoWord(0x10, kGotoLabel, before);
    p.put(0x14, kGotoLabel, 4000, 0, 21);
    p.putTwoWord(0x16, kCallLabel, after);
    p.put(0x18, kMovplw, after);
    p.put(0x19, kBra, before, kLabelFlag);
    EXPECT_EQ(p.resolve(), code::InternalError);
    EXPECT_EQ(p.session.diagnostics().errorContext(), "LABEL SCR=21");
    EXPECT_EQ(p.at(0x14).code, kGotoLabel);
    EXPECT_EQ(p.at(0x14).operand, 4000);
    const std::vector<std::tuple<uint32_t, uint8_t, uint16_t>> resolved = {
        {0x10, kGoto, 0x40}, {0x16, kCall, 0x85}, {0x18, kMovlw, (0x85 & 0x7F) * 2}, {0x19, kBra, 0x40}};
    for (const auto& [address, code, operand] : resolved) {
        EXPECT_EQ(p.at(address).code, code) << address;
        EXPECT_EQ(p.at(address).operand, operand) << address;
    }
}

}  // namespace
}  // namespace zul::compiler::test
