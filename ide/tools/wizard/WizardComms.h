// The "Communications" page of the new-project wizard without its widgets: up to four RS-232 lines
// sharing one set of controls, I2C and the parallel slave port.
//
// In: the page's choices, the part record and the pin model (pins are written by their first
// identifier). Out: the "#use rs232" and "#use i2c" lines for the header, setup_psp for main, and the
// pin marks of the lines, the I2C pins and the PSP.
#pragma once

#include "WizardPins.h"
#include "WizardSection.h"

#include <array>
#include <string>
#include <vector>

namespace zul {

class DEVICE_RECORD;

inline const std::array<const char*, 4> kRs232Lines = {"RS232#1", "RS232#2", "RS232#3", "RS232#4"};
inline const std::array<const char*, 3> kRs232Parities = {"None", "Even", "Odd"};
inline const std::vector<std::string> kRs232DataBits = {"5", "7", "8", "9"};
// The option boxes' captions, in the order their words follow in a line.
inline const std::array<const char*, 5> kRs232Options = {"restart_wdt", "Invert", "Float_high", "Errors", "BRGH10K"};
inline const std::array<const char*, 2> kI2cModes = {"Master", "Slave"};
inline const std::array<const char*, 2> kI2cSpeeds = {"Fast", "Slow"};

struct CommsChoices {
    // RS-232: one set of controls for the selected line.
    bool rs232 = true;  // "Use RS-232"
    int line = -1;      // kRs232Lines; -1 no line selected
    std::string baud = "9600";
    int parity = 0;         // kRs232Parities
    std::string xmit, rcv;  // pin names; empty when nothing is selected
    int dataBits = 2;       // kRs232DataBits: "8"
    std::string stream;
    bool useEnable = false;            // "Enable pin"
    std::string enablePin;             // empty: the list's first pin
    std::array<bool, 5> options{};     // kRs232Options
    std::array<std::string, 4> lines;  // the four lines' texts, kept between page visits

    // I2C.
    bool i2c = false;  // "Use I2C"
    std::string sda, scl;
    int i2cMode = 0;   // kI2cModes
    int i2cSpeed = 0;  // kI2cSpeeds
    bool i2cRestartWdt = false, i2cForceHw = false;
    std::string i2cAddress;  // hexadecimal digits

    bool psp = false;  // "Hardware PSP"
};

// What the page enables.
struct CommsView {
    bool rs232Controls = false;  // every RS-232 control but the line selector (always usable)
    bool enableList = false;
    bool i2cBox = false, i2cControls = false, i2cAddress = false;
    bool psp = false;
};

// The choices a part change resets: the preselected pins, no line selected, parity "None", 8 bits.
void ResetCommunications(CommsChoices& choices, const std::vector<std::string>& pinNames);

// The page's refresh: selects "RS232#1" and the first enable pin when none is selected, rebuilds the
// selected line (`BuildRs232Line`) and returns what is enabled.
CommsView UpdateCommunicationsPage(CommsChoices& choices, PinModel& pins, const DEVICE_RECORD* record);

// The text the selected line gets from the controls ("RS232#1" when none is selected); empty when
// "Use RS-232" is not checked.
std::string Rs232LineText(const CommsChoices& choices, const PinModel& pins);
// Stores that text as the selected line's and marks its pins.
void BuildRs232Line(CommsChoices& choices, PinModel& pins);

// The I2C and PSP pins (the first marks of the I/O Pins refresh).
void MarkI2cPspPins(PinModel& pins, const CommsChoices& choices, const DEVICE_RECORD* record);

// Whether the I2C module is in use ("Use I2C" checked on a part that has it).
bool I2cInUse(const CommsChoices& choices, const DEVICE_RECORD* record);

// Section 1: the four lines (the selected one as entering the page would build it) and "#use i2c";
// section 3: setup_psp.
std::string CommunicationsSection(const CommsChoices& choices, const PinModel& pins, const DEVICE_RECORD* record,
                                  WizardSection section);

}  // namespace zul
