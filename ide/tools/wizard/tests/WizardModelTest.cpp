// The new-project wizard's model on the staged device database: the part list, what a part change
// resets, the General page's lines, the names of the new files, the files themselves against golden
// copies, their compiling with zulc, and the code style in qev.ini.
#include "WizardModel.h"

#include "IniFile.h"
#include "TempFolder.h"
#include "Gpsim.h"
#include "HexFile.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace zul {
namespace {

using testing::readFile;
using testing::TempFolder;

// Both roots end in a slash because the tests append relative names to them directly, as in kStage
// + "mivc/"; without it the two parts of a path would run together.
const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";
const std::string kGolden = std::string(ZUL_SOURCE_DIR) + "/ide/tools/wizard/tests/golden/";

class WizardModelTest : public ::testing::Test {
protected:
    // Builds a model the way the wizard needs it: part list, then descriptions, then the part
    // name, and last UpdateGeneralPage, which reads model.part and fails while it is empty. The
    // checks are EXPECT and not ASSERT because a fatal gtest assertion can only stand in a
    // function that returns void, so a model comes back even after a failed step.
    WizardModel modelFor(const std::string& part) {
        WizardModel model;
        LoadWizardParts(model, database);
        std::string error;
        EXPECT_TRUE(LoadWizardDescriptions(model, kStage + "mivc/", &error)) << error;
        model.part = part;
        EXPECT_TRUE(UpdateGeneralPage(model, database)) << part;
        return model;
    }
    bool contains(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }

    // gtest constructs a new fixture object for each TEST_F, so a test gets its own database
    // object and its own folder, and files written by one test cannot reach another.
    DeviceDatabase database{kStage + "utils/devices.dat"};
    TempFolder folder;
};

TEST_F(WizardModelTest, ListsTheTwelveFourteenBitAndPic18PartsInFileOrder) {
    WizardModel model;
    LoadWizardParts(model, database);
    std::vector<std::string> expected;
    // The expected list is gathered by walking the database with a mask of the three families, so
    // the comparison below covers the order of the names as well as their presence. The callback
    // returns true to go on to the next record.
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            expected.push_back(r.name());
            return true;
        },
        familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18));
    EXPECT_EQ(model.partNames, expected);
    // Two empty lists would also compare equal; these three names, one from each family, prove
    // that the walk found records at all.
    for (const char* part : {"PIC18F452", "PIC16F877A", "PIC12F509"})
        EXPECT_TRUE(contains(model.partNames, part)) << part;
    // Looks each listed name up again on its own, so a name that cannot be found or a part of
    // another family is caught independently of the mask. The lookup is an ASSERT because the
    // family check reads the record it fills.
    for (const std::string& name : model.partNames) {
        DEVICE_RECORD record;
        ASSERT_TRUE(database.FindDeviceRecord(name, record)) << name;
        EXPECT_TRUE(record.family() == Family12Bit || record.family() == Family14Bit || record.isPic18()) << name;
    }
    // The database has no PIC16C74: the wizard starts without a part and will not generate.
    EXPECT_FALSE(contains(model.partNames, "PIC16C74"));
    EXPECT_EQ(model.part, "");
    // With an empty part the update reports failure, yet the clock still holds its 20 MHz default.
    // GenerateProject then refuses with a message for the user and leaves no main.c behind.
    EXPECT_FALSE(UpdateGeneralPage(model, database));
    EXPECT_EQ(model.clock, 20000000);
    std::string error;
    EXPECT_FALSE(GenerateProject(model, folder / "main.c", kStage + "mivc/", "", &error));
    EXPECT_EQ(error, "Choose a part for the new project");
    EXPECT_FALSE(testing::fileExists(folder / "main.c"));
}

TEST_F(WizardModelTest, APartChangeResetsThePagesThatDependOnThePart) {
    // One row holds what a part change must leave in the model: the pin count, the default pins
    // for RS-232 and I2C, which check boxes are offered, the CCP units and whether the voltage
    // reference is enabled. An empty pin name means that no default was found.
    struct Case {
        const char* part;
        size_t pins;
        const char *xmit, *rcv, *sda, *scl;
        bool icd, sixteenBit;
        std::vector<std::string> ccps;
        bool vref;
    } cases[] = {
        {"PIC18F452", 34, "C6", "C7", "C4", "C3", true, false, {"CCP1", "CCP2"}, false},
        {"PIC16F877A", 33, "C6", "C7", "C4", "C3", true, true, {"CCP1", "CCP2"}, true},
        // GPIO is port B: neither preferred pin exists, so a choice falls where the second name would
        // stand; past the end there is none.
        {"PIC12F509", 6, "B0", "B0", "", "", false, false, {}, false},
        {"PIC16F84A", 13, "A3", "A2", "B6", "B7", false, false, {}, false},
    };
    for (const Case& c : cases) {
        // The model is built by hand and not by modelFor, which would already run the update for
        // the part. The choices have to be spoiled before the first update, since a repeated
        // update for an unchanged part can keep them, as the interrupt marks show.
        WizardModel model;
        LoadWizardParts(model, database);
        model.part = c.part;
        // These values differ from the ones expected after the update, so the checks below prove a
        // reset and not merely that the model started out with its defaults.
        model.noWdt = false;
        model.wdtButton = 5;
        model.t0Resolution = 4;
        model.comms.dataBits = 3;
        // Set for all four parts although only the PIC16F877A offers it. The header check at the
        // end of the loop thereby shows that the offer decides about the "#device *=16" line, and
        // that a mark left over from another part does no harm.
        model.enable16 = true;
        ASSERT_TRUE(UpdateGeneralPage(model, database)) << c.part;
        EXPECT_EQ(model.record->name(), c.part);
        EXPECT_EQ(model.pinNames.size(), c.pins) << c.part;
        EXPECT_TRUE(std::is_sorted(model.pinNames.begin(), model.pinNames.end())) << c.part;
        EXPECT_EQ(model.comms.xmit, c.xmit) << c.part;
        EXPECT_EQ(model.comms.rcv, c.rcv) << c.part;
        EXPECT_EQ(model.comms.sda, c.sda) << c.part;
        EXPECT_EQ(model.comms.scl, c.scl) << c.part;
        // dataBits is an index into kRs232DataBits, not a number of bits. The check goes through
        // the table so that it holds the text "8" whatever its position, and at() throws if the
        // index is out of range.
        EXPECT_EQ(kRs232DataBits.at(static_cast<size_t>(model.comms.dataBits)), "8") << c.part;
        EXPECT_EQ(model.comms.parity, 0);
        EXPECT_EQ(model.comms.line, -1);
        EXPECT_TRUE(model.noWdt);
        EXPECT_EQ(model.wdtButton, 0);
        EXPECT_EQ(model.t0Resolution, 0) << "Timer 0 resolution \"1\"";
        EXPECT_EQ(model.icdOffered, c.icd) << c.part;
        EXPECT_EQ(model.sixteenBitOffered, c.sixteenBit) << c.part;
        EXPECT_TRUE(model.enable16) << "a check mark outlives the part change";
        EXPECT_EQ(model.ccpList, c.ccps) << c.part;
        // The CCP controls are usable exactly when the part has at least one CCP unit: true for
        // the two parts with CCP1 and CCP2, false for the PIC12F509 and PIC16F84A.
        EXPECT_EQ(model.ccpEnabled, !c.ccps.empty());
        EXPECT_EQ(model.vrefEnabled, c.vref) << c.part;
        // "#device *=16" only where the part's RAM reaches 0x120 (on PIC18 byte 288 is no RAM map).
        const std::string header = GeneralSection(model, WizardSection::Header);
        EXPECT_EQ(header.find("#device *=16") != std::string::npos, c.sixteenBit) << c.part;
        EXPECT_EQ(GeneralSection(model, WizardSection::BeforeMain), "");
        EXPECT_EQ(GeneralSection(model, WizardSection::InMain), "");
    }
}

TEST_F(WizardModelTest, FuseChoicesGroupKeywordsByMaskAndWord) {
    WizardModel model = modelFor("PIC18F452");
    // Finds the control that holds a keyword, or null if none does. The pointer leads into
    // model.fuses.controls, so it is good only as long as that vector is not rebuilt, for instance
    // by a part change.
    const auto control = [&](const std::string& keyword) -> const FuseControl* {
        for (const FuseControl& c : model.fuses.controls)
            if (std::find(c.entries.begin(), c.entries.end(), keyword) != c.entries.end()) return &c;
        return nullptr;
    };
    // A missing control has to end the test here, because the next lines dereference the result
    // without asking again.
    ASSERT_NE(control("PROTECT"), nullptr);
    EXPECT_EQ(control("PROTECT")->entries, (std::vector<std::string>{"PROTECT", "NOPROTECT"}));
    // A keyword and its negation form a check box, with list false. Larger groups under one mask,
    // such as the eight oscillator keywords, form a list from which one is chosen.
    EXPECT_FALSE(control("PROTECT")->list);
    EXPECT_EQ(control("BROWNOUT")->entries, (std::vector<std::string>{"BROWNOUT", "NOBROWNOUT"}));
    EXPECT_TRUE(control("HS")->list);
    EXPECT_EQ(control("HS")->entries.size(), 8u);
    EXPECT_TRUE(control("BORV20")->list);
    // The watchdog keywords get no control among the fuses, because noWdt and wdtButton hold that
    // choice and GeneralSection puts it at the front of the "#fuses" line. A control here would
    // let the line name the watchdog twice.
    for (const char* left : {"WDT", "NOWDT", "WDT1", "WDT128"}) EXPECT_EQ(control(left), nullptr) << left;
    // Erased configuration words: RC_IO, NOPROTECT (unchecked, so only with unchecked ones), BROWNOUT.
    const std::string all = model.fuses.Selected(true);
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "begins with this text". The same idiom serves for the other prefix checks in these tests.
    EXPECT_EQ(all.rfind("RC_IO, NOOSCSEN, NOPUT, BROWNOUT, BORV20, ", 0), 0u) << all;
    EXPECT_NE(all.find("NOPROTECT"), std::string::npos);
    EXPECT_EQ(model.fuses.Selected(false).find("NOPROTECT"), std::string::npos);
    // Selecting HS replaces RC_IO within the oscillator list, so the line now begins with HS.
    // Selecting PROTECT checks its box, which brings it into the line even without the unchecked
    // ones. A keyword that no control holds is ignored and disturbs neither choice.
    model.fuses.Select("HS");
    model.fuses.Select("PROTECT");
    model.fuses.Select("NOSUCHFUSE");
    EXPECT_EQ(model.fuses.Selected(true).rfind("HS, ", 0), 0u);
    EXPECT_NE(model.fuses.Selected(false).find("PROTECT"), std::string::npos);

    // Captions are the descriptions of fuses.txt: a check box shows its keyword's, a list one per item.
    EXPECT_EQ(control("PROTECT")->captions, (std::vector<std::string>{"Code protected from reads"}));
    const FuseControl* oscillator = control("HS");
    // In a list, captions run parallel to entries: the index of a keyword is also the index of its
    // description. If HS were not found, the index would be the size of entries and at() would
    // throw instead of reading past the end.
    const size_t hs = static_cast<size_t>(std::find(oscillator->entries.begin(), oscillator->entries.end(), "HS") -
                                          oscillator->entries.begin());
    EXPECT_EQ(oscillator->captions.at(hs), "HS oscillator");

    // 12-bit parts offer no fuse choices: the line holds the watchdog alone.
    EXPECT_TRUE(modelFor("PIC12F509").fuses.controls.empty());
}

TEST_F(WizardModelTest, GeneralLinesFollowTheChoices) {
    WizardModel model = modelFor("PIC18F452");
    model.noWdt = false;
    model.wdtButton = 3;
    model.clock = 4000000;
    model.delayWdt = true;
    model.enableIcd = true;
    std::string header = GeneralSection(model, WizardSection::Header);
    // Comparing everything before "#fuses" as a whole fixes the order of the lines and also shows
    // that no further line slips in between.
    EXPECT_EQ(header.substr(0, header.find("#fuses")),
              "#device ICD=TRUE\r\n#device adc=8\r\n#use delay(clock=4000000,RESTART_WDT)\r\n");
    // Button 3 gives WDT8 on this PIC18, written after WDT and ahead of the keywords that come
    // from the fuse controls.
    EXPECT_EQ(header.substr(header.find("#fuses")).rfind("#fuses WDT,WDT8, RC_IO, ", 0), 0u) << header;

    // Assigning a fresh model drops the earlier choices along with the part, which is why the
    // expected header has no ICD line, no RESTART_WDT and the 20 MHz clock again.
    model = modelFor("PIC16F877A");
    model.noWdt = false;
    model.enable16 = true;
    header = GeneralSection(model, WizardSection::Header);
    EXPECT_EQ(header.rfind("#device *=16\r\n#device adc=8\r\n#use delay(clock=20000000)\r\n#fuses WDT,RC, ", 0), 0u)
        << header;
    EXPECT_EQ(header.find("WDT8"), std::string::npos);
}

TEST_F(WizardModelTest, TheInterruptListHoldsThePartsSourcesAndKeepsItsMarksUntilThePartChanges) {
    WizardModel model = modelFor("PIC18F452");
    std::vector<std::string> names;
    for (const InterruptChoice& source : model.interrupts) names.push_back(source.name);
    EXPECT_EQ(names.front(), "RTCC");
    EXPECT_TRUE(contains(names, "TIMER1"));
    EXPECT_TRUE(contains(names, "RDA"));
    EXPECT_FALSE(contains(names, "TIMER4")) << "the 18F452 has no timer 4";
    for (const InterruptChoice& source : model.interrupts) EXPECT_FALSE(source.checked);
    EXPECT_EQ(model.interrupts.front().description, "Timer 0 (RTCC) overflow");
    model.interrupts.front().checked = true;
    ASSERT_TRUE(UpdateGeneralPage(model, database));  // the same part again: marks stay
    EXPECT_TRUE(model.interrupts.front().checked);
    // The lists of both parts begin with RTCC. That its mark is gone shows that the list is made
    // anew for another part and that marks are not carried over by name.
    model.part = "PIC16F877A";
    ASSERT_TRUE(UpdateGeneralPage(model, database));
    EXPECT_FALSE(model.interrupts.front().checked);
    EXPECT_EQ(model.interrupts.front().name, "RTCC");
    model.part = "PIC12F509";
    ASSERT_TRUE(UpdateGeneralPage(model, database));
    EXPECT_TRUE(model.interrupts.empty()) << "12-bit parts have no interrupts";
}

TEST(WizardInterrupts, CheckedSourcesGetAHandlerAndAreEnabled) {
    // The fields are name, description and mark. RB stays unmarked to prove that it is left out,
    // and "ext" is in lower case because the two sections treat the spelling differently.
    InterruptChoices sources = {{"TIMER1", "", true}, {"RB", "", false}, {"ext", "", true}};
    // The handler keeps the name as it is spelled, so "ext" gives #int_ext and ext_isr. The second
    // argument is the brace style: false puts the brace on its own line and leaves a space after
    // the parentheses, true puts it on the line of the name.
    EXPECT_EQ(InterruptsSection(sources, false, WizardSection::BeforeMain),
              "#int_TIMER1\r\nTIMER1_isr() \r\n{\r\n\r\n}\r\n\r\n#int_ext\r\next_isr() \r\n{\r\n\r\n}\r\n\r\n");
    EXPECT_EQ(InterruptsSection(sources, true, WizardSection::BeforeMain),
              "#int_TIMER1\r\nTIMER1_isr() {\r\n\r\n}\r\n\r\n#int_ext\r\next_isr() {\r\n\r\n}\r\n\r\n");
    // Here the name goes to upper case, so "ext" becomes INT_EXT. The GLOBAL line comes after the
    // sources, so interrupts are let through only once the single sources have been enabled.
    EXPECT_EQ(
        InterruptsSection(sources, false, WizardSection::InMain),
        "   enable_interrupts(INT_TIMER1);\r\n   enable_interrupts(INT_EXT);\r\n   enable_interrupts(GLOBAL);\r\n");
    EXPECT_EQ(InterruptsSection(sources, false, WizardSection::Header), "");
    // None checked: no handler and no enable line, not even the global one.
    for (InterruptChoice& source : sources) source.checked = false;
    for (const WizardSection section : {WizardSection::Header, WizardSection::BeforeMain, WizardSection::InMain})
        EXPECT_EQ(InterruptsSection(sources, false, section), "");
}

TEST(WizardHeaderFiles, IncludeLinesComeInTheirOwnOrder) {
    struct Case {
        // A std::set iterates alphabetically, with stddef.h before stdio.h, while the expected
        // text has stdio.h first. The order of the lines therefore comes from the section builder
        // and not from the set.
        std::set<std::string> checked;
        const char *header, *beforeMain;
    } cases[] = {
        {{}, "", ""},
        {{"stdio.h", "stddef.h", "assert.h"},
         "",
         "  #include <assert.h>\r\n  #include <stdio.h>\r\n  #include <stddef.h>\r\n"},
        {{"smtp.h"}, "", ""},
        {{"stdlibm.h"}, "", ""},  // stdlibm.h only with dynamic memory
        {{"stdlibm.h", "Dynamic memory", "ZERO_RAM", "string.h"},
         "  #USE DYNAMIC_MEMORY\r\n",
         "  #include <string.h>\r\n  #ZERO_RAM\r\n  #include <stdlibm.h>\r\n"},
        {{"math.h", "setjmp.h", "s7600.h", "locale.h", "limits.h", "float.h", "errno.h", "ctype.h", "stdlib.h"},
         "",
         "  #include <ctype.h>\r\n  #include <errno.h>\r\n  #include <float.h>\r\n  #include <limits.h>\r\n"
         "  #include <locale.h>\r\n  #include <math.h>\r\n  #include <s7600.h>\r\n  #include <setjmp.h>\r\n"
         "  #include <stdlib.h>\r\n"},
    };
    for (const Case& c : cases) {
        HeaderFileChoices choices;
        choices.checked = c.checked;
        EXPECT_EQ(HeaderFilesSection(choices, WizardSection::Header), c.header);
        EXPECT_EQ(HeaderFilesSection(choices, WizardSection::BeforeMain), c.beforeMain);
        EXPECT_EQ(HeaderFilesSection(choices, WizardSection::InMain), "");
    }
}

TEST(WizardAdc, WidthsFollowTheConverterKind) {
    // Pairs of converter kind and width in bits. Kinds without a width of their own, such as 200,
    // fall back to 8.
    const std::pair<int, int> widths[] = {{0, 8},   {1, 8},   {4, 10},  {5, 16},  {6, 12},  {7, 11}, {8, 12}, {9, 10},
                                          {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}, {16, 8}, {200, 8}};
    for (const auto& [kind, width] : widths) EXPECT_EQ(AdcBitWidth(static_cast<uint8_t>(kind)), width) << kind;
    // The last entry is the full scale of a result shifted to the top of 16 bits: 255 * 256 =
    // 65280 for 8 bits and 1023 * 64 = 65472 for 10 bits. An 8-bit converter has no middle entry,
    // since its own width is already the first one.
    EXPECT_EQ(AdcBitsItems(8), (std::vector<std::string>{"Units: 0-255", "Units: 0-65280"}));
    EXPECT_EQ(AdcBitsItems(10), (std::vector<std::string>{"Units: 0-255", "Units: 0-1023", "Units: 0-65472"}));
}

// "#device adc=" once the Analog page offers port configurations (QEV.HT has a section for the
// part's converter): 8 for the first width, 16 for the last, the converter's own width between.
TEST_F(WizardModelTest, TheAdcLineFollowsTheChosenWidth) {
    WizardModel model = modelFor("PIC18F452");
    EXPECT_EQ(model.adcBitsItems.size(), 3u) << "a 10-bit converter";
    // The "#device adc=" line depends on the choice only when the part has port configurations, so
    // without them the loop below would test nothing useful.
    ASSERT_FALSE(model.analog.description.ports.empty());
    const std::pair<int, const char*> cases[] = {
        {0, "#device adc=8\r\n"}, {1, "#device adc=10\r\n"}, {2, "#device adc=16\r\n"}};
    for (const auto& [choice, line] : cases) {
        // adcBits is an index into adcBitsItems: for this 10-bit converter 0, 1 and 2 stand for 8,
        // 10 and 16 bits. Neither ICD nor 16-bit pointers are chosen, so the adc line is all that
        // precedes "#use delay".
        model.adcBits = choice;
        const std::string header = GeneralSection(model, WizardSection::Header);
        EXPECT_EQ(header.substr(0, header.find("#use delay")), line);
    }
    model = modelFor("PIC16F877A");  // A/D kind "10 Bit": the widths of a 10-bit converter
    EXPECT_EQ(model.adcBitsItems.size(), 3u);
    model.adcBits = 1;
    const std::string header = GeneralSection(model, WizardSection::Header);
    EXPECT_EQ(header.substr(0, header.find("#use delay")), "#device adc=10\r\n");
    // No converter, or a converter kind no section describes: no choices, no line.
    for (const char* part : {"PIC16F628A", "PIC16F737", "PIC12C671"}) {
        model = modelFor(part);
        EXPECT_TRUE(model.analog.description.ports.empty()) << part;
        EXPECT_EQ(GeneralSection(model, WizardSection::Header).find("#device adc"), std::string::npos) << part;
        EXPECT_EQ(PageSection(model, "Analog", WizardSection::InMain), "") << part;
    }
}

TEST(WizardNames, ComeFromTheFileNameNotItsFolder) {
    // Only the part after the last slash is searched for an extension, so the dots in "v1.2" and
    // "x.cfg" do not count. A name without one gets ".c"; "c" and "cpp" are cut off to form the
    // base; "txt" stays in the base, which makes the header "notes.txt.h" and leaves the extension
    // empty.
    struct Case {
        const char *chosen, *source, *header, *base, *extension;
    } cases[] = {
        {"/w/test", "/w/test.c", "/w/test.h", "/w/test", "c"},
        {"/w/test.c", "/w/test.c", "/w/test.h", "/w/test", "c"},
        {"/w/notes.txt", "/w/notes.txt", "/w/notes.txt.h", "/w/notes.txt", ""},
        {"/w/v1.2/test", "/w/v1.2/test.c", "/w/v1.2/test.h", "/w/v1.2/test", "c"},
        {"/w/x.cfg/notes.txt", "/w/x.cfg/notes.txt", "/w/x.cfg/notes.txt.h", "/w/x.cfg/notes.txt", ""},
        {"/w/x.cfg/main.c", "/w/x.cfg/main.c", "/w/x.cfg/main.h", "/w/x.cfg/main", "c"},
        {"/w/tool.cpp", "/w/tool.cpp", "/w/tool.h", "/w/tool", "cpp"},
        {"relative", "relative.c", "relative.h", "relative", "c"},
    };
    for (const Case& c : cases) {
        const WizardFileNames names = WizardNames(c.chosen);
        EXPECT_EQ(names.source, c.source) << c.chosen;
        EXPECT_EQ(names.header, c.header) << c.chosen;
        EXPECT_EQ(names.base, c.base) << c.chosen;
        EXPECT_EQ(names.extension, c.extension) << c.chosen;
    }
}

TEST(WizardViewCode, PutsEachNonEmptySectionUnderItsHeading) {
    EXPECT_EQ(ViewCodeText("", "", ""), "");
    // Each heading has a blank line before and after it, and an empty section drops its heading
    // too, so the text for three empty sections is empty as well.
    EXPECT_EQ(ViewCodeText("#a\r\n", "", "   b;\r\n"),
              "\r\nInserted into .h file:\r\n\r\n#a\r\n\r\nInserted into .c file in main():\r\n\r\n   b;\r\n");
    EXPECT_EQ(ViewCodeText("", "x\r\n", ""), "\r\nInserted into .c file before main():\r\n\r\nx\r\n");
}

// The files of a new project at the pages' defaults, against golden copies (the folder of the new
// project stands as "@FOLDER@"); the project compiles whole, as generated, with the part's compiler,
// carries the configuration word of its fuses and runs on the simulated part to the SLEEP that ends
// main.
TEST_F(WizardModelTest, GeneratedFilesEqualTheGoldenCopiesAndCompile) {
    struct Case {
        const char* part;
        bool sameLine;
        const char* compiler;
        const char* gpsimPart;
        // HEX files count bytes. The PIC18 configuration bytes have byte addresses already, but
        // the 14-bit configuration word at 0x2007 lies at 0x2007 * 2 = 0x400E with its low byte
        // first, so 0x3FFB reads as 0xFB there and 0x3F at 0x400F. On the 12-bit part word 0xFFF
        // becomes 0x1FFE in the same way.
        std::vector<std::pair<uint32_t, uint8_t>> config;  // HEX byte address, value
    } cases[] = {
        {"PIC18F452",
         false,
         "+FH",
         "p18f452",
         {{0x300001, 0x27},    // RC_IO, NOOSCSEN
          {0x300002, 0x0F},    // NOPUT, BROWNOUT, BORV20
          {0x300003, 0x0E},    // NOWDT, WDT128
          {0x300005, 0x01},    // CCP2MX
          {0x300006, 0x85}}},  // STVREN, LVP, NODEBUG
        // RC, NOWDT, NOPUT, BROWNOUT, LVP, NOCPD, NOWRT, NODEBUG, NOPROTECT, the bits no keyword sets
        // erased (gpasm's word for these settings): 0x3FFB.
        {"PIC16F877A", true, "+FM", "p16f877a", {{0x400E, 0xFB}, {0x400F, 0x3F}}},
        // NOWDT on the erased word: 0xFFB at word 0xFFF.
        {"PIC12F509", false, "+FB", "p12f509", {{0x1FFE, 0xFB}, {0x1FFF, 0x0F}}},
    };
    for (const Case& c : cases) {
        const std::string project = folder.makeFolder(c.part);
        WizardModel model = modelFor(c.part);
        model.sameLineBraces = c.sameLine;
        // The chosen name has no extension, so WizardNames supplies the ".c", and the golden files
        // cover that path too. makeFolder returns the path with its closing slash, which the
        // joined names here rely on.
        const WizardFileNames names = WizardNames(project + "main");
        std::string error;
        ASSERT_TRUE(GenerateProject(model, names.source, kStage + "mivc/", "/usr/include/zul;", &error)) << error;
        for (const char* file : {"main.c", "main.h", "main.pjt"}) {
            std::string actual = readFile(project + file);
            // The temporary folder's path can differ from run to run and would never match a
            // stored copy. The loop ends because the replacement does not contain the path it
            // replaces; it puts the slash back that project ends with.
            for (size_t at; (at = actual.find(project)) != std::string::npos;)
                actual.replace(at, project.size(), "@FOLDER@/");
            const std::string golden = kGolden + c.part + "/" + file;
            EXPECT_EQ(actual, readFile(golden)) << golden;
            // On a mismatch the generated text is kept in the test's build folder, with the folder
            // already replaced, so it can be compared directly with the golden copy. Binary mode
            // keeps the CR LF line ends as they were generated.
            if (actual != readFile(golden)) {
                std::ofstream(std::string(ZUL_TEST_BINARY_DIR) + "/" + c.part + "-" + file, std::ios::binary) << actual;
            }
        }
        // Compiles the untouched files in the project's folder with a limit of 60 seconds. A
        // failure ends the test with the compiler's error file, since the HEX file and the listing
        // read below would not be there.
        const testing::ToolRun run = testing::runTool({kStage + "zulc/zulc", c.compiler, names.source}, project,
                                                      std::chrono::milliseconds(60000));
        ASSERT_EQ(run.exitStatus, 0) << c.part << ": " << readFile(project + "main.err");
        const testing::HexImage hex = testing::readHex(project + "main.hex");
        for (const auto& [address, value] : c.config) {
            // Checked first because at() throws on an absent address; this way the message names
            // the part and the address.
            ASSERT_TRUE(hex.count(address)) << c.part << " " << std::hex << address;
            EXPECT_EQ(hex.at(address), value) << c.part << " " << std::hex << address;
        }
        const std::string listing = readFile(project + "main.lst");
        // Captures the four hex digits in front of the first SLEEP in the listing. They are parsed
        // as base 16 and become the breakpoint, so an exception from the simulator run means that
        // the program did not get there.
        const std::regex sleep(R"(\n([0-9A-F]{4}):  SLEEP)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(listing, m, sleep)) << listing;
        EXPECT_NO_THROW(testing::cyclesAtBreakpoints(
            project + "main.hex", c.gpsimPart, {static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16))}, 1, 100000))
            << c.part;
    }
}

// The header's first line includes the part's own header as the part headers are named: a PIC part
// without its "PIC" (16F877A.h), a part whose name has no "PIC" in front whole (MCV08A.h), never a
// name cut to its digits.
TEST_F(WizardModelTest, TheHeaderIncludesThePartsOwnHeader) {
    for (const auto& [part, header] : {std::pair{"PIC16F877A", "16F877A.h"}, std::pair{"MCV08A", "MCV08A.h"}}) {
        // The model is const: generating a project reads the choices and leaves them as they are.
        const WizardModel model = modelFor(part);
        const std::string project = folder.makeFolder(part);
        std::string error;
        ASSERT_TRUE(GenerateProject(model, project + "main.c", kStage + "mivc/", "", &error)) << error;
        EXPECT_EQ(readFile(project + "main.h").rfind(std::string("#include <") + header + ">\r\n", 0), 0u) << part;
        // The include line alone could name a file that does not exist; this proves that the
        // staged devices folder really holds that header.
        EXPECT_TRUE(std::filesystem::exists(kStage + "devices/" + header)) << header;
    }
}

// Handlers and enable lines of checked interrupts, and ZERO_RAM, compile whole, as generated, with the
// PIC18 and 14-bit compilers.
TEST_F(WizardModelTest, AProjectWithInterruptsAndHeadersCompiles) {
    for (const auto& [part, option] : {std::pair{"PIC18F452", "+FH"}, std::pair{"PIC16F877A", "+FM"}}) {
        WizardModel model = modelFor(part);
        // One part uses each brace style, so the handlers of both styles go through a compiler.
        model.sameLineBraces = std::string(part) == "PIC16F877A";
        for (InterruptChoice& source : model.interrupts)
            source.checked = source.name == "TIMER1" || source.name == "RB";
        model.headerFiles.checked = {"ZERO_RAM"};
        const std::string project = folder.makeFolder(part);
        std::string error;
        ASSERT_TRUE(GenerateProject(model, project + "main.c", kStage + "mivc/", "", &error)) << error;
        const std::string source = readFile(project + "main.c");
        EXPECT_NE(source.find("#int_TIMER1\r\n"), std::string::npos) << source;
        EXPECT_NE(source.find("   enable_interrupts(INT_RB);\r\n"), std::string::npos);
        // Finds the last enable line of a single source and steps past its CR LF.
        // "enable_interrupts(GLOBAL" does not contain "INT_", so the backward search cannot stop
        // at it, and the global line has to begin exactly at this position.
        const size_t afterLastSource = source.find("\r\n", source.rfind("   enable_interrupts(INT_")) + 2;
        EXPECT_EQ(source.find("   enable_interrupts(GLOBAL);\r\n"), afterLastSource) << source;
        const testing::ToolRun run = testing::runTool({kStage + "zulc/zulc", option, project + "main.c"}, project,
                                                      std::chrono::milliseconds(60000));
        EXPECT_EQ(run.exitStatus, 0) << part << ": " << readFile(project + "main.err");
    }
}

// A PIC18F452 project with Timer 0 divided by 8, Timer 2 divided by 4 with period 249 and postscale
// 10, CCP1 as PWM and RS-232 at 9600 baud compiles as generated and sets the part's registers to
// what these choices mean (gpsim's register dump after main has run).
TEST_F(WizardModelTest, APic18ProjectWithTimersPwmAndRs232SetsTheRegisters) {
    WizardModel model = modelFor("PIC18F452");
    // The resolution and the divisor are indexes into the page's choices, while period and
    // postscale are the numbers themselves. With a 20 MHz clock, prescale 4 and period 249 the PWM
    // runs at 20000000 / (4 * 4 * 250) = 5000 Hz.
    model.t0Resolution = 3;  // res8
    model.timers.t2Enabled = true;
    model.timers.t2Divisor = 1;  // 4
    model.timers.t2Period = 249;
    model.timers.t2Postscale = 10;
    model.other.ccpMode = 3;  // PWM on CCP1, never shown: built from the controls
    model.comms.baud = "9600";
    const std::string project = folder.makeFolder("pwm");
    std::string error;
    ASSERT_TRUE(GenerateProject(model, project + "main.c", kStage + "mivc/", "", &error)) << error;
    const std::string source = readFile(project + "main.c");
    for (const char* line : {"   setup_timer_0(RTCC_INTERNAL|RTCC_DIV_8);\r\n",
                             "   setup_timer_2(T2_DIV_BY_4,249,10);\r\n", "   setup_ccp1(CCP_PWM);\r\n"})
        EXPECT_NE(source.find(line), std::string::npos) << line << source;
    EXPECT_NE(readFile(project + "main.h").find("#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n"),
              std::string::npos);
    const testing::ToolRun run =
        testing::runTool({kStage + "zulc/zulc", "+FH", project + "main.c"}, project, std::chrono::milliseconds(60000));
    ASSERT_EQ(run.exitStatus, 0) << readFile(project + "main.err");
    const testing::SimResult sim = testing::runHex(project + "main.hex", "p18f452", 200000);
    const uint8_t t0con = sim.ram(0xFD5), t2con = sim.ram(0xFCA), pr2 = sim.ram(0xFCB), ccp1con = sim.ram(0xFBD);
    // The mask drops the two top bits, timer on and 8-bit mode, which are not under test. In the
    // rest, 0x02 is prescaler code 010, or 1:8, with the clock source and prescaler assignment
    // bits clear.
    EXPECT_EQ(t0con & 0x3F, 0x02) << "internal clock, prescaler assigned, 1:8";
    // 0x4D is 0 1001 1 01 in binary: postscale code 9 for 1:10, the timer-on bit, and prescale
    // code 01 for 1:4.
    EXPECT_EQ(t2con, 0x4D) << "postscale 1:10, on, prescale 1:4";
    EXPECT_EQ(pr2, 249);
    EXPECT_EQ(ccp1con & 0x0F, 0x0C) << "PWM mode";
    // The baud rate the divisor gives is within 2% of 9600.
    const uint8_t spbrg = sim.ram(0xFAF), txsta = sim.ram(0xFAC);
    // Bit 2 of TXSTA selects the high-speed divisor of 16 instead of 64, and the compiler may use
    // either. With 16, SPBRG 129 gives 20000000 / (16 * 130) = 9615 baud; with 64, SPBRG 32 gives
    // 20000000 / (64 * 33) = 9470. Both lie within 192 of 9600.
    const double baud = 20000000.0 / ((txsta & 0x04 ? 16.0 : 64.0) * (spbrg + 1));
    EXPECT_NEAR(baud, 9600.0, 192.0) << "SPBRG " << int(spbrg) << " TXSTA " << int(txsta);
}

TEST_F(WizardModelTest, AnExistingProjectFileStaysAndTheCFilesAreRewritten) {
    WizardModel model = modelFor("PIC18F452");
    // Both files exist beforehand with contents the wizard would not write, so the checks can tell
    // a file that was kept from one that was written anew.
    folder.writeFile("main.pjt", "[PROJECT]\r\nmine=1\r\n");
    folder.writeFile("main.c", "old\n");
    std::string error;
    ASSERT_TRUE(GenerateProject(model, folder / "main.c", kStage + "mivc/", "", &error)) << error;
    EXPECT_EQ(readFile(folder / "main.pjt"), "[PROJECT]\r\nmine=1\r\n");
    EXPECT_EQ(readFile(folder / "main.c").rfind("#include \"", 0), 0u);

    // A folder that cannot be written: the error names the file; no project file is made.
    const std::string locked = folder / "gone/";
    EXPECT_FALSE(GenerateProject(model, locked + "main.c", kStage + "mivc/", "", &error));
    EXPECT_NE(error.find(locked + "main.c"), std::string::npos) << error;
    EXPECT_FALSE(testing::fileExists(locked + "main.pjt"));
}

TEST(WizardCodeStyle, LivesInQevIni) {
    IniFile settings;
    // Without the entry the answer is false, the brace on its own line.
    EXPECT_FALSE(ReadSameLineBraces(settings));
    struct Case {
        // Only the exact lower-case "nextline" reads as false. Other values, even "NEXTLINE" or an
        // empty one, read as true, which differs from a missing entry.
        const char* value;
        bool sameLine;
    } cases[] = {{"nextline", false}, {"sameline", true}, {"NEXTLINE", true}, {"", true}};
    for (const Case& c : cases) {
        settings.parse(std::string("[QEVWIZARD]\nCODESTYLE=") + c.value + "\n");
        EXPECT_EQ(ReadSameLineBraces(settings), c.sameLine) << c.value;
    }
    // The writer has to use the exact spelling that the reader compares with, or the choice of the
    // next line would come back as the same line.
    WriteSameLineBraces(settings, false);
    EXPECT_EQ(settings.readString("QEVWIZARD", "CODESTYLE"), "nextline");
    WriteSameLineBraces(settings, true);
    EXPECT_EQ(settings.readString("QEVWIZARD", "CODESTYLE"), "sameline");
}

}  // namespace
}  // namespace zul
