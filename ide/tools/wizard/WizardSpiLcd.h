// The "SPI and LCD" page of the new-project wizard without its widgets: the choices of the SPI
// module and the LCD driver, the SPI pins they mark and the setup_spi / setup_lcd lines.
#pragma once

#include "WizardPins.h"
#include "WizardSection.h"

#include <array>
#include <string>

namespace zul {

class DEVICE_RECORD;

inline const std::array<const char*, 2> kSpiModes = {"Master", "Slave"};
inline const std::array<const char*, 2> kSpiEdges = {"Low to High", "High to Low"};
inline const std::array<const char*, 4> kSpiClocks = {"Divide by 4", "Divide by 16", "Divide by 64", "Use Timer 2"};
inline const std::array<const char*, 4> kLcdTypes = {"Static", "1:2 Mux", "1:3 Mux", "1:4 Mux"};
// The segment boxes' captions ("SEGO_4" is the box of SEG0_4).
inline const std::array<const char*, 9> kLcdSegmentBoxes = {
    "SEGO_4", "SEG5_8", "SEG9_11", "SEG12_15", "SEG16_19", "SEG20_26", "SEG27_28", "SEG29_31", "ALL_LCD_PINS"};

struct SpiLcdChoices {
    bool spi = false;             // "Hardware SPI"
    int spiMode = 0;              // kSpiModes
    int spiEdge = 0;              // kSpiEdges
    int spiClock = 0;             // kSpiClocks
    bool spiSlaveSelect = false;  // "Use Slave Select Pin"
    bool lcd = false;             // "Hardware LCD"
    int lcdType = 0;              // kLcdTypes
    bool lcdStopOnSleep = false;
    bool lcdTimer1 = false;
    int lcdResolution = 0;           // 0..15
    std::array<bool, 9> segments{};  // kLcdSegmentBoxes
};

// What the page enables: the SPI box and choices, the LCD box and its controls.
struct SpiLcdView {
    bool spiBox = false, spiChoices = false, lcdBox = false, lcdControls = false;
};
SpiLcdView UpdateSpiLcdPage(const SpiLcdChoices& choices, const DEVICE_RECORD* record);

// The SPI pins (the last marks of the I/O Pins refresh): C5, C4, C3 and the slave select A5.
void MarkSpiPins(PinModel& pins, const SpiLcdChoices& choices, const DEVICE_RECORD* record);

// `i2cInUse`: the Communications page's "Use I2C" is checked on a part with I2C (the module is
// then left to it).
std::string SpiLcdSection(const SpiLcdChoices& choices, bool i2cInUse, const DEVICE_RECORD* record,
                          WizardSection section);

}  // namespace zul
