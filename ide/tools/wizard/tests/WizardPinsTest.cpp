// The wizard's pin model and driver files: pins from the port masks, the #define lines of the
// identifiers, the marks of the other pages, allocation of free pins in two passes, the drivers.dat
// lines, and the Drivers and I/O Pins generators.
#include "WizardPins.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Bit n of a mask makes pin n of that port, so 0x3F gives A0 to A5 and a mask of 0 adds no row.
// Port A goes in first, which puts its rows ahead of port B's wherever a test reads rows by index.
PinModel portsAB(uint8_t a, uint8_t b) {
    PinModel pins;
    pins.AddPortPins('A', a);
    pins.AddPortPins('B', b);
    return pins;
}

// The pin must be one that the masks created, as find gives nullptr for a name without a row.
std::string identifiersOf(const PinModel& pins, const std::string& pin) { return pins.find(pin)->identifiers; }

TEST(WizardPins, RowsComeFromThePortMasksInNameOrder) {
    const PinModel pins = portsAB(0x3F, 0);
    EXPECT_EQ(pins.names(), (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4", "A5"}));
    EXPECT_EQ(pins.rows[0].identifiers, "PIN_A0");
    EXPECT_EQ(pins.rows[0].type, PinInput);
    EXPECT_FALSE(pins.rows[0].taken);
    // 0x81 has bits 7 and 0 set and 0x02 has bit 1, hence A0, A7 and B1; the pins in between leave
    // no empty rows.
    EXPECT_EQ(portsAB(0x81, 0x02).names(), (std::vector<std::string>{"A0", "A7", "B1"}));
    EXPECT_EQ(pins.find("A6"), nullptr);
    // A missing pin reads as an empty name here, where find answers nullptr.
    EXPECT_EQ(pins.FirstIdentifier("A6"), "");
}

TEST(WizardPins, IdentifiersTheUserGaveBecomeDefines) {
    PinModel pins = portsAB(0x01, 0x03);
    // Only LED becomes a define from this list: the pin's own PIN_ name and a mark in parentheses
    // are left out. In the next list the quoted text and the empty entry drop out too.
    pins.find("B0")->identifiers = "LED,PIN_B0,(SPI_DO)";
    pins.find("B1")->identifiers = "PIN_B1,\"x\",,BUTTON";
    // PIN_A0 is gone from this list, yet the define still ends in PIN_A0, so that side comes from
    // the row's name and not from its identifiers.
    pins.find("A0")->identifiers = "SENSOR";
    EXPECT_EQ(IoPinsSection(pins, false, WizardSection::Header),
              "#define SENSOR   PIN_A0\r\n#define LED   PIN_B0\r\n#define BUTTON   PIN_B1\r\n");
    EXPECT_EQ(pins.FirstIdentifier("B0"), "LED");
    EXPECT_EQ(IoPinsSection(pins, false, WizardSection::BeforeMain), "");
    EXPECT_EQ(IoPinsSection(pins, false, WizardSection::InMain), "");
    EXPECT_EQ(IoPinsSection(pins, true, WizardSection::InMain), "   port_b_pullups(TRUE);\r\n");
}

TEST(WizardPins, MarksTypesAndTheGridsTypeEdit) {
    PinModel pins = portsAB(0x0F, 0);
    pins.MarkPinFunction("A1", "RS232_XMIT1", PinOutput);
    // The repeated mark leaves the type alone as well: PinInput does not replace the PinOutput of
    // the first call.
    pins.MarkPinFunction("A1", "RS232_XMIT1", PinInput);  // once only
    pins.MarkPinFunction("A7", "ADC", PinNotUsed);        // no such pin
    pins.MarkPinFunction("A2", "", PinNotUsed);           // no mark
    EXPECT_EQ(identifiersOf(pins, "A1"), "PIN_A1,(RS232_XMIT1)");
    EXPECT_EQ(pins.find("A1")->type, PinOutput);
    EXPECT_TRUE(pins.find("A1")->taken);
    EXPECT_FALSE(pins.find("A2")->taken);
    // "Analog" only for a pin that is "Not used".
    EXPECT_FALSE(pins.SetType(0, PinAnalog));
    EXPECT_EQ(pins.rows[0].type, PinInput);
    EXPECT_TRUE(pins.SetType(0, PinNotUsed));
    EXPECT_TRUE(pins.SetType(0, PinAnalog));
    // The model has rows 0 to 3, so index 9 is refused.
    EXPECT_FALSE(pins.SetType(9, PinInput));
    // ResetMarks cuts a list back to its first entry: A1 loses (RS232_XMIT1), and A3 loses MORE
    // although that is no mark.
    pins.find("A3")->identifiers = "KEY,MORE";
    pins.ResetMarks();
    EXPECT_EQ(identifiersOf(pins, "A1"), "PIN_A1");
    EXPECT_EQ(identifiersOf(pins, "A3"), "KEY");
    EXPECT_FALSE(pins.find("A1")->taken);
}

TEST(WizardPins, AllocationTakesTheFirstFittingFreePin) {
    PinModel pins = portsAB(0x0F, 0);
    pins.rows[0].taken = true;
    pins.rows[1].type = PinAnalog;
    pins.rows[2].type = PinOutput;
    // The search goes in row order. A0 is taken and A1 is analog, so A2 wins although A3, further
    // on, is already an input.
    EXPECT_EQ(pins.AllocatePin(PinInput), "A2");
    EXPECT_EQ(pins.rows[2].type, PinInputOutput) << "a digital pin of another type becomes Input/Output";
    EXPECT_EQ(pins.AllocatePin(PinAnalog), "A1");
    EXPECT_EQ(pins.rows[1].type, PinAnalog);
    pins.rows[2].taken = pins.rows[3].taken = true;
    // With A0, A2 and A3 taken, only the analog A1 remains, and it does not serve a digital
    // request.
    EXPECT_EQ(pins.AllocatePin(PinOutput), std::nullopt);
    EXPECT_EQ(pins.AllocatePin(PinNotUsed), std::nullopt);
}

// A drivers.dat with fixed, SD, SC and N tokens, a line without its third "|" and a long field.
const char kDrivers[] = "lcd.c|lcd_init();|LCD display|1B0LCD_E,1B1LCD_RS,1NSLCD_DATA\r\n"
                        "no caption here|x();\r\n"
                        "eeprom24.c|init_ext_eeprom();|24xx EEPROM|2SDEEPROM_SDA,1SCEEPROM_SCL\r\n"
                        "kbd.c|kbd_init();|Keypad|0NxKEY_ROW,0A0KBD_COL\r\n"
                        "a_very_long_include_file_name.c|a_statement_longer_than_forty_characters_in_all();|Long|\r\n";

TEST(WizardDrivers, LinesWithoutAThirdBarAreSkippedWhole) {
    const std::vector<WizardDriver> drivers = ParseDrivers(kDrivers);
    ASSERT_EQ(drivers.size(), 4u);
    EXPECT_EQ(drivers[0].caption, "LCD display");
    // The parsed pin list gains a closing comma, so the empty field of the last driver becomes a
    // lone comma.
    EXPECT_EQ(drivers[0].pins, "1B0LCD_E,1B1LCD_RS,1NSLCD_DATA,");
    EXPECT_EQ(drivers[1].caption, "24xx EEPROM") << "the list and the table stay aligned";
    // The include name is cut to 20 characters and the statement to 40.
    EXPECT_EQ(drivers[3].include, "a_very_long_include_");
    EXPECT_EQ(drivers[3].statement, "a_statement_longer_than_forty_characters");
    EXPECT_EQ(drivers[3].pins, ",");
    // A path that cannot be opened reads as a list without drivers.
    EXPECT_TRUE(ReadDrivers("/nonexistent/drivers.dat").empty());
}

TEST(WizardDrivers, CheckedDriversClaimFixedPinsBeforeFreeOnes) {
    // A pin token is one digit, two characters for the place (B0, SD, NS) and then the identifier,
    // so 1B0LCD_E puts LCD_E on B0.
    std::vector<WizardDriver> drivers = ParseDrivers(kDrivers);
    for (WizardDriver& d : drivers) d.checked = true;
    drivers[3].checked = false;
    PinModel pins = portsAB(0x03, 0xFF);
    // Pass 1 claims A0 for the keypad (a later driver) before pass 2 looks for free pins.
    const std::vector<std::string> unplaced = AssignDriverPins(pins, drivers, "B6", "B7");
    EXPECT_TRUE(unplaced.empty());
    EXPECT_EQ(identifiersOf(pins, "B0"), "PIN_B0,LCD_E");
    EXPECT_EQ(identifiersOf(pins, "B1"), "PIN_B1,LCD_RS");
    EXPECT_EQ(identifiersOf(pins, "A0"), "PIN_A0,KBD_COL");
    // SD and SC tokens resolve to the two pin names passed in, here B6 and B7.
    EXPECT_EQ(identifiersOf(pins, "B6"), "PIN_B6,EEPROM_SDA");
    EXPECT_EQ(pins.find("B6")->type, PinInputOutput);
    EXPECT_FALSE(pins.find("B6")->taken);
    EXPECT_EQ(identifiersOf(pins, "B7"), "PIN_B7,EEPROM_SCL");
    EXPECT_EQ(identifiersOf(pins, "A1"), "PIN_A1,LCD_DATA") << "the first free pin, A0 being claimed";
    EXPECT_TRUE(pins.find("A1")->taken) << "\"NS\" takes the pin";
    // A0, A1, B0 and B1 are claimed by now, so the search in row order ends at B2.
    EXPECT_EQ(identifiersOf(pins, "B2"), "PIN_B2,KEY_ROW") << "the next free pin";
    EXPECT_FALSE(pins.find("B2")->taken) << "\"Nx\" leaves it free";

    EXPECT_EQ(DriversSection(drivers, WizardSection::BeforeMain),
              "#include <lcd.c>\r\n#include <eeprom24.c>\r\n#include <kbd.c>\r\n");
    EXPECT_EQ(DriversSection(drivers, WizardSection::InMain),
              "   lcd_init();\r\n   init_ext_eeprom();\r\n   kbd_init();\r\n");
    EXPECT_EQ(DriversSection(drivers, WizardSection::Header), "");
    // The expected offset of 0 tests only the start of the text. Defines follow pin order, so
    // KBD_COL of the third driver comes first, being on A0.
    EXPECT_EQ(IoPinsSection(pins, false, WizardSection::Header)
                  .find("#define KBD_COL   PIN_A0\r\n#define LCD_DATA   PIN_A1\r\n#define LCD_E   PIN_B0\r\n"),
              0u);
}

TEST(WizardDrivers, TwoDriversOnOnePinAndNoFreePinLeft) {
    // These lines end in a plain \n, which has to parse like the \r\n of kDrivers.
    std::vector<WizardDriver> drivers = ParseDrivers("a.c|a();|A|1A0FIRST,1NSFREE1\nb.c|b();|B|1A0SECOND,1NSFREE2\n");
    for (WizardDriver& d : drivers) d.checked = true;
    // Two pins must serve four tokens: both fixed ones share A0, FREE1 gets A1 and nothing is left
    // for FREE2.
    PinModel pins = portsAB(0x03, 0);
    const std::vector<std::string> unplaced = AssignDriverPins(pins, drivers, "", "");
    // A fixed token is not turned away from a claimed pin. Both identifiers stay in the list, and
    // each gets its own define.
    EXPECT_EQ(identifiersOf(pins, "A0"), "PIN_A0,FIRST,SECOND");
    EXPECT_EQ(IoPinsSection(pins, false, WizardSection::Header),
              "#define FIRST   PIN_A0\r\n#define SECOND   PIN_A0\r\n#define FREE1   PIN_A1\r\n");
    // No pin left: the identifier goes nowhere, never to a pin already taken.
    EXPECT_EQ(unplaced, (std::vector<std::string>{"FREE2"}));
}

}  // namespace
}  // namespace zul
