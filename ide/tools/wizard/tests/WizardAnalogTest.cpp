// The "Analog" page without widgets: QEV.HT sections in radio and check-box styles, the PIC18-only
// clock marker, the section of each converter kind, the pins a description names, the
// setup_adc_ports / setup_adc lines, and the shipped QEV.HT against the part headers.
#include "WizardAnalog.h"

#include "DeviceDatabase.h"
#include "DeviceRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace zul {
namespace {

const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

// Two sections, each opened by a //!NAME line and cut into blocks by the comment lines that name
// SETUP_ADC_PORTS or SETUP_ADC. The odd lines are the edge cases: STRAY stands before the first
// section, UNDESCRIBED has no trailing description, the \\18 marker limits ADC_CLOCK_DIV_64 to
// PIC18, and descriptions that start with a bar make check boxes. Adding or removing a line shifts
// the indices the tests below use.
const char* const kFixture = "// leading lines before any section\n"
                             "#define STRAY 1 //never read\n"
                             "//!RADIO\n"
                             "// ports: SETUP_ADC_PORTS(x)\n"
                             "#define NO_ANALOGS 0x6 //None\n"
                             "#define ALL_ANALOG 0x0 //A0 RA1 GP2 Vref=A3 E0\n"
                             "#define UNDESCRIBED 0x7\n"
                             "// clocks: SETUP_ADC(x)\n"
                             "#define ADC_OFF 0 //off\n"
                             "#define ADC_CLOCK_DIV_32 0x81 //Divide by 32\n"
                             "#define ADC_CLOCK_DIV_64 0x181 \\\\18 //Divide by 64\n"
                             "#define ADC_CLOCK_INTERNAL 0xC1\n"
                             "// end\n"
                             "//!BOXES\n"
                             "// one bit a pin: SETUP_ADC_PORTS(a using | range)\n"
                             "#define sAN0 1 //| A0\n"
                             "#define sAN1 2 //| A1\n"
                             "#define sAN4 16 //| B0\n"
                             "// references: SETUP_ADC_PORTS(pins using | reference)\n"
                             "#define VSS_VDD 0 //Vss to Vdd\n"
                             "#define VREF_VREF 0xC000 //Vref- to Vref+\n"
                             "// clocks: SETUP_ADC(x)\n"
                             "#define ADC_CLOCK_INTERNAL 0x83 //RC\n"
                             "#define ADC_CLOCK_DIV_2 0x80 //Divide by 2";  // the file's last line, without a line end

// Sets just the core family and the converter kind. The channel count stays unset, so the tests
// that use this record take their description from ParseAdcDescription with a section named by
// hand, not from the record.
DEVICE_RECORD converter(uint8_t kind, bool pic18 = true) {
    DEVICE_RECORD record;
    record.set(device_field::family, static_cast<uint8_t>(pic18 ? FamilyPic18 : Family14Bit));
    record.set(device_field::ad_kind, kind);
    return record;
}

std::vector<std::string> names(const std::vector<AdcConstant>& list) {
    std::vector<std::string> out;
    for (const AdcConstant& c : list) out.push_back(c.name);
    return out;
}

TEST(WizardAnalogTest, ReadsASectionInRadioStyle) {
    const AdcDescription pic18 = ParseAdcDescription(kFixture, "RADIO", true);
    // UNDESCRIBED is missing here: a port constant without a description is dropped, whereas a
    // clock without one stays under its own name. ALL_ANALOG is therefore index 1.
    EXPECT_EQ(names(pic18.ports), (std::vector<std::string>{"NO_ANALOGS", "ALL_ANALOG"}));
    EXPECT_EQ(pic18.ports[1].description, "A0 RA1 GP2 Vref=A3 E0");
    EXPECT_TRUE(pic18.checkBoxes.empty());
    EXPECT_TRUE(pic18.ranges.empty());
    EXPECT_EQ(names(pic18.clocks),
              (std::vector<std::string>{"ADC_OFF", "ADC_CLOCK_DIV_32", "ADC_CLOCK_DIV_64", "ADC_CLOCK_INTERNAL"}));
    EXPECT_EQ(pic18.clocks[3].description, "ADC_CLOCK_INTERNAL") << "a clock without a description shows its name";
    // An index into clocks, counted after the PIC18 filter: with ADC_CLOCK_DIV_64 in the list the
    // internal clock is entry 3, and for the 14-bit part, which loses that entry, it is entry 2.
    EXPECT_EQ(pic18.internalClock, 3);
    // The PIC18-only clock is not offered to a 14-bit part.
    const AdcDescription core14 = ParseAdcDescription(kFixture, "RADIO", false);
    EXPECT_EQ(names(core14.clocks), (std::vector<std::string>{"ADC_OFF", "ADC_CLOCK_DIV_32", "ADC_CLOCK_INTERNAL"}));
    EXPECT_EQ(core14.internalClock, 2);
    // A section the file lacks, and no section at all, give nothing.
    for (const char* section : {"AD16", ""}) {
        const AdcDescription none = ParseAdcDescription(kFixture, section, true);
        EXPECT_TRUE(none.ports.empty() && none.clocks.empty() && none.ranges.empty()) << section;
    }
}

TEST(WizardAnalogTest, ReadsASectionInCheckBoxStyle) {
    const AdcDescription boxes = ParseAdcDescription(kFixture, "BOXES", true);
    // The caption is what follows the bar, with its leading space kept. Captions and port
    // constants run in parallel: index 2 is " B0" and stands for sAN4, so a box's index must not
    // be taken for the channel number.
    EXPECT_EQ(boxes.checkBoxes, (std::vector<std::string>{" A0", " A1", " B0"}));
    EXPECT_EQ(names(boxes.ports), (std::vector<std::string>{"sAN0", "sAN1", "sAN4"}));
    EXPECT_EQ(names(boxes.ranges), (std::vector<std::string>{"VSS_VDD", "VREF_VREF"}));
    // The file's last line counts although no comment line ends its block.
    EXPECT_EQ(names(boxes.clocks), (std::vector<std::string>{"ADC_CLOCK_INTERNAL", "ADC_CLOCK_DIV_2"}));
}

TEST(WizardAnalogTest, EachKindHasItsSectionAndWidth) {
    // Kinds 1 and 12 show the channel count at work: kind 1 has sections for 4 and 5 channels but
    // none for 6, and kind 12 changes from ADXX2012 to ADXX2016 between 12 and 13. 0x84 gives the
    // same section as 4, so the top bit does not count. The fields are int so that a failure
    // prints the kind as a number and not as a character.
    const struct {
        int kind, channels;
        const char* section;
    } cases[] = {
        {1, 4, "AD4"},        {1, 5, "AD5"},    {10, 8, "AD8"},    {1, 6, ""},        {2, 0, "AD48"},
        {3, 0, "AD4F"},       {4, 8, "AD10"},   {0x84, 8, "AD10"}, {5, 0, "AD16"},    {6, 0, "AD12AS"},
        {7, 0, "AD11"},       {8, 0, "AD12"},   {9, 0, "AD10AS"},  {11, 0, "AD8F"},   {12, 12, "ADXX2012"},
        {12, 13, "ADXX2016"}, {13, 0, "AD676"}, {14, 7, "AD1x20"}, {15, 7, "AD8788"}, {16, 8, ""},
        {17, 8, ""},          {0x7F, 8, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdcSectionName(static_cast<uint8_t>(c.kind), static_cast<uint8_t>(c.channels)), c.section) << c.kind;
}

TEST(WizardAnalogTest, WritesThePortsAndClockLines) {
    const DEVICE_RECORD radioPart = converter(4), none = converter(0);
    AnalogChoices radio;
    radio.description = ParseAdcDescription(kFixture, "RADIO", true);
    // An index as well: 1 is ADC_CLOCK_DIV_32. The port stays at the first configuration, so this
    // case shows the chosen clock giving way to ADC_OFF; the copy with port 1 keeps the clock.
    radio.clock = 1;
    AnalogChoices all = radio;
    all.port = 1;
    AnalogChoices boxes;
    boxes.description = ParseAdcDescription(kFixture, "BOXES", true);
    boxes.clock = 1;
    AnalogChoices twoBoxes = boxes;
    // Boxes 0 and 2 are sAN0 and sAN4, range 1 is VREF_VREF; the written argument joins them with
    // bars, the range last.
    twoBoxes.boxes[0] = twoBoxes.boxes[2] = true;
    twoBoxes.range = 1;
    // With no box checked the range decides. The plain boxes case still writes VSS_VDD, the
    // default range, and keeps ADC_CLOCK_DIV_2; an empty range list leaves nothing to write but 0
    // and takes the clock back to entry 0, ADC_CLOCK_INTERNAL.
    AnalogChoices noRanges = boxes;
    noRanges.description.ranges.clear();
    AnalogChoices empty;
    const struct {
        const AnalogChoices* choices;
        const DEVICE_RECORD* record;
        const char* text;
    } cases[] = {
        // NO_ANALOGS turns the converter off: the first clock.
        {&radio, &radioPart, "   setup_adc_ports(NO_ANALOGS);\r\n   setup_adc(ADC_OFF);\r\n"},
        {&all, &radioPart, "   setup_adc_ports(ALL_ANALOG);\r\n   setup_adc(ADC_CLOCK_DIV_32);\r\n"},
        {&twoBoxes, &radioPart, "   setup_adc_ports(sAN0|sAN4|VREF_VREF);\r\n   setup_adc(ADC_CLOCK_DIV_2);\r\n"},
        {&boxes, &radioPart, "   setup_adc_ports(VSS_VDD);\r\n   setup_adc(ADC_CLOCK_DIV_2);\r\n"},
        // No box checked and no range: "0", and the first clock.
        {&noRanges, &radioPart, "   setup_adc_ports(0);\r\n   setup_adc(ADC_CLOCK_INTERNAL);\r\n"},
        {&all, &none, ""},
        {&empty, &radioPart, ""},  // a kind without a section
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnalogSection(*c.choices, c.record, WizardSection::InMain), c.text);
        EXPECT_EQ(AnalogSection(*c.choices, c.record, WizardSection::Header), "");
        EXPECT_EQ(AnalogSection(*c.choices, c.record, WizardSection::BeforeMain), "");
    }
}

TEST(WizardAnalogTest, MarksThePinsADescriptionNames) {
    PinModel pins;
    // The second argument holds one bit a pin: 0x2F is 0010 1111, which gives A0 to A3 and A5 but
    // no A4, and 0x07 gives E0 to E2.
    pins.AddPortPins('A', 0x2F);
    pins.AddPortPins('E', 0x07);
    // Each spelling has to reach its pin: RA1 is A1, GP2 is A2, and Vref=A3 marks A3 with (Vref)
    // instead of (ADC). E9 and Z match no pin of the model and are passed over. A mark is appended
    // after the PIN_ name, which stays the first identifier.
    ParseAnalogPins(pins, "A0 RA1 GP2 Vref=A3 E0 E9 Z");
    const struct {
        const char* pin;
        const char* identifiers;
        int type;
    } cases[] = {
        {"A0", "PIN_A0,(ADC)", PinNotUsed},  {"A1", "PIN_A1,(ADC)", PinNotUsed}, {"A2", "PIN_A2,(ADC)", PinNotUsed},
        {"A3", "PIN_A3,(Vref)", PinNotUsed}, {"E0", "PIN_E0,(ADC)", PinNotUsed}, {"A5", "PIN_A5", PinInput},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pins.find(c.pin)->identifiers, c.identifiers) << c.pin;
        EXPECT_EQ(pins.find(c.pin)->type, c.type) << c.pin;
    }
    // The page's marks: the selected configuration unless it is the first; each checked box.
    const DEVICE_RECORD record = converter(4);
    AnalogChoices radio;
    radio.description = ParseAdcDescription(kFixture, "RADIO", true);
    PinModel first = PinModel(), chosen = PinModel();
    first.AddPortPins('A', 0x2F);
    chosen.AddPortPins('A', 0x2F);
    MarkAnalogPins(first, radio, &record);
    for (const PinRow& row : first.rows) EXPECT_EQ(row.identifiers, "PIN_" + row.name);
    radio.port = 1;
    MarkAnalogPins(chosen, radio, &record);
    EXPECT_EQ(chosen.find("A2")->identifiers, "PIN_A2,(ADC)");
    AnalogChoices boxes;
    boxes.description = ParseAdcDescription(kFixture, "BOXES", true);
    boxes.boxes[1] = true;
    PinModel boxPins;
    boxPins.AddPortPins('A', 0x2F);
    // Port B is added so that B0 exists: find returns a pointer that the checks dereference at
    // once. Box 1 alone is checked, so A1 gains a mark and A0 and B0 do not.
    boxPins.AddPortPins('B', 0xFF);
    MarkAnalogPins(boxPins, boxes, &record);
    EXPECT_EQ(boxPins.find("A1")->identifiers, "PIN_A1,(ADC)");
    EXPECT_EQ(boxPins.find("A0")->identifiers, "PIN_A0");
    EXPECT_EQ(boxPins.find("B0")->identifiers, "PIN_B0");
}

TEST(WizardAnalogTest, ThePageShowsTheClocksAsTimes) {
    const DEVICE_RECORD record = converter(4);
    AnalogChoices radio;
    radio.description = ParseAdcDescription(kFixture, "RADIO", true);
    AnalogView view;
    std::string error;
    // The time shown is the divisor times four periods of the 20 MHz clock, which is 0.2 us: 32 *
    // 0.2 = 6.4 us and 64 * 0.2 = 12.8 us. Entries without a divisor in the name keep their
    // description.
    ASSERT_TRUE(UpdateAnalogPage(radio, &record, 20000000, view, &error)) << error;
    EXPECT_TRUE(view.converter && view.radioStyle);
    EXPECT_EQ(view.clockItems,
              (std::vector<std::string>{"off", "Clock 6.4 us", "Clock 12.8 us", "ADC_CLOCK_INTERNAL"}));
    AnalogChoices bad = radio;
    bad.description.clocks.push_back({"ADC_CLOCK_DIV_X2", ""});
    EXPECT_FALSE(UpdateAnalogPage(bad, &record, 20000000, view, &error));
    EXPECT_NE(error.find("ADC_CLOCK_DIV_X2"), std::string::npos) << error;
    // A part without a converter is no error: the call succeeds and reports it through the view.
    // The view is reused from the calls above, so the update has to clear the converter flag
    // itself.
    const DEVICE_RECORD bare = converter(0);
    ASSERT_TRUE(UpdateAnalogPage(AnalogChoices(), &bare, 20000000, view, &error));
    EXPECT_FALSE(view.converter);
}

// Every constant the shipped QEV.HT offers is defined by the part header of a part of that kind:
// a part of each converter kind with a section, on both cores; the 8-bit converters' section
// follows the record's channel count.
TEST(WizardAnalogTest, TheShippedDescriptionsUseThePartHeadersConstants) {
    std::ifstream in(kStage + "mivc/QEV.HT", std::ios::binary);
    ASSERT_TRUE(in) << "QEV.HT staged";
    const std::string qevHt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DeviceDatabase database(kStage + "utils/devices.dat");
    const struct {
        const char* part;
        int kind, channels;
        const char* section;
    } cases[] = {
        {"PIC18F452", 4, 0, "AD10"},       {"PIC18F242", 4, 0, "AD10"},       {"PIC18F4520", 12, 0, "ADXX2016"},
        {"PIC18F8722", 12, 0, "ADXX2016"}, {"PIC18F6310", 12, 0, "ADXX2012"}, {"PIC18F1220", 14, 0, "AD1x20"},
        {"PIC16F877", 4, 0, "AD10"},       {"PIC16C711", 10, 4, "AD4"},       {"PIC16C715", 1, 4, "AD4"},
        {"PIC16C73A", 1, 5, "AD5"},        {"PIC16C74A", 1, 8, "AD8"},        {"PIC12F675", 11, 0, "AD8F"},
        {"PIC16F676", 13, 0, "AD676"},     {"PIC16F88", 15, 0, "AD8788"},
    };
    for (const auto& c : cases) {
        DEVICE_RECORD record;
        ASSERT_TRUE(database.FindDeviceRecord(c.part, record)) << c.part;
        // The top bit of the stored kind is masked for the comparison with the table, while
        // AdcSectionName below takes the raw value.
        ASSERT_EQ(record.get(device_field::ad_kind) & 0x7F, c.kind) << c.part;
        if (c.channels != 0) {
            EXPECT_EQ(record.get(device_field::ADC_CHANNELS), c.channels) << c.part;
        }
        ASSERT_EQ(AdcSectionName(record.get(device_field::ad_kind), record.get(device_field::ADC_CHANNELS)), c.section)
            << c.part;
        AnalogChoices choices;
        LoadAdcDescription(choices, qevHt, record);
        // The loops below would pass without a single check on empty lists, so ports and clocks
        // must have entries; ranges may be empty, since some converters offer none.
        ASSERT_FALSE(choices.description.ports.empty()) << c.part;
        ASSERT_FALSE(choices.description.clocks.empty()) << c.part;
        std::ifstream headerFile(kStage + "devices/" + std::string(c.part).substr(3) + ".h", std::ios::binary);
        ASSERT_TRUE(headerFile) << c.part;
        const std::string header((std::istreambuf_iterator<char>(headerFile)), std::istreambuf_iterator<char>());
        // The pattern needs a line break before #define and a space after the name, so sAN1 is not
        // satisfied by a definition of sAN10, and a commented-out definition does not count.
        for (const auto* list : {&choices.description.ports, &choices.description.ranges, &choices.description.clocks})
            for (const AdcConstant& constant : *list)
                EXPECT_TRUE(std::regex_search(header, std::regex("\n#define " + constant.name + " ")))
                    << c.part << " " << constant.name;
    }
}

}  // namespace
}  // namespace zul
