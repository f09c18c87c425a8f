// A one-word core's listing and encoder against gpdasm over every word (see OneWordCoreAgreement.h).
#include "OneWordCoreAgreement.h"

#include "ToolRun.h"

namespace zul::testing {

TEST_P(OneWordCoreAgreement, ListingAndEncoderAgreeWithGpdasmOverEveryWord)
{
    const OneWordCoreOracle& core = *GetParam().core;
    ScratchFolder folder;
    const std::vector<DisassembledWord> lines = gpdasmEveryWord(core, folder.path());
    // Fatal, unlike the checks below: element w stands for word w, so with a short list the
    // comparisons would have no line for some words.
    ASSERT_EQ(lines.size(), core.wordCount);

    AgreementReport listing = compareListing(core, lines);
    EXPECT_EQ(listing.compared, core.wordCount);
    EXPECT_EQ(disagreements(listing, core.known, true), "");

    AgreementReport encoding = compareEncoding(core, lines);
    // Words gpdasm prints as data are not encoded back, so without this floor a nearly empty
    // comparison would pass.
    EXPECT_GT(encoding.compared, GetParam().minimumEncoded);
    EXPECT_EQ(disagreements(encoding, core.known, false), "");
}

}  // namespace zul::testing
