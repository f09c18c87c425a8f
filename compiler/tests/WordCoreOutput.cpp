// The checks of the word-addressed cores' output through zulc, written once for both cores (see
// WordCoreOutput.h); each core's test program instantiates them.
#include "WordCoreOutput.h"

#include "GpasmHexForms.h"

#include "Gputils.h"

#include <algorithm>
#include <iterator>
#include <regex>

namespace zul::compiler::test {

// Compiles a case's source through zulc, reads the HEX file or listing back and compares it with
// the words or names the case gives, or with what the GNU PIC tools make of it. Each compile in a
// test writes to the same base path in the test's folder, so a later one replaces the earlier
// one's output. The tests therefore read or copy a result before they compile again.
std::string ZulcCoreTest::compile(const std::string& source, std::vector<std::string> options) {
    int status = 0;
    const std::string base = tryCompile(source, std::move(options), status);
    EXPECT_EQ(status, 0) << readFile(folder.file("zulc.out")) << readFile(folder.file("prog.err"));
    return base;
}

// Puts -D ahead of the caller's options and answers the base path whatever the exit status, so the
// caller must look at status before relying on the output files.
std::string ZulcCoreTest::tryCompile(const std::string& source, std::vector<std::string> options, int& status) {
    const std::string path = folder.write("prog.c", source);
    options.insert(options.begin(), "-D");
    status = runZulc(path, options, folder.file("zulc.out"), family_);
    return folder.file("prog");
}

std::pair<unsigned, uint32_t> expectListingAsGpdasmReads(const std::string& base,
                                                         const std::map<uint32_t, std::string>& gpdasm) {
    // Only lines with four upper-case hex digits, a colon and two blanks count as code: "001A:
    // MOVLW 05" gives address 0x1A and MOVLW. Others are skipped.
    const std::regex codeLine("^([0-9A-F]{4}):  (\\S+).*$");
    unsigned checked = 0;
    uint32_t last = 0;
    for (const std::string& line : readLines(base + ".lst")) {
        std::smatch m;
        if (!std::regex_match(line, m, codeLine)) continue;
        const uint32_t address = std::stoul(m[1].str(), nullptr, 16);
        EXPECT_TRUE(gpdasm.count(address)) << line;
        // at() throws for an address that is not in the map, so a missing one is reported above
        // and the loop goes on.
        if (gpdasm.count(address)) {
            EXPECT_EQ(m[2].str(), gpdasm.at(address)) << line;
        }
        // The highest address, whatever the order of the lines; it is 0 as well when no line
        // matched, which the count tells apart.
        last = std::max(last, address);
        ++checked;
    }
    return {checked, last};
}

TEST_P(HexForms, HoldWhatGpasmWritesForTheSameWords) {
    const HexFormsCase& c = GetParam();
    const std::string base = compile(c.source, {"+O8"});
    // Copied under another name because the +OW compile below writes prog.hex again.
    const std::string inhx8 = folder.write("ours8.hex", readFile(base + ".hex"));
    compile(c.source, {"+OW"});
    const std::string inhx16 = folder.write("ours16.hex", readFile(base + ".hex"));

    const HexText bytes8 = readHex(inhx8, false);
    const HexText words16 = readHex(inhx16, true);
    EXPECT_FALSE(bytes8.extendedAddress);
    EXPECT_FALSE(words16.extendedAddress);
    EXPECT_EQ(bytes8.bytes, words16.bytes);
    for (const auto& [address, word] : c.words)
        EXPECT_EQ(wordAt(bytes8, address), word) << "word 0x" << std::hex << address;

    // The same words through gpasm: program words as data, the configuration word by __config and
    // the ID nibbles by __idlocs.
    ASSERT_EQ(wordAt(bytes8, c.programWords), 1);
    // The ID words hold one digit of 0x1234 each, so the first is 1 and the fourth 4.
    EXPECT_EQ(wordAt(bytes8, c.programWords + 3), 4);
    ExpectHexFormsAsGpasmWrites(folder, inhx8, inhx16, c.gpsimPart, c.programWords, c.configWord, "0x1234");
}

TEST_P(Listing, ShowsTheInstructionsGpdasmReads) {
    const ListingCase& c = GetParam();
    const std::string base = compile(c.source);
    const std::map<uint32_t, std::string> gpdasm = zul::testing::gpdasmMnemonics(base + ".hex", c.gpsimPart);
    const auto [checked, last] = expectListingAsGpdasmReads(base, gpdasm);
    // Strictly more, so a listing without code lines fails even for a minimum of 0.
    EXPECT_GT(checked, c.minimumLines);
    // Word addresses: the listed words run without gaps of one.
    if (c.wordsRunUpTo != 0) {
        // Counts gpdasm's words below the limit: with words at 0 to 3 and a limit of 8 the count
        // is 4, so the last listed address must be 3.
        EXPECT_EQ(last + 1, static_cast<uint32_t>(std::distance(gpdasm.begin(), gpdasm.lower_bound(c.wordsRunUpTo))));
    }
}

TEST_P(RegisterNames, SymbolicListingNamesThePartsOwnRegisters) {
    const RegisterNamesCase& c = GetParam();
    compile(c.source, {"+LY"});
    const std::string listing = readFile(folder.file("prog.lst"));
    for (const char* text : c.present) EXPECT_NE(listing.find(text), std::string::npos) << text << "\n" << listing;
    // A plain substring search, so a longer name that contains the text fails too.
    for (const char* text : c.absent) EXPECT_EQ(listing.find(text), std::string::npos) << text << "\n" << listing;
}

TEST_P(Layout, ImageHoldsTheWords) {
    const LayoutCase& c = GetParam();
    const std::string base = compile(c.source);
    const HexText hex = readHex(base + ".hex", false);
    for (const auto& [address, word] : c.words)
        EXPECT_EQ(wordAt(hex, address), word) << "word 0x" << std::hex << address;
    std::vector<uint16_t> program;
    // Laid out by word address so that a sequence is found wherever it starts; configuration and
    // ID words beyond programWords stay out of both searches.
    for (uint32_t a = 0; a < c.programWords; ++a) program.push_back(wordAt(hex, a));
    if (!c.sequence.empty()) {
        EXPECT_NE(std::search(program.begin(), program.end(), c.sequence.begin(), c.sequence.end()), program.end());
    }
    for (uint16_t word : c.absent) EXPECT_EQ(std::count(program.begin(), program.end(), word), 0) << std::hex << word;
}

}  // namespace zul::compiler::test
