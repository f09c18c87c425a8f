// Label resolution on each word core over the images of a part of four pages (14-bit: PIC16F877A,
// pages of 2048 words; 12-bit: PIC16F57, pages of 512 words): label forms become GOTO, CALL and MOVLW
// with the address within the label's page, the page-select placeholders (PCLATH bits 3 and 4,
// STATUS.PA0 and PA1) take the page bits, on the 12-bit core a CALL to a call vector entry goes to its
// target, and a missing label or a placeholder before the image's start is internal error 36.
#include "CompileArguments.h"
#include "CompileSession.h"
#include "ErrorTable.h"
#include "Pic12LabelResolution.h"
#include "Pic12Target.h"
#include "Pic14LabelResolution.h"
#include "Pic14Target.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "pic12/isa/Pic12InstructionSet.h"
#include "pic14/isa/Pic14InstructionSet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {
namespace {

namespace flag = isa::InsnFlag;

isa::InsnEntry insn(uint8_t code, uint16_t operand, uint16_t flags = 0) {
    isa::InsnEntry e;
    e.code = code;
    e.operand = operand;
    e.flags = flags;
    return e;
}

// Codes of the word cores' numbering (the same on both cores).
constexpr uint8_t kBcf = 32, kGoto = 40, kCallLabel = 38, kGotoLabel = 41, kPagedGoto = 49, kMovPHW = 50, kMovPLW = 51,
                  kNop = 21;
// The page-select bits: PCLATH bits 3 and 4 (14-bit), STATUS.PA0 and PA1 (12-bit).
constexpr uint16_t kPclath3 = 10 * 8 + 3, kPclath4 = 10 * 8 + 4, kPa0 = 29, kPa1 = 30;
// Labels.
constexpr uint16_t inPage3 = 1, inPage0 = 2, inPage1 = 3, vectorLow = 4, vectorHigh = 5;

// Entries stored at a start address of a page's image, with the labels placed among them.
struct Stored {
    uint32_t page;
    uint32_t start;
    std::vector<isa::InsnEntry> entries;
    std::vector<ListLabel> labels;
};

struct WordCoreLabels {
    const char* core;
    const char* part;
    const Target& (*target)();
    const isa::InstructionSet& (*instructionSet)();
    void (*resolve)(const LabelResolutionTables& tables, uint8_t& status);
    std::vector<Stored> images;      // label forms from 0x10 of page 0, and what they name
    std::vector<uint16_t> words;     // the words from 0x10 once resolved
    std::vector<const char*> notes;  // what each word is
};

const WordCoreLabels kCores[] = {
    {"Pic14",
     "PIC16F877A",
     []() -> const Target& {
         static const Pic14Target target;
         return target;
     },
     []() -> const isa::InstructionSet& {
         static const pic14::Pic14InstructionSet instructionSet;
         return instructionSet;
     },
     ResolvePic14CodeLabels,
     {{0,
       0x10,
       {insn(kBcf, kPclath3), insn(kBcf, kPclath4), insn(kPagedGoto, inPage3), insn(kGotoLabel, inPage0),
        insn(kMovPHW, inPage3), insn(kMovPLW, inPage3), insn(kBcf, kPclath4), insn(kBcf, kPclath3),
        insn(kCallLabel, inPage1, flag::AsmProcedureCall)},
       {}},
      {0, 0x40, {insn(kNop, 0)}, {{inPage0, 1}}},
      {1, 0x20, {insn(kNop, 0)}, {{inPage1, 1}}},
      {3, 0x134, {insn(kNop, 0)}, {{inPage3, 1}}}},
     {0x158A, 0x160A, 0x2934, 0x2840, 0x3019, 0x3034, 0x120A, 0x158A, 0x2020},
     {"BSF PCLATH,3: page 3 bit 0", "BSF PCLATH,4: page 3 bit 1", "GOTO 0x134 within page 3", "GOTO 0x40",
      "MOVLW 0x19: bits 8..12 of 0x1934", "MOVLW 0x34", "BCF PCLATH,4: page 1 bit 1", "BSF PCLATH,3: page 1 bit 0",
      "CALL 0x20"}},
    {"Pic12",
     "PIC16F57",
     []() -> const Target& {
         static const Pic12Target target;
         return target;
     },
     []() -> const isa::InstructionSet& {
         static const pic12::Pic12InstructionSet instructionSet;
         return instructionSet;
     },
     ResolvePic12CodeLabels,
     {{0,
       0x10,
       {insn(kBcf, kPa0), insn(kBcf, kPa1), insn(kPagedGoto, inPage3), insn(kGotoLabel, inPage0),
        insn(kMovPHW, inPage3), insn(kMovPLW, inPage3), insn(kCallLabel, vectorLow), insn(kCallLabel, vectorHigh),
        insn(kCallLabel, inPage0)},
       {}},
      // Call vector entries: GOTOs already resolved, one below 256 and one above.
      {0, 0x05, {insn(kGoto, 0x80), insn(kGoto, 0x150)}, {{vectorLow, 1}, {vectorHigh, 2}}},
      {0, 0x40, {insn(kNop, 0)}, {{inPage0, 1}}},
      {3, 0x134, {insn(kNop, 0)}, {{inPage3, 1}}}},
     {0x5A3, 0x5C3, 0xB34, 0xA40, 0xC07, 0xC34, 0x980, 0x906, 0x940},
     {"BSF STATUS,PA0: page 3 bit 0", "BSF STATUS,PA1: page 3 bit 1", "GOTO 0x134 within page 3", "GOTO 0x40",
      "MOVLW 7: page 3 x 2 + bit 8 of 0x134", "MOVLW 0x34", "CALL 0x80: through the vector entry to its target",
      "CALL 6: the vector's GOTO is above 256, so the vector itself", "CALL 0x40"}},
};

// A case is named by its core in the test's output.
void PrintTo(const WordCoreLabels& labels, std::ostream* out) { *out << labels.core; }

class WordCoreLabelResolution : public ::testing::TestWithParam<WordCoreLabels> {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice(GetParam().part));
        memory().InitCodeImages();
    }
    ProgramMemory& memory() { return parse.program().programMemory(); }
    void store(const Stored& stored) {
        memory().StoreInsnsInImage(memory().ImageOfPage(stored.page), stored.start, stored.entries, stored.labels);
    }
    uint16_t word(uint32_t address) {
        const isa::InsnEntry e = memory().GetCodeImageEntry(address);
        return GetParam().instructionSet().encode(e, nullptr, address, {}).word[0];
    }
    uint8_t resolve() {
        uint8_t status = code::NoErrors;
        GetParam().resolve(LabelResolutionTablesOf(session, parse), status);
        return status;
    }

    CompileArguments arguments;
    CompileSession session{GetParam().target(), arguments, nullptr};
    ParseStage parse{ParseInputsOf(session)};
};

TEST_P(WordCoreLabelResolution, LabelFormsTakeAddressesPageBitsAndCallVectors) {
    for (const Stored& stored : GetParam().images) store(stored);
    ASSERT_EQ(resolve(), code::NoErrors);

    const std::vector<uint16_t>& expected = GetParam().words;
    ASSERT_EQ(GetParam().notes.size(), expected.size());
    for (uint32_t k = 0; k < expected.size(); ++k) EXPECT_EQ(word(0x10 + k), expected[k]) << GetParam().notes[k];
}

TEST_P(WordCoreLabelResolution, MissingLabelsAndPlaceholdersBeforeTheImageAreInternalErrors) {
    store({0, 0x10, {insn(kGotoLabel, 99)}, {}});
    EXPECT_EQ(resolve(), code::InternalError);

    SetUp();
    store({0, 0, {insn(kPagedGoto, 1)}, {}});
    store({3, 0, {insn(kNop, 0)}, {{1, 1}}});
    EXPECT_EQ(resolve(), code::InternalError);
}

INSTANTIATE_TEST_SUITE_P(Cores, WordCoreLabelResolution, ::testing::ValuesIn(kCores),
                         [](const ::testing::TestParamInfo<WordCoreLabels>& info) {
                             return std::string(info.param.core);
                         });

}  // namespace
}  // namespace zul::compiler
