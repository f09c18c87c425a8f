/*
 * Turns the SPI and LCD choices into three results: which controls are enabled, which pins SPI
 * takes, and the setup lines for the body of main. Each function checks the device record as well
 * as the choice, so a tick left over from another part has no effect on a part without the module.
 */
#include "WizardSpiLcd.h"

#include "DeviceRecord.h"

#include <algorithm>

namespace zul {

namespace {

constexpr const char* kCrLf = "\r\n";

// A missing record counts as a part without the module.
bool has(const DEVICE_RECORD* record, ByteField field) { return record && record->get(field) != 0; }

}  // namespace

SpiLcdView UpdateSpiLcdPage(const SpiLcdChoices& choices, const DEVICE_RECORD* record) {
    SpiLcdView view;
    view.spiBox = has(record, device_field::HAS_SPI);
    view.lcdBox = has(record, device_field::has_lcd);
    view.spiChoices = view.spiBox && choices.spi;
    view.lcdControls = view.lcdBox && choices.lcd;
    return view;
}

void MarkSpiPins(PinModel& pins, const SpiLcdChoices& choices, const DEVICE_RECORD* record) {
    if (!choices.spi || !has(record, device_field::HAS_SPI)) return;
    pins.MarkPinFunction("C5", "SPI_DO", PinOutput);
    pins.MarkPinFunction("C4", "SPI_DI", PinInput);
    pins.MarkPinFunction("C3", "SPI_CLK", PinOutput);
    // MarkPinFunction() ignores pins the part does not have, so no check is needed here.
    if (choices.spiSlaveSelect) pins.MarkPinFunction("A5", "SPI_SS", PinInput);
}

std::string SpiLcdSection(const SpiLcdChoices& choices, bool i2cInUse, const DEVICE_RECORD* record,
                          WizardSection section) {
    if (section != WizardSection::InMain) return {};
    std::string text;
    if (has(record, device_field::HAS_SPI)) {
        if (choices.spi) {
            // The order follows kSpiClocks, as the stored index selects from both lists.
            static const char* const kClocks[] = {"SPI_CLK_DIV_4", "SPI_CLK_DIV_16", "SPI_CLK_DIV_64", "SPI_CLK_T2"};
            const bool master = choices.spiMode == 0;
            // The defaults give "setup_spi(SPI_MASTER|SPI_L_TO_H|SPI_CLK_DIV_4);". A slave without
            // the select pin gets "|SPI_SS_DISABLED" added.
            text += std::string("   setup_spi(") + (master ? "SPI_MASTER|" : "SPI_SLAVE|") +
                    (choices.spiEdge == 1 ? "SPI_H_TO_L|" : "SPI_L_TO_H|") +
                    kClocks[std::clamp(choices.spiClock, 0, 3)] +
                    (master || choices.spiSlaveSelect ? ");" : "|SPI_SS_DISABLED);") + kCrLf;
        } else if (!i2cInUse) {
            text += std::string("   setup_spi(FALSE);") + kCrLf;
        }
    }
    if (has(record, device_field::has_lcd)) {
        if (choices.lcd) {
            static const char* const kTypes[] = {"LCD_STATIC", "LCD_MUX12", "LCD_MUX13", "LCD_MUX14"};
            // Parallel to kLcdSegmentBoxes and choices.segments: index i means the same segments
            // in all three.
            static const char* const kSegments[] = {"SEG0_4",   "SEG5_8",   "SEG9_11",  "SEG12_15",    "SEG16_19",
                                                    "SEG20_26", "SEG27_28", "SEG29_31", "ALL_LCD_PINS"};
            text += std::string("   setup_lcd(") + kTypes[std::clamp(choices.lcdType, 0, 3)];
            if (choices.lcdStopOnSleep) text += "| STOP_ON_SLEEP";
            if (choices.lcdTimer1) text += "| USE_TIMER1";
            text += "," + std::to_string(choices.lcdResolution);
            // The first segment is set off by a comma as a new argument, later ones are joined by
            // "|". Type 0, resolution 3 and boxes 0 and 2 give
            // "setup_lcd(LCD_STATIC,3,SEG0_4|SEG9_11);"; with no box ticked the argument is left
            // out.
            bool first = true;
            for (size_t i = 0; i < choices.segments.size(); ++i) {
                if (!choices.segments[i]) continue;
                text += (first ? "," : "|") + std::string(kSegments[i]);
                first = false;
            }
            text += std::string(");") + kCrLf;
        } else {
            text += std::string("   setup_lcd(LCD_DISABLED);") + kCrLf;
        }
    }
    return text;
}

}  // namespace zul
