// The 12-bit encoder and listing disassembler against gpdasm, over every 12-bit word.
//
// One HEX image holds the words 0x000..0xFFF at word addresses 0x1000..0x1FFF (at 0x400..0x403
// and 0xFFF gpdasm prints the ID and configuration words of the 12F509 as data). gpdasm runs once;
// then
//  - our listing text of each word, rewritten in gpdasm's notation, must equal gpdasm's text;
//  - each instruction gpdasm reads, rebuilt through our assembler table, must encode to its word.
#include "pic12/isa/Pic12InstructionSet.h"

#include "IsaOracles.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace zul::pic12 {
namespace {

using testing::KnownDifference;

const KnownDifference kKnownDifferences[] = {
    {0x001, 0x001, "undefined", "tris 0x1",
     "gpdasm reads 0x001 as TRIS 1; TRIS takes a port register (5 to 7) and the listing names only those"},
};

std::string trisOperand(unsigned digit) { return testing::hexNumber(digit, 1); }

class Pic12GpdasmAgreement : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::ScratchFolder folder;
        lines_ = new std::vector<testing::DisassembledWord>(testing::gpdasmEveryWord(core(), folder.path()));
    }
    static void TearDownTestSuite() { delete lines_; }

    static const testing::OneWordCoreOracle& core() {
        static const Pic12InstructionSet isa;
        static const testing::OneWordCoreOracle oracle{isa, "p12f509", 0x1000, 0x1000, 0x1000, 3, trisOperand,
                                                       kKnownDifferences};
        return oracle;
    }

    static std::vector<testing::DisassembledWord>* lines_;
};

std::vector<testing::DisassembledWord>* Pic12GpdasmAgreement::lines_ = nullptr;

TEST_F(Pic12GpdasmAgreement, ListingTextAgreesWithGpdasmForEveryWord) {
    ASSERT_EQ(lines_->size(), 0x1000u);
    testing::AgreementReport report = testing::compareListing(core(), *lines_);
    EXPECT_EQ(report.compared, 0x1000u);
    EXPECT_EQ(testing::disagreements(report, kKnownDifferences, true), "");
}

TEST_F(Pic12GpdasmAgreement, EncoderGivesBackEveryWordGpdasmReads) {
    ASSERT_EQ(lines_->size(), 0x1000u);
    testing::AgreementReport report = testing::compareEncoding(core(), *lines_);
    EXPECT_GT(report.compared, 4000u);
    EXPECT_EQ(testing::disagreements(report, kKnownDifferences, false), "");
}

}  // namespace
}  // namespace zul::pic12
