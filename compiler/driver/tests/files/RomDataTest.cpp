// The extra ROM data: records of #rom bytes and their order, the configuration, PAR and ID bytes, the
// fill value and the ID checksum over what the image holds.
#include "OutputFixture.h"

#include "ErrorTable.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "RomData.h"
#include "SessionPrograms.h"

#include <map>

namespace zul::compiler {
namespace {

using test::OutputFixture;

// Exercises the extra ROM data of a session's parsed program. Bytes from #rom go in one at a time,
// fuse and ID lists are parsed into the session's configuration words, AddFuseAndIdData turns
// those words into records, and CompleteIdChecksum fills in the ID words once program memory is
// known. The lists must therefore be parsed before AddFuseAndIdData runs, and the checksum comes
// last. Tests look at the records themselves where their limits and order matter, and otherwise at
// the bytes by address.
class RomDataTest : public OutputFixture {
protected:
    void add(uint32_t address, std::initializer_list<uint8_t> bytes) {
        // Joining bytes into records is left to AddRomDataByte. The status is shared by all calls,
        // so a test that has provoked an error resets it before checking a later one.
        for (uint8_t b : bytes) rom.AddRomDataByte(address++, b, status);
    }
    // Every byte of the records by address (a later byte at the same address wins).
    std::map<uint32_t, uint8_t> bytes() const {
        std::map<uint32_t, uint8_t> all;
        for (const ROM_DATA_RECORD& record : rom.records())
            for (size_t i = 0; i < record.bytes.size(); ++i)
                all[record.address + static_cast<uint32_t>(i)] = record.bytes[i];
        return all;
    }
    // Addresses that no record covers are skipped, not filled with zeros. A result shorter than
    // count shows a gap, and an empty one shows that nothing was written there.
    std::vector<uint8_t> bytesAt(uint32_t address, size_t count) const {
        const std::map<uint32_t, uint8_t> all = bytes();
        std::vector<uint8_t> found;
        for (size_t i = 0; i < count; ++i) {
            auto it = all.find(address + static_cast<uint32_t>(i));
            if (it != all.end()) found.push_back(it->second);
        }
        return found;
    }
    void fuses(const std::string& list) {
        uint8_t fuseStatus = code::NoErrors;
        session.configurationWords().ParseFusesDirective(list, fuseStatus);
        // A failed ASSERT leaves only this helper; the test that called it goes on with the
        // failure recorded.
        ASSERT_EQ(fuseStatus, code::NoErrors) << list;
    }
    void id(const std::string& list) {
        uint8_t idStatus = code::NoErrors;
        session.configurationWords().ParseIdDirective(list, idStatus);
        ASSERT_EQ(idStatus, code::NoErrors) << list;
    }

    // Refers to the program inside the fixture's parse stage, which the base class has built by
    // the time this member is initialised.
    RomData& rom = tables.parse.program().romData();
    uint8_t status = code::NoErrors;
};

TEST_F(RomDataTest, BytesThatMeetEndToEndFormOneRecordAndTheOrderFollowsAddresses) {
    add(0x100, {1, 2});
    add(0x102, {3});
    add(0x40, {9});
    add(0x200, {7});
    rom.SortRomDataRecords();
    ASSERT_EQ(rom.records().size(), 3u);
    EXPECT_EQ(rom.records()[0].address, 0x100u);
    EXPECT_EQ(rom.records()[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    // Record k's order names the record that is k-th by address; the records stay where they are.
    EXPECT_EQ(rom.records()[0].order, 2);
    // By address the records run 0x40, 0x100, 0x200, which are the second, first and third made.
    // Counting from 1, the orders are 2, 1, 3.
    EXPECT_EQ(rom.records()[1].order, 1);
    EXPECT_EQ(rom.records()[2].order, 3);
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(RomDataTest, The1000thRecordIsRefusedWithError99) {
    // Addresses four apart never meet end to end, so each byte opens a record of its own and the
    // table is exactly full after the loop.
    for (uint32_t k = 0; k < kMaxRomDataRecords; ++k) add(4 * k, {0});
    EXPECT_EQ(status, code::NoErrors);
    add(4 * kMaxRomDataRecords, {0});
    EXPECT_EQ(status, code::CompilerLimitReached);
    // The refused byte leaves the table as it was.
    EXPECT_EQ(rom.records().size(), kMaxRomDataRecords);
    // A byte that continues the last record still fits.
    status = code::NoErrors;
    // This address comes right after the single byte of the last record, which grows without
    // needing a new one.
    add(4 * (kMaxRomDataRecords - 1) + 1, {5});
    EXPECT_EQ(status, code::NoErrors);
}

TEST_F(RomDataTest, WithoutFusesOrIdNothingIsAdded) {
    rom.AddFuseAndIdData();
    EXPECT_TRUE(rom.records().empty());
}

TEST_F(RomDataTest, FuseWordsLowByteFirstAtTheConfigurationAddress) {
    fuses("HS,NOWDT");
    rom.AddFuseAndIdData();
    const ConfigurationWords& words = session.configurationWords();
    const size_t count = session.part().FuseWordCount();
    ASSERT_GE(count, 2u);
    const std::vector<uint8_t> image = bytesAt(kConfigurationAddress, 2 * count);
    // Since bytesAt skips gaps, the full size proves that every configuration byte was written,
    // and it keeps the indexing below in range.
    ASSERT_EQ(image.size(), 2 * count);
    // Fuse words are counted from 1: word k has its low byte at offset 2(k - 1) and its high byte
    // just after it.
    for (size_t k = 1; k <= count; ++k) {
        EXPECT_EQ(image[2 * (k - 1)], words.fuseWord(k) & 0xFF) << k;
        EXPECT_EQ(image[2 * (k - 1) + 1], words.fuseWord(k) >> 8) << k;
    }
    // HS in CONFIG1H, WDT off in CONFIG2H.
    EXPECT_EQ(image[1] & 0x07, 0x02);
    EXPECT_EQ(image[3] & 0x01, 0x00);
    // Fuses alone must not bring any ID bytes with them.
    EXPECT_TRUE(bytesAt(kIdAddress, 8).empty());
}

TEST_F(RomDataTest, SwapExchangesTheBytesOfEveryConfigurationWordAndParAddsThePARWord) {
    fuses("HS,SWAP,PAR");
    rom.AddFuseAndIdData();
    const uint16_t first = session.configurationWords().fuseWord(1);
    // With SWAP the high byte comes first.
    EXPECT_EQ(bytesAt(kConfigurationAddress, 2), (std::vector<uint8_t>{uint8_t(first >> 8), uint8_t(first & 0xFF)}));
    const uint16_t par = session.part().FusesParWord();
    // SWAP does not reach the PAR word, which keeps its low byte first.
    EXPECT_EQ(bytesAt(kParAddress, 2), (std::vector<uint8_t>{uint8_t(par & 0xFF), uint8_t(par >> 8)}));
}

// A single number is spread over the four words one hex digit each, so 0x1234 gives the same bytes
// as "1,2,3,4". In a list each number fills a whole word.
TEST_F(RomDataTest, IdNumbersLowByteFirstAtTheIdAddress) {
    const struct {
        const char* list;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0x1234", {1, 0, 2, 0, 3, 0, 4, 0}},
        {"1,2,3,4", {1, 0, 2, 0, 3, 0, 4, 0}},
        // A short list leaves the other ID words at 0: nothing comes from an earlier compile.
        {"0x1111,0x2222", {0x11, 0x11, 0x22, 0x22, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        test::TempFolder scratch;
        // Each row gets its own session and program, so neither ID words nor records remain from
        // the row before. The fixture's device setup does not apply to it, so the device is
        // selected here before the fuse words are set up.
        CompileSession fresh{target, arguments, nullptr};
        ParsedProgram program = ParsedProgramOf(ParseInputsOf(fresh));
        fresh.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        fresh.part().ResetTargetOptions();
        ASSERT_TRUE(fresh.part().SelectDevice("PIC18F452"));
        fresh.configurationWords().InitFuseWords();
        uint8_t idStatus = code::NoErrors;
        fresh.configurationWords().ParseIdDirective(c.list, idStatus);
        program.romData().AddFuseAndIdData();
        ASSERT_EQ(program.romData().records().size(), 1u) << c.list;
        EXPECT_EQ(program.romData().records()[0].address, kIdAddress);
        EXPECT_EQ(program.romData().records()[0].bytes, c.bytes) << c.list;
    }
}

// The highest digit goes into the first word, and the upper 12 bits of each word are 0xF00.
TEST(IdChecksum, OneHexDigitOfTheSumPerWord) {
    EXPECT_EQ(ChecksumIdWords(0xABCD), (std::array<uint16_t, 4>{0xF00A, 0xF00B, 0xF00C, 0xF00D}));
    EXPECT_EQ(ChecksumIdWords(0), (std::array<uint16_t, 4>{0xF000, 0xF000, 0xF000, 0xF000}));
}

TEST_F(RomDataTest, ProgramMemoryAsTheImageHoldsIt) {
    const std::vector<uint16_t> words = {0x1111, 0x2222, 0x3333, 0x4444};
    const std::vector<bool> used = {true, false, true, false};
    // Until a fill value is set, unused words read as 0xFFFF.
    EXPECT_EQ(rom.ProgramMemoryContents(words, used), (std::vector<uint16_t>{0x1111, 0xFFFF, 0x3333, 0xFFFF}));
    rom.SetRomFillValue(0x1234);
    EXPECT_EQ(rom.ProgramMemoryContents(words, used), (std::vector<uint16_t>{0x1111, 0x1234, 0x3333, 0x1234}));
    // #rom bytes are written after the program words: they win, byte by byte.
    add(5, {0xAB});
    // Byte address 5 is the high byte of word 2, so 0x3333 becomes 0xAB33. The byte at 0x300000
    // lies far beyond these four words and must leave them alone.
    add(0x300000, {0x55});
    EXPECT_EQ(rom.ProgramMemoryContents(words, used), (std::vector<uint16_t>{0x1111, 0x1234, 0xAB33, 0x1234}));
}

TEST_F(RomDataTest, ChecksumSumsProgramMemoryAndForChecksumTheConfigurationWordsAsWritten) {
    const std::vector<uint16_t> memory = {0x0001, 0xFFFF, 0x1000};
    // 0x0001 + 0xFFFF + 0x1000 is 0x11000, which wraps to 0x1000, so the ID words become 0xF001
    // and three times 0xF000.
    const uint16_t programSum = (0x0001 + 0xFFFF + 0x1000) & 0xFFFF;  // the sum wraps at 16 bits

    id("CHECKSUM_PROGRAM");
    rom.AddFuseAndIdData();
    // Until the program is final the ID words hold 0.
    EXPECT_EQ(bytesAt(kIdAddress, 8), std::vector<uint8_t>(8, 0));
    rom.CompleteIdChecksum(memory);
    std::array<uint16_t, 4> ids = ChecksumIdWords(programSum);
    std::vector<uint8_t> expected;
    for (uint16_t w : ids) {
        expected.push_back(uint8_t(w & 0xFF));
        expected.push_back(uint8_t(w >> 8));
    }
    EXPECT_EQ(bytesAt(kIdAddress, 8), expected);
}

TEST_F(RomDataTest, ChecksumWithConfigurationAddsTheWordsTheImageHolds) {
    fuses("HS,SWAP");
    id("CHECKSUM");
    rom.AddFuseAndIdData();
    rom.CompleteIdChecksum(std::vector<uint16_t>{0x0102});
    // The configuration words as written, bytes exchanged by SWAP.
    const std::map<uint32_t, uint8_t> image = bytes();
    // The sum starts with the single program word. The configuration words are then added as read
    // back from the image, since with SWAP these differ from what fuseWord returns.
    uint16_t sum = 0x0102;
    for (uint32_t k = 0; k < session.part().FuseWordCount(); ++k) {
        const uint32_t address = kConfigurationAddress + 2 * k;
        // The shift binds tighter than the "or", so the byte at the odd address becomes the high
        // half. at() throws if a configuration byte is missing from the image.
        sum = static_cast<uint16_t>(sum + (image.at(address) | image.at(address + 1) << 8));
    }
    const std::array<uint16_t, 4> ids = ChecksumIdWords(sum);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(image.at(kIdAddress + 2 * k) | image.at(kIdAddress + 2 * k + 1) << 8, ids[k]) << k;
}

}  // namespace
}  // namespace zul::compiler
