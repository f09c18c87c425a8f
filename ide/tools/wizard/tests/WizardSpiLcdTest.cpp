// The "SPI and LCD" page without widgets: the setup_spi and setup_lcd lines, what the page enables,
// and the SPI pins.
#include "WizardSpiLcd.h"

#include "DeviceRecord.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// The family is the same for all records here, so only the two module flags can change a result.
DEVICE_RECORD part(bool spi, bool lcd) {
    DEVICE_RECORD record;
    record.set(device_field::family, static_cast<uint8_t>(Family14Bit));
    record.set(device_field::HAS_SPI, spi);
    record.set(device_field::has_lcd, lcd);
    return record;
}

TEST(WizardSpiLcdTest, GeneratesTheSpiAndLcdLines) {
    const DEVICE_RECORD spiOnly = part(true, false), lcdOnly = part(false, true), both = part(true, true),
                        none = part(false, false);
    // Untouched choices still generate text on a part with the module, namely the line that
    // switches it off.
    SpiLcdChoices defaults;
    SpiLcdChoices slave;
    slave.spi = true;
    // Mode 1 is the slave; the master choices below leave the mode at its default.
    slave.spiMode = 1;
    SpiLcdChoices slaveSelect = slave;
    // The checked box adds nothing to the line; it removes SPI_SS_DISABLED. A master's line lacks
    // that flag even with the box unchecked.
    slaveSelect.spiSlaveSelect = true;
    SpiLcdChoices master;
    master.spi = true;
    master.spiEdge = 1;
    // Clock index 3 gives SPI_CLK_T2, while the slave rows show the default index as
    // SPI_CLK_DIV_4.
    master.spiClock = 3;
    SpiLcdChoices mux13;
    mux13.lcd = true;
    mux13.lcdType = 2;
    mux13.lcdResolution = 2;
    // Each checked segment box adds its own name in index order: 1 and 2 give SEG5_8|SEG9_11.
    mux13.segments[1] = mux13.segments[2] = true;
    SpiLcdChoices allPins;
    allPins.lcd = true;
    allPins.lcdStopOnSleep = allPins.lcdTimer1 = true;
    allPins.lcdResolution = 15;
    // The last box stands for ALL_LCD_PINS.
    allPins.segments[8] = true;
    SpiLcdChoices firstAndAll = allPins;
    firstAndAll.lcdStopOnSleep = firstAndAll.lcdTimer1 = false;
    firstAndAll.lcdType = 3;
    firstAndAll.lcdResolution = 0;
    // ALL_LCD_PINS does not swallow the single groups: boxes 0 and 8 together give
    // SEG0_4|ALL_LCD_PINS.
    firstAndAll.segments[0] = true;
    // The i2c flag suppresses only the setup_spi(FALSE) line, since switching the module off would
    // undo the I2C setup. With SPI chosen the full line is written in spite of it. The LCD line
    // does not depend on the flag.
    const struct {
        const DEVICE_RECORD* record;
        const SpiLcdChoices* choices;
        bool i2c;
        const char* text;
    } cases[] = {
        {&spiOnly, &slave, false, "   setup_spi(SPI_SLAVE|SPI_L_TO_H|SPI_CLK_DIV_4|SPI_SS_DISABLED);\r\n"},
        {&spiOnly, &slaveSelect, false, "   setup_spi(SPI_SLAVE|SPI_L_TO_H|SPI_CLK_DIV_4);\r\n"},
        {&spiOnly, &master, false, "   setup_spi(SPI_MASTER|SPI_H_TO_L|SPI_CLK_T2);\r\n"},
        {&spiOnly, &defaults, false, "   setup_spi(FALSE);\r\n"},
        {&spiOnly, &defaults, true, ""},  // the module is the I2C's
        {&spiOnly, &slave, true, "   setup_spi(SPI_SLAVE|SPI_L_TO_H|SPI_CLK_DIV_4|SPI_SS_DISABLED);\r\n"},
        {&none, &slave, false, ""},
        {&lcdOnly, &mux13, false, "   setup_lcd(LCD_MUX13,2,SEG5_8|SEG9_11);\r\n"},
        {&lcdOnly, &allPins, false, "   setup_lcd(LCD_STATIC| STOP_ON_SLEEP| USE_TIMER1,15,ALL_LCD_PINS);\r\n"},
        {&lcdOnly, &firstAndAll, false, "   setup_lcd(LCD_MUX14,0,SEG0_4|ALL_LCD_PINS);\r\n"},
        {&lcdOnly, &defaults, false, "   setup_lcd(LCD_DISABLED);\r\n"},
        {&both, &mux13, true, "   setup_lcd(LCD_MUX13,2,SEG5_8|SEG9_11);\r\n"},
        {&both, &defaults, false, "   setup_spi(FALSE);\r\n   setup_lcd(LCD_DISABLED);\r\n"},
    };
    for (const auto& c : cases) {
        // The text column is for InMain; the other two sections must stay empty for every row.
        EXPECT_EQ(SpiLcdSection(*c.choices, c.i2c, c.record, WizardSection::InMain), c.text);
        EXPECT_EQ(SpiLcdSection(*c.choices, c.i2c, c.record, WizardSection::Header), "");
        EXPECT_EQ(SpiLcdSection(*c.choices, c.i2c, c.record, WizardSection::BeforeMain), "");
    }
}

TEST(WizardSpiLcdTest, EnablesWhatThePartHasAndMarksTheSpiPins) {
    const DEVICE_RECORD both = part(true, true), none = part(false, false);
    SpiLcdChoices choices;
    SpiLcdView view = UpdateSpiLcdPage(choices, &both);
    EXPECT_TRUE(view.spiBox && view.lcdBox);
    // The boxes follow the part alone, while the controls behind them need the box to be checked
    // too.
    EXPECT_FALSE(view.spiChoices || view.lcdControls);
    choices.spi = choices.lcd = true;
    view = UpdateSpiLcdPage(choices, &both);
    EXPECT_TRUE(view.spiChoices && view.lcdControls);
    // Both choices are still checked here, so the part alone has to disable everything.
    view = UpdateSpiLcdPage(choices, &none);
    EXPECT_FALSE(view.spiBox || view.lcdBox || view.spiChoices || view.lcdControls);

    // Marks need SPI chosen and a part that has it. Slave select by itself marks nothing, as the
    // first row shows; together with SPI it adds A5.
    const struct {
        const DEVICE_RECORD* record;
        bool spi, ss;
        const char *c5, *c4, *c3, *a5;
    } cases[] = {
        {&both, false, true, "PIN_C5", "PIN_C4", "PIN_C3", "PIN_A5"},
        {&none, true, true, "PIN_C5", "PIN_C4", "PIN_C3", "PIN_A5"},
        {&both, true, false, "PIN_C5,(SPI_DO)", "PIN_C4,(SPI_DI)", "PIN_C3,(SPI_CLK)", "PIN_A5"},
        {&both, true, true, "PIN_C5,(SPI_DO)", "PIN_C4,(SPI_DI)", "PIN_C3,(SPI_CLK)", "PIN_A5,(SPI_SS)"},
    };
    for (const auto& c : cases) {
        PinModel pins;
        // 0x20 is bit 5, so A5 is the only pin of port A; 0x38 is bits 3 to 5, so C3, C4 and C5
        // exist.
        pins.AddPortPins('A', 0x20);
        pins.AddPortPins('C', 0x38);
        SpiLcdChoices spi;
        spi.spi = c.spi;
        spi.spiSlaveSelect = c.ss;
        MarkSpiPins(pins, spi, c.record);
        EXPECT_EQ(pins.find("C5")->identifiers, c.c5);
        EXPECT_EQ(pins.find("C4")->identifiers, c.c4);
        EXPECT_EQ(pins.find("C3")->identifiers, c.c3);
        EXPECT_EQ(pins.find("A5")->identifiers, c.a5);
        // Types are tested only where marks were set. The record's address tells which part the
        // row uses.
        if (c.spi && c.record == &both) {
            EXPECT_EQ(pins.find("C5")->type, PinOutput);
            EXPECT_EQ(pins.find("C4")->type, PinInput);
            EXPECT_EQ(pins.find("C3")->type, PinOutput);
        }
    }
}

}  // namespace
}  // namespace zul
