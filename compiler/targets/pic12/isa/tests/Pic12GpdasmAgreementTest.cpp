// The 12-bit encoder and listing disassembler against gpdasm, over every 12-bit word.
//
// One HEX image holds the words 0x000..0xFFF at word addresses 0x1000..0x1FFF (at 0x400..0x403
// and 0xFFF gpdasm prints the ID and configuration words of the 12F509 as data). gpdasm runs once;
// then
//  - our listing text of each word, rewritten in gpdasm's notation, must equal gpdasm's text;
//  - each instruction gpdasm reads, rebuilt through our assembler table, must encode to its word.
#include "pic12/isa/Pic12InstructionSet.h"

#include "IsaChecks.h"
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

TEST(Pic12GpdasmAgreement, ListingAndEncoderAgreeWithGpdasmOverEveryWord) {
    const Pic12InstructionSet isa;
    const testing::OneWordCoreOracle core{isa, "p12f509", 0x1000, 0x1000, 0x1000, 3, trisOperand, kKnownDifferences};
    testing::ScratchFolder folder;
    const std::vector<testing::DisassembledWord> lines = testing::gpdasmEveryWord(core, folder.path());
    ASSERT_EQ(lines.size(), 0x1000u);

    testing::AgreementReport listing = testing::compareListing(core, lines);
    EXPECT_EQ(listing.compared, 0x1000u);
    EXPECT_EQ(testing::disagreements(listing, kKnownDifferences, true), "");

    testing::AgreementReport encoding = testing::compareEncoding(core, lines);
    EXPECT_GT(encoding.compared, 4000u);
    EXPECT_EQ(testing::disagreements(encoding, kKnownDifferences, false), "");
}

}  // namespace
}  // namespace zul::pic12
