// The "Communications" page without widgets: the RS-232 lines and their selector, "#use i2c",
// setup_psp, what the page enables and the pins it marks.
#include "WizardComms.h"

#include "DeviceRecord.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// A PIC18 with just the two module flags under test; RS-232 needs no flag here, which is why its
// lines appear even for a part built with both false.
DEVICE_RECORD part(bool i2c, bool psp) {
    DEVICE_RECORD record;
    record.set(device_field::family, static_cast<uint8_t>(FamilyPic18));
    record.set(device_field::HAS_I2C, i2c);
    record.set(device_field::HAS_PSP, psp);
    return record;
}

PinModel portsAtoE() {
    PinModel pins;
    // Iterating over a std::string and not over the literal keeps the terminating zero from
    // becoming a sixth port. Port E has the three pins E0 to E2, the others have eight.
    for (const char port : std::string("ABCDE")) pins.AddPortPins(port, port == 'E' ? 0x07 : 0xFF);
    return pins;
}

// The default pins are picked from the names passed in: with ports A to E they are C6 for transmit
// and C7 for receive.
CommsChoices defaultsFor(const PinModel& pins) {
    CommsChoices choices;
    ResetCommunications(choices, pins.names());
    return choices;
}

TEST(WizardCommsTest, Rs232LinesFollowTheControls) {
    PinModel pins = portsAtoE();
    // The line names a pin by its first identifier, so xmit reads TX_OUT and not PIN_C6; rcv on
    // the untouched C7 still reads PIN_C7.
    pins.find("C6")->identifiers = "TX_OUT";  // a first identifier the user gave
    const CommsChoices defaults = defaultsFor(pins);
    CommsChoices everything = defaults;
    everything.baud = "19200";
    // parity and dataBits are list indices: parity 0, 1 and 2 give N, E and O, and dataBits 3
    // gives bits=9. No enable pin is chosen in this test, so PIN_A0, the first pin, is written.
    everything.parity = 2;
    everything.dataBits = 3;
    everything.stream = "PC";
    everything.useEnable = true;
    everything.options.fill(true);
    CommsChoices enableFirstPin = defaults;
    enableFirstPin.useEnable = true;
    enableFirstPin.parity = 1;
    CommsChoices off = defaults;
    off.rs232 = false;
    const struct {
        const CommsChoices* choices;
        const char* line;
    } cases[] = {
        {&defaults, "#use rs232(baud=9600,parity=N,xmit=TX_OUT,rcv=PIN_C7,bits=8)\r\n"},
        {&everything, "#use rs232(baud=19200,parity=O,xmit=TX_OUT,rcv=PIN_C7,bits=9,stream=PC,enable=PIN_A0,"
                      "restart_wdt,invert,float_high,errors,brgh10k)\r\n"},
        {&enableFirstPin, "#use rs232(baud=9600,parity=E,xmit=TX_OUT,rcv=PIN_C7,bits=8,enable=PIN_A0)\r\n"},
        {&off, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Rs232LineText(*c.choices, pins), c.line);
}

TEST(WizardCommsTest, TheSelectorCopiesTheControlsIntoEachLineAndTheHeaderListsThemInOrder) {
    PinModel pins = portsAtoE();
    const DEVICE_RECORD record = part(false, false);
    CommsChoices choices = defaultsFor(pins);
    // A run in which the page is never shown still writes line 1 as the page would build it.
    EXPECT_EQ(CommunicationsSection(choices, pins, &record, WizardSection::Header),
              "#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n");

    const CommsView view = UpdateCommunicationsPage(choices, pins, &record);
    EXPECT_EQ(choices.line, 0);
    EXPECT_EQ(choices.enablePin, "A0");
    EXPECT_TRUE(view.rs232Controls);
    EXPECT_FALSE(view.enableList);
    choices.baud = "1200";
    choices.line = 1;  // "RS232#2": the same settings at once
    BuildRs232Line(choices, pins);
    choices.stream = "AUX";  // changed later: only the selected line follows
    BuildRs232Line(choices, pins);
    EXPECT_EQ(CommunicationsSection(choices, pins, &record, WizardSection::Header),
              "#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n"
              "#use rs232(baud=1200,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8,stream=AUX)\r\n");
    // The generator builds the selected line from the controls even before a refresh.
    choices.baud = "2400";
    EXPECT_NE(CommunicationsSection(choices, pins, &record, WizardSection::Header).find("baud=2400"),
              std::string::npos);
    // Unchecking "Use RS-232" empties the selected line only.
    choices.rs232 = false;
    EXPECT_FALSE(UpdateCommunicationsPage(choices, pins, &record).rs232Controls);
    EXPECT_EQ(CommunicationsSection(choices, pins, &record, WizardSection::Header),
              "#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n");
    EXPECT_EQ(CommunicationsSection(choices, pins, &record, WizardSection::InMain), "");
}

TEST(WizardCommsTest, I2cAndPspLinesNeedThePartsModules) {
    const PinModel pins = portsAtoE();
    const DEVICE_RECORD both = part(true, true), none = part(false, false);
    CommsChoices slave = defaultsFor(pins);
    slave.rs232 = false;
    slave.i2c = true;
    slave.i2cMode = 1;
    slave.i2cAddress = "50";
    CommsChoices master = slave;
    // Copied from the slave, so the address 50 is still set; the expected master line leaves it
    // out, because address= belongs to slave mode. i2cSpeed 0 is Fast and 1 is Slow.
    master.i2cMode = 0;
    master.i2cSpeed = 1;
    master.i2cRestartWdt = master.i2cForceHw = true;
    master.psp = true;
    const struct {
        const CommsChoices* choices;
        const DEVICE_RECORD* record;
        const char *header, *inMain;
    } cases[] = {
        {&slave, &both, "#use i2c(Slave,Fast,sda=PIN_C4,scl=PIN_C3,address=0x50)\r\n",
         "   setup_psp(PSP_DISABLED);\r\n"},
        {&master, &both, "#use i2c(Master,Slow,sda=PIN_C4,scl=PIN_C3,restart_wdt,force_hw)\r\n",
         "   setup_psp(PSP_ENABLED);\r\n"},
        {&master, &none, "", ""},
    };
    // A part with a PSP gets a setup_psp line either way, PSP_DISABLED when the box is clear. A
    // part without the modules gets no line, although the same choices ask for both.
    for (const auto& c : cases) {
        EXPECT_EQ(CommunicationsSection(*c.choices, pins, c.record, WizardSection::Header), c.header);
        EXPECT_EQ(CommunicationsSection(*c.choices, pins, c.record, WizardSection::BeforeMain), "");
        EXPECT_EQ(CommunicationsSection(*c.choices, pins, c.record, WizardSection::InMain), c.inMain);
    }
    CommsChoices page = slave;
    PinModel scratch = pins;
    const CommsView view = UpdateCommunicationsPage(page, scratch, &both);
    EXPECT_TRUE(view.i2cControls && view.i2cAddress && view.psp);
    EXPECT_FALSE(view.rs232Controls);
    // The choices still ask for I2C; the missing modules of the part are what turns the controls
    // off.
    const CommsView bare = UpdateCommunicationsPage(page, scratch, &none);
    EXPECT_FALSE(bare.i2cBox || bare.i2cControls || bare.i2cAddress || bare.psp);
}

TEST(WizardCommsTest, MarksTheLinesI2cAndPspPins) {
    const DEVICE_RECORD record = part(true, true);
    PinModel pins = portsAtoE();
    CommsChoices choices = defaultsFor(pins);
    choices.line = 2;
    choices.useEnable = true;
    choices.enablePin = "B1";
    choices.i2c = true;
    choices.psp = true;
    BuildRs232Line(choices, pins);
    MarkI2cPspPins(pins, choices, &record);
    const struct {
        const char* pin;
        const char* identifiers;
        int type;
    } cases[] = {
        {"C6", "PIN_C6,(RS232_XMIT3)", PinOutput},  {"C7", "PIN_C7,(RS232_RCV3)", PinInput},
        {"B1", "PIN_B1,(RS232_ENABLE3)", PinInput}, {"C4", "PIN_C4,(I2C_SDA)", PinInput},
        {"C3", "PIN_C3,(I2C_SCL)", PinInput},       {"E0", "PIN_E0,(PSP_RD)", PinOutput},
        {"E2", "PIN_E2,(PSP_CS)", PinOutput},       {"D7", "PIN_D7,(PSP_D7)", PinInputOutput},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pins.find(c.pin)->identifiers, c.identifiers) << c.pin;
        EXPECT_EQ(pins.find(c.pin)->type, c.type) << c.pin;
    }
    // Without the modules (or "Use RS-232") nothing is marked.
    PinModel bare = portsAtoE();
    // i2c and psp stay set in the choices; it is the record without modules that keeps
    // MarkI2cPspPins from marking.
    choices.rs232 = false;
    const DEVICE_RECORD none = part(false, false);
    BuildRs232Line(choices, bare);
    MarkI2cPspPins(bare, choices, &none);
    for (const PinRow& row : bare.rows) EXPECT_EQ(row.identifiers, "PIN_" + row.name);
}

}  // namespace
}  // namespace zul
