// The selected-part model against real records of the staged devices.dat (PIC18F452, PIC18F4520,
// PIC18F8722) and against small databases made from them: memory map, pages, ports, peripherals,
// fuses, the #device options and what a failed selection leaves.
#include "CompileRunner.h"

#include "Ecerror.h"
#include "ErrorTable.h"
#include "InterruptSources.h"
#include "Pic18Target.h"
#include "SelectedPart.h"

#include "DeviceDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace zul::compiler {
namespace {

// Selects parts by name from a device database and compares what the part model then answers with
// known facts, first for real records and later for records altered to reach one rule at a time.
// The usual path is to set the database file, reset the target options, select a part, apply
// options if the test needs them, and then ask. Options and reserved memory build up on the
// selected part, so a test that moves to another part resets first. The second fixture writes its
// own database into a temporary folder and goes through the same steps.
const std::string kStagedDatabase = std::string(ZUL_STAGE_DIR) + "/utils/devices.dat";

class PartModel : public ::testing::Test {
protected:
    void SetUp() override { useDatabase(kStagedDatabase); }

    // Tests that rewrite their database call this again through write(). The reset drops what was
    // set for the earlier part, so a part has to be selected again before any question.
    void useDatabase(const std::string& path) {
        database.SetDeviceFile(path);
        part.ResetTargetOptions();
    }
    // A failed assertion ends only this helper, not the test that called it. The name is printed
    // so that a failure in a loop over parts can be placed.
    void select(const std::string& name) { ASSERT_TRUE(part.SelectDevice(name)) << name; }
    // In the map 0 is a free byte and 255 one that cannot be used, either because there is no RAM
    // or because it has been reserved.
    size_t freeRamBytes() const {
        return static_cast<size_t>(std::count(part.RamMap().begin(), part.RamMap().end(), 0));
    }

    Pic18Target target;
    zul::DeviceDatabase database;
    InterruptSources interrupts;
    SelectedPart part{target, database, interrupts};
};

// --- facts of three real parts --------------------------------------------------------------------

struct PartFacts {
    const char* name;
    uint32_t romWords;
    uint8_t pages;
    size_t freeRam;         // bytes free in the map after selection (whole banks)
    uint16_t firstMissing;  // the first data address that is not RAM
    uint8_t accessSplit;
    uint8_t icdType;
    uint8_t uarts, secondUarts, timer4, ccps;
    uint8_t eepromUnits;
    bool portA7, portE3, portJ0;
    uint16_t pspControl;
    uint8_t fuseWords;
};

// The free RAM and the first missing address agree where RAM starts at 0 without gaps: 0x600 is
// 1536 and 0xF00 is 3840. ROM is counted in words, and 65536 words make two pages of 32768.
const PartFacts kParts[] = {
    {"PIC18F452", 16384, 1, 1536, 0x600, 0x7F, 6, 1, 0, 0, 2, 16, false, false, false, 0xF96, 7},
    {"PIC18F4520", 16384, 1, 1536, 0x600, 0x7F, 6, 1, 0, 0, 2, 16, true, true, false, 0xF96, 7},
    {"PIC18F8722", 65536, 2, 3840, 0xF00, 0x5F, 0, 1, 1, 1, 5, 64, true, true, true, 0xFB0, 7},
};

TEST_F(PartModel, RealPartsAnswerTheirFacts) {
    for (const PartFacts& f : kParts) {
        SCOPED_TRACE(f.name);
        // Options and reservations of the part before must be gone, or the defaults checked at the
        // end of the loop would be those of the wrong part.
        part.ResetTargetOptions();
        select(f.name);
        EXPECT_EQ(part.DeviceName(), f.name);
        EXPECT_EQ(part.CoreType(), 3);
        EXPECT_EQ(part.CoreType(), part.CompilerFamily());
        EXPECT_EQ(part.RomSize(), f.romWords);
        EXPECT_EQ(part.RomPageCount(), f.pages);
        EXPECT_EQ(part.RomPointerType(), 10);
        EXPECT_FALSE(part.KeepsBankEnds());
        EXPECT_EQ(freeRamBytes(), f.freeRam);
        // The last RAM byte and the one after it are both checked, which pins down the exact end
        // of the memory.
        EXPECT_EQ(part.RamMap()[f.firstMissing - 1], 0);
        EXPECT_EQ(part.RamMap()[f.firstMissing], 255);
        // Nothing has been reserved yet, so the current map still equals the one kept from the
        // selection. The two part ways at the first reservation.
        EXPECT_EQ(part.InitialRamMap(), part.RamMap());
        EXPECT_EQ(part.AccessBankSplit(), f.accessSplit);
        EXPECT_EQ(part.IcdType(), f.icdType);
        EXPECT_EQ(part.PartHasIcd(), f.icdType != 0);
        EXPECT_EQ(part.UartCount(), f.uarts);
        EXPECT_EQ(part.SecondUartCount(), f.secondUarts);
        EXPECT_EQ(part.Timer4Kind(), f.timer4);
        EXPECT_EQ(part.Timer1Kind(), 1);
        EXPECT_EQ(part.Timer3Kind(), 1);
        EXPECT_EQ(part.SpiCount(), 1);
        EXPECT_EQ(part.I2cMasterCount(), 1);
        EXPECT_EQ(part.UsbCount(), 0);
        EXPECT_EQ(part.CanCount(), 0);
        EXPECT_TRUE(part.HasCcp(f.ccps));
        // Asking for one module more than the part has turns the check above into an exact count.
        EXPECT_FALSE(part.HasCcp(f.ccps + 1));
        EXPECT_EQ(part.DataEepromSize(), f.eepromUnits);
        EXPECT_EQ(part.PinExists(0xF80, 7), f.portA7);
        EXPECT_EQ(part.PinExists(0xF84, 3), f.portE3);
        EXPECT_EQ(part.PinExists(0xF88, 0), f.portJ0);
        EXPECT_TRUE(part.PinExists(0xF81, 0));
        // A port has bits 0 to 7, so bit 8 is refused even on a port that exists.
        EXPECT_FALSE(part.PinExists(0xF81, 8));
        EXPECT_TRUE(part.HasPortE());
        EXPECT_EQ(part.PspControlAddress(), f.pspControl);
        EXPECT_EQ(part.HasTrisInstruction(), 0);
        EXPECT_EQ(part.ReadProgram(), 1);
        EXPECT_EQ(part.PartStackSize(), 31);
        EXPECT_EQ(part.ScratchAddress(), 0);
        EXPECT_EQ(part.FuseWordCount(), f.fuseWords);
        EXPECT_EQ(part.PointerSize(), 2);
        EXPECT_EQ(part.PointerBits(), 16);
        // No test step sets a clock, an ADC width or a pointer size here; these are the values a
        // freshly reset and selected part starts with.
        EXPECT_EQ(part.Clock(), 4000000u);
        EXPECT_EQ(part.AdcResultBits(), 8);
    }
}

// The interrupt sources each part has, as its record gives them to the interrupt lists.
TEST_F(PartModel, InterruptSourcesOfRealParts) {
    // This list hides the fixture's member of the same name. The part was built with the member,
    // and the look-ups below use the local list, so the only link between them is the set of
    // sources the part returns.
    InterruptSources interrupts;
    interrupts.LoadInterruptList(zul::FamilyPic18);
    // Position 255 means that the part lacks the source. TIMER4, for instance, is missing on the
    // PIC18F452 but has position 32 on the PIC18F8722, although both use the same loaded list.
    const struct {
        const char* part;
        const char* source;
        uint8_t position;
    } cases[] = {
        {"PIC18F452", "TIMER1", 3}, {"PIC18F452", "RTCC", 1},     {"PIC18F452", "EXT2", 8},
        {"PIC18F452", "EXT3", 255}, {"PIC18F452", "TIMER4", 255}, {"PIC18F452", "COMP", 255},
        {"PIC18F452", "LVD", 42},   {"PIC18F4520", "COMP", 23},   {"PIC18F4520", "OSCF", 41},
        {"PIC18F8722", "EXT3", 9},  {"PIC18F8722", "TIMER4", 32}, {"PIC18F8722", "RDA2", 30},
        {"PIC18F8722", "TBE2", 31}, {"PIC18F8722", "CCP5", 35},   {"PIC18F8722", "CANTX2", 255},
    };
    for (const auto& c : cases) {
        part.ResetTargetOptions();
        select(c.part);
        EXPECT_EQ(interrupts.FindInterrupt(c.source, part.GetInterruptSet()), c.position) << c.part << " " << c.source;
    }
}

TEST_F(PartModel, FixedRegistersOfThePic18Build) {
    select("PIC18F452");
    EXPECT_EQ(part.CvrconAddress(), 0xFB5);
    EXPECT_EQ(part.CmconAddress(), 0xFB4);
    EXPECT_EQ(part.Adcon0Address(), 0xFC2);
    EXPECT_EQ(part.Adcon1Address(), 0xFC1);
    EXPECT_EQ(part.AdreslAddress(), 0xFC3);
    EXPECT_EQ(part.AdreshAddress(), 0xFC4);
    // This answer can differ between parts of the family: the altered record in
    // RecordBytesOfTheSmallerAccessors gives 145.
    EXPECT_EQ(part.AnalogSelectAddress(), 157);
    EXPECT_EQ(part.BankAddressOffset(3), 0);
    EXPECT_EQ(part.CompilerFamily(), 3);
}

TEST_F(PartModel, PortTable) {
    select("PIC18F8722");
    // From A to J the LAT register lies 9 above the port and TRIS 0x12 above it, as in 0xF80,
    // 0xF89, 0xF92. K breaks the pattern and has its port address as LAT too. There is no port I,
    // so H and J are neighbours, and a letter without a port gives 0. The small c shows that case
    // does not matter.
    const struct {
        char letter;
        uint16_t port, lat, tris;
    } ports[] = {{'A', 0xF80, 0xF89, 0xF92},
                 {'c', 0xF82, 0xF8B, 0xF94},
                 {'G', 0xF86, 0xF8F, 0xF98},
                 {'H', 0xF87, 0xF90, 0xF99},
                 {'J', 0xF88, 0xF91, 0xF9A},
                 {'K', 0xF7D, 0xF7D, 0xF7F},
                 {'I', 0, 0, 0},
                 {'L', 0, 0, 0}};
    for (const auto& p : ports) {
        SCOPED_TRACE(p.letter);
        EXPECT_EQ(part.PortAddressOfLetter(p.letter), p.port);
        EXPECT_EQ(part.TrisAddressOfLetter(p.letter), p.tris);
        EXPECT_EQ(part.LatAddressOfPort(p.port), p.lat);
        // Letters without a port share the address 0, so no letter can be worked back from it.
        if (p.port != 0) {
            // Clearing bit 0x20 turns a small ASCII letter into a capital, which is the form the
            // model returns: c, 0x63, becomes C, 0x43.
            EXPECT_EQ(part.PortLetterOfAddress(p.port), p.letter & ~0x20);
        }
    }
    EXPECT_EQ(part.TrisAddressOfLetter('Z'), 0x90);
    // 0xF89 is the LAT register of port A, not a port. The answer for such an address is the
    // character just before A.
    EXPECT_EQ(part.PortLetterOfAddress(0xF89), '@');
    // A bit address is the byte address times 8 plus the bit number, so the move from port to LAT
    // changes the byte and keeps bit 3. An address that is not in a port gives 0.
    EXPECT_EQ(part.LatBitOfPortBit(0xF81 * 8 + 3), 0xF8Au * 8 + 3);
    EXPECT_EQ(part.LatBitOfPortBit(0xF89 * 8 + 3), 0u);
    EXPECT_EQ(part.PinBitAddress("B3"), 0xF81u * 8 + 3);
    EXPECT_EQ(part.PinBitAddress("k7"), 0xF7Du * 8 + 7);
    // A missing port, a bit above 7 and a missing bit number all give 0, so 0 can be used as the
    // answer for no such pin.
    EXPECT_EQ(part.PinBitAddress("I3"), 0u);
    EXPECT_EQ(part.PinBitAddress("B8"), 0u);
    EXPECT_EQ(part.PinBitAddress("B"), 0u);
    EXPECT_FALSE(part.PinExists(0xF89, 0));
}

TEST_F(PartModel, FuseKeywordsOfThePart) {
    select("PIC18F452");
    uint16_t mask = 0, value = 0;
    uint8_t word = 0;
    // The mask tells which bits of the fuse word the keyword owns and the value what it puts
    // there. Words are counted from 1, so NOEBTRB in word 7 lies in the last of this part's seven.
    ASSERT_TRUE(part.FindFuseKeyword("HS", mask, value, word));
    EXPECT_EQ(mask, 0x0700);
    EXPECT_EQ(value, 0x0200);
    EXPECT_EQ(word, 1);
    ASSERT_TRUE(part.FindFuseKeyword("NOEBTRB", mask, value, word));
    EXPECT_EQ(word, 7);
    // Fuse keywords are matched with their case, unlike port letters.
    EXPECT_FALSE(part.FindFuseKeyword("hs", mask, value, word));
    EXPECT_FALSE(part.FindFuseKeyword("MCLR", mask, value, word));  // a keyword of other parts only

    // A keyword is listed when the word, cut to its mask, equals its value: 0x2200 under the mask
    // 0x0700 is 0x0200, which is HS. Each name has a blank in front, so the text starts with one.
    EXPECT_EQ(part.FuseNamesForWord(1, 0x2200), " HS NOOSCSEN");
    EXPECT_EQ(part.FuseNamesForWord(2, 0x0F0F), " NOPUT BROWNOUT BORV20 WDT WDT128");
    EXPECT_EQ(part.FuseWordDefault(1), 0x2700);
    EXPECT_EQ(part.FuseWordDefault(2), 0x0F0F);
    // The part has seven fuse words; asking for one beyond them gives 0 and no error.
    EXPECT_EQ(part.FuseWordDefault(9), 0);
}

TEST_F(PartModel, ReserveRamByte) {
    select("PIC18F452");
    EXPECT_EQ(part.ReserveRamByte(0x000), ram_reserve::OutOfRange);  // the scratch area
    EXPECT_EQ(part.ReserveRamByte(0x001), ram_reserve::OutOfRange);
    // 0x1000 is the first address past the 4096 bytes of data memory.
    EXPECT_EQ(part.ReserveRamByte(0x1000), ram_reserve::OutOfRange);
    EXPECT_EQ(part.ReserveRamByte(0x020), ram_reserve::Done);
    EXPECT_EQ(part.ReserveRamByte(0x020), ram_reserve::Done);  // counts once
    EXPECT_EQ(part.ReserveRamByte(0xF81), ram_reserve::Done);  // a register: not RAM, not counted
    // Three successful calls count as one byte. The repeated address was already taken and the
    // register is not RAM, so neither adds to the total.
    EXPECT_EQ(part.UsedRamCount(), 1);
    EXPECT_EQ(part.RamMap()[0x020], 255);
    // A reservation touches only the working map; the map from the selection still shows the byte
    // as free.
    EXPECT_EQ(part.InitialRamMap()[0x020], 0);

    // The scratch area starts at address 0 and now has 5 bytes, 0 to 4. That moves the first
    // address that can be reserved to 5.
    part.UseLargeScratch();
    EXPECT_TRUE(part.LargeScratchUsed());
    EXPECT_EQ(part.ScratchSize(), 5);
    EXPECT_EQ(part.ReserveRamByte(0x004), ram_reserve::OutOfRange);
    EXPECT_EQ(part.ReserveRamByte(0x005), ram_reserve::Done);
}

// --- #device options ------------------------------------------------------------------------------

TEST_F(PartModel, PointerAdcEepromAndEmulatorOptions) {
    select("PIC18F452");
    // The rows run in order on one selected part, and each expects what the earlier ones left
    // behind. ADC=12 is accepted with the width still 10, the ASYNC setting lasts to the end, and
    // a word that is not matched changes nothing. Moving a row can therefore change what the
    // others must expect.
    const struct {
        const char* word;
        bool matched;
        uint8_t pointerBytes, adcBits;
        bool async, emulator;
    } cases[] = {
        {"*=8", true, 1, 8, false, false},
        {"*=16", true, 2, 8, false, false},
        {"ADC=10", true, 2, 10, false, false},
        {"ADC=12", true, 2, 10, false, false},
        {"ADC=16", true, 2, 16, false, false},
        {"ADC=8", true, 2, 8, false, false},
        {"WRITE_EEPROM=ASYNC", true, 2, 8, true, false},
        {"EMULATOR=TRUE", true, 2, 8, true, true},
        {"FOO=1", false, 2, 8, true, true},
        {"ICD=FALSE", false, 2, 8, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(part.ParseDeviceOptions(c.word), c.matched);
        EXPECT_EQ(part.PointerSize(), c.pointerBytes);
        EXPECT_EQ(part.AdcResultBits(), c.adcBits);
        EXPECT_EQ(part.WriteEepromAsync(), c.async);
        EXPECT_EQ(part.EmulatorMode(), c.emulator);
    }
    EXPECT_FALSE(part.IcdMode());
}

TEST_F(PartModel, BytePointersReachOnlyTheFirst256Addresses) {
    select("PIC18F452");
    // A one-byte pointer reaches addresses 0 to 255, so the map is cut to 256 free bytes. Going
    // back to two bytes must bring back the full 1536, which works only if the map is built anew
    // and not cut further.
    ASSERT_TRUE(part.ParseDeviceOptions("*=8"));
    EXPECT_EQ(part.PointerBits(), 8);
    EXPECT_EQ(freeRamBytes(), 256u);
    EXPECT_EQ(part.RamMap()[0x0FF], 0);
    EXPECT_EQ(part.RamMap()[0x100], 255);
    ASSERT_TRUE(part.ParseDeviceOptions("*=16"));
    EXPECT_EQ(freeRamBytes(), 1536u);
}

TEST_F(PartModel, IcdModeReservesTheDebuggersMemory) {
    select("PIC18F452");
    ASSERT_TRUE(part.ParseDeviceOptions("ICD=TRUE"));
    EXPECT_TRUE(part.IcdMode());
    // The debugger's program memory begins at byte 0x7DC0: the part ends there.
    EXPECT_EQ(part.RomSize(), 0x7DC0u / 2);
    // The debugger takes the last 12 bytes of RAM. The byte just below, 0x5F3, must stay free.
    for (uint16_t a = 0x5F4; a <= 0x5FF; ++a) {
        EXPECT_EQ(part.RamMap()[a], 255) << a;
        EXPECT_TRUE(part.IsIcdReservedRam(a)) << a;
    }
    EXPECT_EQ(part.RamMap()[0x5F3], 0);
    EXPECT_FALSE(part.IsIcdReservedRam(0x5F3));
    // A byte held by the debugger gets its own answer, so a caller can tell it from an address
    // that is out of range.
    EXPECT_EQ(part.ReserveRamByte(0x5F4), ram_reserve::IcdReserved);
    EXPECT_EQ(part.IcdForcedFusesText(), ",NOPROTECT,NOLVP");

    // A later pointer option keeps the debugger's end of program memory.
    ASSERT_TRUE(part.ParseDeviceOptions("*=16"));
    EXPECT_EQ(part.RomSize(), 0x7DC0u / 2);
    EXPECT_EQ(part.RamMap()[0x5F4], 255);
}

TEST_F(PartModel, IcdOptionOnAPartWithoutDebuggerChangesNothing) {
    select("PIC18F8722");
    // This part's debugger type is 0, so the option counts as not matched and nothing is altered,
    // instead of an error being raised.
    EXPECT_FALSE(part.ParseDeviceOptions("ICD=TRUE"));
    EXPECT_FALSE(part.IcdMode());
    EXPECT_EQ(part.RomSize(), 65536u);
    EXPECT_EQ(part.IcdForcedFusesText(), "");
}

TEST_F(PartModel, OptionsBeforeAnyPartDoNothing) {
    EXPECT_FALSE(part.ParseDeviceOptions("*=8"));
    // Without a part the pointer size is 1, not the 2 that a selected PIC18 starts with, and the
    // option must not change it.
    EXPECT_EQ(part.PointerSize(), 1);
}

TEST_F(PartModel, RomOverrideCountsOnlyForExternalMemory) {
    select("PIC18F452");
    // The override is ignored on this part, which keeps the size from its record.
    part.SetRomOverride(1000);
    EXPECT_EQ(part.RomSize(), 16384u);

    part.ResetTargetOptions();
    select("PIC18F8722");
    // Pages are counted up to the next full 32768 words, so 32768 is one page and 32769 is two.
    // The pointer type goes from 10 to 12 as soon as the size passes 65536 words. The last row is
    // one word past nine pages and still answers 9.
    const struct {
        uint32_t words;
        uint8_t pages;
        uint16_t pointerType;
    } sizes[] = {{32766, 1, 10}, {32767, 1, 10}, {32768, 1, 10},        {32769, 2, 10},
                 {65536, 2, 10}, {65537, 3, 12}, {9 * 32768 + 1, 9, 12}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.words);
        part.SetRomOverride(s.words);
        EXPECT_EQ(part.RomSize(), s.words);
        EXPECT_EQ(part.RomPageCount(), s.pages);
        EXPECT_EQ(part.RomPointerType(), s.pointerType);
    }
}

// --- selection ------------------------------------------------------------------------------------

TEST_F(PartModel, AFailedSelectionLeavesNoPart) {
    // A good selection comes first, so that the checks below show its size, RAM, ports and fuses
    // really being dropped. On a model that never held a part they would prove little.
    select("PIC18F452");
    part.ResetTargetOptions();
    EXPECT_FALSE(part.SelectDevice("PIC18F999"));
    EXPECT_FALSE(part.IsDeviceSelected());
    EXPECT_EQ(part.DeviceName(), "");
    EXPECT_EQ(part.RomSize(), 0u);
    EXPECT_EQ(part.IcdType(), 0);
    EXPECT_EQ(freeRamBytes(), 0u);
    EXPECT_EQ(part.UsedRamCount(), 0);
    EXPECT_FALSE(part.PinExists(0xF81, 0));
    uint16_t mask, value;
    uint8_t word;
    EXPECT_FALSE(part.FindFuseKeyword("HS", mask, value, word));
    // With no part the option is just not matched; no search for a debugger record takes place
    // that could throw.
    EXPECT_FALSE(part.ParseDeviceOptions("ICD=TRUE"));
}

TEST_F(PartModel, NamesAreMatchedExactly) {
    EXPECT_FALSE(part.SelectDevice("pic18f452"));
    // Names that start with @ICD belong to debugger records, which share the file with the parts
    // but must not be selectable as one.
    EXPECT_FALSE(part.SelectDevice("@ICDF"));
    EXPECT_TRUE(part.SelectDevice("PIC18F452"));
    EXPECT_TRUE(part.IsDeviceSelected());
    EXPECT_FALSE(part.IsDeviceLocked());
    // Locking is a separate step; selecting a part does not lock it.
    part.LockDevice();
    EXPECT_TRUE(part.IsDeviceLocked());
}

TEST(FamilyProductNames, ByTheLowSevenBits) {
    const char* names[] = {"QOA", "QOE", "QOR", "QOI", "QOW", "QOV", "QOUXA"};
    for (uint8_t family = 0; family < 7; ++family) {
        EXPECT_EQ(FamilyProductName(family), names[family]);
        // The top bit of the family number is ignored, so 0x83 gives the same name as 3. Number 7
        // is past the seven names and gives an empty text.
        EXPECT_EQ(FamilyProductName(static_cast<uint8_t>(family | 0x80)), names[family]);
    }
    EXPECT_EQ(FamilyProductName(7), "");
}

// --- records made for the edge cases --------------------------------------------------------------

// A database holding copies of PIC18F452's record, changed by the tests, and debugger records.
class MadeDatabase : public PartModel {
protected:
    // Takes the place of the base SetUp without calling it, so no database is set until a test
    // calls write(). The keyword text is taken along with the record because the record's fuse
    // slots refer to keywords by their number in that text.
    void SetUp() override {
        DeviceDatabase staged(kStagedDatabase);
        ASSERT_TRUE(staged.FindDeviceRecord("PIC18F452", base));
        keywords = staged.keywordText();
    }
    // Builds a whole new file each time, with the keyword list first and then the records in the
    // order given. It ends by switching the model to that file, so the test has to select its part
    // again.
    void write(const std::vector<DeviceFileRecord>& records) {
        DeviceFileImage image = DeviceFileImage::newDatabase("made devices.dat");
        image.writeKeywordList(keywords);
        for (const DeviceFileRecord& r : records) image.writeRecord(image.recordCount(), r);
        image.save(folder.file("devices.dat"));
        useDatabase(folder.file("devices.dat"));
    }
    // Everything but the name and the debugger type stays as in the PIC18F452. The type selects
    // the debugger record by letter: type 2 goes with @ICDB, which is why the tests pair it with
    // the letter B.
    DEVICE_RECORD partNamed(const std::string& name, uint8_t debuggerType) const {
        DEVICE_RECORD r = base;
        r.setName(name);
        r.set(device_field::icd_type, debuggerType);
        return r;
    }
    // Makes a record whose reserved program memory starts at the given byte address, with 0 for
    // none.
    static DEBUGGER_RECORD debugger(char letter, uint32_t reservedFrom) {
        DEBUGGER_RECORD d;
        d.setName(std::string("@ICD") + letter);
        d.set(debugger_field::rrstart, reservedFrom);
        // Every slot is first marked as unused, so that only the two addresses set below count.
        for (int j = 0; j < DEBUGGER_RECORD::kReservedRamCount; ++j) d.setReservedRam(j, DEBUGGER_RECORD::kNoAddress);
        d.setReservedRam(0, 0x100);
        d.setReservedRam(1, 0x2000);  // past the map: ignored
        return d;
    }

    test::TempFolder folder;
    DEVICE_RECORD base;
    std::string keywords;
};

TEST_F(MadeDatabase, AMissingBankHasNoRam) {
    DEVICE_RECORD r = partNamed("T3", 0);
    // This byte of the record marks bank 3 as missing. A bank has 256 bytes, so the gap runs from
    // 0x300 to 0x3FF, and the checks look at both sides of each edge.
    r.bytes[3] = 1;
    write({r});
    select("T3");
    EXPECT_EQ(part.RamMap()[0x2FF], 0);
    EXPECT_EQ(part.RamMap()[0x300], 255);
    EXPECT_EQ(part.RamMap()[0x3FF], 255);
    EXPECT_EQ(part.RamMap()[0x400], 0);
}

TEST_F(MadeDatabase, IcdOnALargePartEndsProgramMemoryAtTheDebugger) {
    DEVICE_RECORD big = partNamed("TBIG", 2);
    // The size needs 17 bits and is split between a 16-bit word and a further byte.
    big.setMaxCodeSize(0x10000);  // word 532 = 0, byte 931 = 1
    write({debugger('B', 0x1FE00), big});
    select("TBIG");
    ASSERT_TRUE(part.ParseDeviceOptions("ICD=1"));
    EXPECT_EQ(part.RomSize(), 0xFF00u);
    // 0x1FE00 bytes are 0xFF00 words, which fit in the 16-bit word alone. The upper byte must be
    // cleared as well; left at 1 it would make the size 0x1FF00.
    EXPECT_EQ(part.record().bytes[931], 0);
    EXPECT_EQ(part.RamMap()[0x100], 255);
    EXPECT_TRUE(part.IsIcdReservedRam(0x100));
}

TEST_F(MadeDatabase, ADebuggerWithoutReservedProgramMemoryLeavesTheSize) {
    // A start of 0 means that the debugger reserves no program memory. Taken as an address it
    // would shrink the part to nothing. ICD mode is switched on all the same.
    write({debugger('B', 0), partNamed("TNOROM", 2)});
    select("TNOROM");
    ASSERT_TRUE(part.ParseDeviceOptions("ICD=TRUE"));
    EXPECT_TRUE(part.IcdMode());
    EXPECT_EQ(part.RomSize(), 16384u);
}

TEST_F(MadeDatabase, ADebuggerReservingPastThePartLeavesTheSize) {
    // 0x10000 bytes are 32768 words, beyond the part's 16384. The debugger may only lower the end
    // of program memory, never raise it.
    write({debugger('B', 0x10000), partNamed("TPAST", 2)});
    select("TPAST");
    ASSERT_TRUE(part.ParseDeviceOptions("ICD=TRUE"));
    EXPECT_EQ(part.RomSize(), 16384u);
}

TEST_F(MadeDatabase, AMissingDebuggerRecordIsAnErrorAndChangesNothing) {
    write({partNamed("TLOST", 2)});
    select("TLOST");
    try {
        // The record must be found before anything is switched, so that after the exception ICD
        // mode is still off and the size unchanged. The message holds the missing record's name in
        // quotes.
        part.ParseDeviceOptions("ICD=TRUE");
        FAIL() << "no error";
    } catch (const Ecerror& error) {
        EXPECT_EQ(error.code(), code::UnknownDeviceType);
        EXPECT_STREQ(error.what(), "\"@ICDB\"");
    }
    EXPECT_FALSE(part.IcdMode());
    EXPECT_EQ(part.RomSize(), 16384u);
}

TEST_F(MadeDatabase, RecordBytesOfTheSmallerAccessors) {
    DEVICE_RECORD r = partNamed("TBYTES", 0);
    r.set(device_field::programming_algorithm, 3);
    r.set(device_field::HAS_ROM_ACCESS, 1);
    r.set(device_field::has_motorcon, 1);
    r.set(device_field::device_base, 2431);
    r.set(device_field::ad_kind, 13);
    // The value has bits 0, 11 and 31 set, which are the three errata asked for below. Number 32
    // lies past the field and must answer false.
    r.set(device_field::errata, 0x80000801u);
    r.set(device_field::has_uart2, 1);
    // The record numbers port pins from 1 for A0, and adding 31743 gives the bit address: 23
    // becomes 31766, which is 0xF82 * 8 + 6.
    r.set(device_field::uartx1, 23);  // pin 6 of port C
    r.set(device_field::uartr1, 24);
    r.set(device_field::uartx2, 50);
    r.set(device_field::uartr2, 51);
    r.setInterruptSources(0x000000000406ull);
    write({r});
    select("TBYTES");
    EXPECT_EQ(part.FlashWriteSize(), 8);
    EXPECT_EQ(part.FlashEraseSize(), 64);
    EXPECT_EQ(part.PowerPwmChannels(), 6);
    EXPECT_EQ(part.AnalogSelectAddress(), 145);
    EXPECT_TRUE(part.HasErratum(0));
    EXPECT_TRUE(part.HasErratum(11));
    EXPECT_TRUE(part.HasErratum(31));
    EXPECT_FALSE(part.HasErratum(1));
    EXPECT_FALSE(part.HasErratum(32));
    EXPECT_TRUE(part.IsHardwareUartPins(0xF82 * 8 + 6, 0xF82 * 8 + 7));
    // The second UART's pins convert in the same way: 50 and 51 become bits 1 and 2 of 0xF86, port
    // G.
    EXPECT_TRUE(part.IsHardwareUartPins(50 + 31743, 51 + 31743));
    // The order of the pins matters; the right two the wrong way round are no hardware UART.
    EXPECT_FALSE(part.IsHardwareUartPins(0xF82 * 8 + 7, 0xF82 * 8 + 6));
    EXPECT_EQ(part.GetInterruptSet(), 0x406ull);

    // Sizes expected for each write type. Types 0, 6 and 12 have none and give 0 for both.
    const struct {
        uint8_t type, write, erase;
    } writeTypes[] = {{0, 0, 0},  {1, 2, 2},   {2, 8, 8},    {5, 8, 64}, {6, 0, 0},
                      {9, 8, 64}, {10, 8, 64}, {11, 16, 16}, {12, 0, 0}};
    // Without a self-write scheme in the record (the 18F452's copy has one) the write type decides.
    r.set(device_field::flash_write_block, 0);
    r.set(device_field::flash_erase_block, 0);
    for (const auto& w : writeTypes) {
        r.set(device_field::programming_algorithm, w.type);
        // The model works on the record read at selection, so a change to r counts only after it
        // is written and selected again.
        write({r});
        select("TBYTES");
        EXPECT_EQ(part.FlashWriteSize(), w.write) << int(w.type);
        EXPECT_EQ(part.FlashEraseSize(), w.erase) << int(w.type);
    }
    // A self-write scheme in the record wins over the write type's sizes.
    r.set(device_field::flash_write_block, 64);
    r.set(device_field::flash_erase_block, 1024);
    write({r});
    select("TBYTES");
    EXPECT_EQ(part.FlashWriteSize(), 64);
    EXPECT_EQ(part.FlashEraseSize(), 1024);
    // A part that cannot reach its own program memory has no write scheme, whatever algorithm a
    // programmer writes it with (the 16F84A's is "16f8xa").
    r.set(device_field::flash_write_block, 0);
    r.set(device_field::flash_erase_block, 0);
    // Type 11 gave 16 and 16 in the table above. Here the same type has to answer 0, because the
    // part's access to its own program memory is switched off in the next line.
    r.set(device_field::programming_algorithm, 11);
    r.set(device_field::HAS_ROM_ACCESS, 0);
    write({r});
    select("TBYTES");
    EXPECT_EQ(part.FlashWriteSize(), 0);
    EXPECT_EQ(part.FlashEraseSize(), 0);
}

TEST_F(MadeDatabase, FuseWordCountIgnoresWord255) {
    DEVICE_RECORD r = partNamed("TFUSE", 0);
    // The slots copied from the PIC18F452 are emptied first, so that only the ones set below can
    // add a fuse word.
    for (int i = 1; i <= kPic18Slots; ++i) r.setKeywordSlot(i, KEYWORD_SLOT());
    // A slot holds the keyword's number, its mask, its value and its fuse word.
    r.setKeywordSlot(1, {1, 0x01, 0x01, 1});
    r.setKeywordSlot(2, {2, 0x02, 0x00, 255});
    r.setKeywordSlot(3, {3, 0x04, 0x04, 2});
    write({r});
    select("TFUSE");
    EXPECT_EQ(part.FuseWordCount(), 2);

    // With the only keyword of word 1 gone, just word 2 is left besides 255. The answer drops to
    // 1, so it is the number of words in use and not the highest word number.
    r.setKeywordSlot(1, KEYWORD_SLOT());
    write({r});
    select("TFUSE");
    EXPECT_EQ(part.FuseWordCount(), 1);
}

TEST_F(MadeDatabase, ReservedKeywordsSetTheirBitsInTheirOwnWordOnly) {
    DEVICE_RECORD r = partNamed("TRES", 0);
    for (int i = 1; i <= kPic18Slots; ++i) r.setKeywordSlot(i, KEYWORD_SLOT());
    // Each name in the list ends with a zero byte. The new one comes last and numbers start at 1,
    // so its number equals the count of names.
    keywords += std::string("RESERVED") + '\0';
    const auto reserved = static_cast<uint8_t>(KeywordNames(keywords).size());
    r.setKeywordSlot(1, {1, 0x00F0, 0x0010, 1});
    r.setKeywordSlot(2, {reserved, 0x0030, 0x0020, 1});
    r.setKeywordSlot(3, {reserved, 0x0080, 0x0000, 2});
    r.setKeywordSlot(4, {2, 0x0003, 0x0003, 2});
    write({r});
    select("TRES");
    // The ordinary keyword sets its whole mask, 0xF0. The reserved one then puts 0x20 into its own
    // bits 0x30, which gives 0xE0. Bit 0x80 survives because the reserved slot that clears it
    // belongs to word 2.
    EXPECT_EQ(part.FuseWordDefault(1), 0x00E0);
    EXPECT_EQ(part.FuseWordDefault(2), 0x0003);
}

}  // namespace
}  // namespace zul::compiler
