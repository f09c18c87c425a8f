// The "Analog" page of the new-project wizard without its widgets: the A/D description of a part
// read from QEV.HT, the page's choices, the pins they make analog and the setup_adc_ports / setup_adc
// lines.
//
// QEV.HT holds a section per converter kind: a line "//!" + name, its leading "//" lines, then up to
// three blocks of "#define NAME value // description" lines, each ended by a "//" line: the port
// configurations (a description starting with "|" makes a check box instead), the reference ranges
// (when the line ending the ports holds "using |") and the clocks (when the line ending the block
// before holds "SETUP_ADC("; "\\18" in a clock line offers it to PIC18 parts only).
#pragma once

#include "WizardPins.h"
#include "WizardSection.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zul {

class DEVICE_RECORD;

struct AdcConstant {
    std::string name;         // the part header's constant
    std::string description;  // at most 42 characters
};

struct AdcDescription {
    std::vector<AdcConstant> ports;       // the radio items, a check box's port leading
    std::vector<std::string> checkBoxes;  // the captions of the check boxes (at most 16)
    std::vector<AdcConstant> ranges;
    std::vector<AdcConstant> clocks;
    int internalClock = -1;  // the clock whose name holds "INTERNAL"; -1 none
};

// The section of a converter kind (`ad_kind`, its top bit ignored) and channel count; empty for a
// kind no section describes.
std::string AdcSectionName(uint8_t adKind, uint8_t channels);
// Reads one section of a QEV.HT text; nothing for a section the text lacks.
AdcDescription ParseAdcDescription(const std::string& text, const std::string& section, bool pic18);

struct AnalogChoices {
    AdcDescription description;
    int port = 0;  // the radio item
    std::array<bool, 16> boxes{};
    int range = 0;
    int clock = 0;
};

// The description of a part (none without a converter or a section), its first port configuration
// and its internal clock selected.
void LoadAdcDescription(AnalogChoices& choices, const std::string& qevHt, const DEVICE_RECORD& record);

// What the page shows: the groups enabled and the clock captions ("Clock 6.4 us" for a divided
// clock). False, with the text of the error, for a divisor that is not a number.
struct AnalogView {
    bool converter = false, radioStyle = false;
    std::vector<std::string> clockItems;
};
bool UpdateAnalogPage(const AnalogChoices& choices, const DEVICE_RECORD* record, long clock, AnalogView& view,
                      std::string* errorText);

// Marks the pins a description names: "Vref=A3" marks A3 "Vref", "A0", "RA0" and "GP0" mark the pin
// "ADC"; pairs that name no pin of the part mark nothing.
void ParseAnalogPins(PinModel& pins, const std::string& description);
// The A/D pins of the choices (a step of the I/O Pins refresh).
void MarkAnalogPins(PinModel& pins, const AnalogChoices& choices, const DEVICE_RECORD* record);

// Section 3: setup_adc_ports and setup_adc.
std::string AnalogSection(const AnalogChoices& choices, const DEVICE_RECORD* record, WizardSection section);

}  // namespace zul
