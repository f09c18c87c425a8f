// The instruction-set tests the one-word cores share (see OneWordCoreChecks.h).
#include "OneWordCoreChecks.h"

#include "ToolRun.h"

#include "isa/ProgramWords.h"

#include <stdexcept>

namespace zul::testing {

TEST_P(OneWordCoreAgreement, ListingAndEncoderAgreeWithGpdasmOverEveryWord) {
    const OneWordCoreOracle& core = *GetParam().core;
    ScratchFolder folder;
    const std::vector<DisassembledWord> lines = gpdasmEveryWord(core, folder.path());
    ASSERT_EQ(lines.size(), core.wordCount);

    AgreementReport listing = compareListing(core, lines);
    EXPECT_EQ(listing.compared, core.wordCount);
    // With true, a listed difference that no longer occurs fails too, so core.known cannot keep
    // stale entries.
    EXPECT_EQ(disagreements(listing, core.known, true), "");

    AgreementReport encoding = compareEncoding(core, lines);
    EXPECT_GT(encoding.compared, GetParam().minimumEncoded);
    // With false, a listed difference may stay unseen: one that is only in the text need not show
    // when encoding back.
    EXPECT_EQ(disagreements(encoding, core.known, false), "");
}

TEST_P(OneWordCoreEncoding, OperandFieldsByCode) {
    const OneWordCoreEncodingCase& core = GetParam();
    // The code is a uint8_t, which the stream would print as a character without int().
    for (const EncodingCase& c : core.cases) EXPECT_EQ(core.encode(entryOf(c)), c.word) << "code " << int(c.code);
    EXPECT_THROW(core.encode({.code = core.firstUnknownCode}), std::out_of_range);
}

TEST_P(OneWordCoreEncoding, TheSeamEncodesOneWordPerEntry) {
    const OneWordCoreEncodingCase& core = GetParam();
    // Comparing whole vectors also catches an entry that yields no word or two, which the
    // case-by-case test cannot see.
    EXPECT_EQ(isa::encodeProgramWords(*core.isa, entriesOf(core.cases), 0, {}), wordsOf(core.cases));
}

TEST_P(OneWordCoreEncoding, WordsAreThoseGpasmAssembles) {
    const OneWordCoreEncodingCase& core = GetParam();
    AssembledWords words = assembleCases(core.cases, core.gpasmPart, core.gpasmHeader);
    // Cases with a null source are in neither vector, so both hold the same cases in order.
    EXPECT_EQ(words.gpasm, words.ours);
}

}  // namespace zul::testing
