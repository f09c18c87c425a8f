// The "Other" page of the new-project wizard without its widgets: the CCP units (capture, compare,
// PWM with ready-made frequencies from the clock and Timer 2), the comparators and the comparator
// voltage reference.
//
// In: the page's choices, the Timers page's Timer 1 and Timer 2 choices, the clock and the part
// record. Out: the explanation texts, the PWM options, the setup_ccpN, setup_comparator and setup_vref
// lines for main, and the pins the units use.
#pragma once

#include "WizardPins.h"
#include "WizardSection.h"
#include "WizardTimers.h"

#include <array>
#include <string>
#include <vector>

namespace zul {

class DEVICE_RECORD;

inline const std::array<const char*, 4> kCcpModes = {"Off", "Capture ", "Compare", "PWM"};
inline const std::array<const char*, 2> kCcpEdges = {"Falling", "Rising"};
inline const std::array<const char*, 3> kCcpInputs = {"1 edge", "4 edges", "16 edges"};
inline const std::array<const char*, 4> kCcpMatches = {"Interrupt and Clear Pin", "Interrupt and Set Pin",
                                                       "Interrupt and no change on Pin",
                                                       "Set T1 to 0 and no change on Pin"};
// "Off", the 16 voltages of the high range, the 16 of the low range.
extern const std::array<const char*, 33> kVrefItems;

// A comparator mode: the six labels (comparator 1 +, -, output; comparator 2 +, -, output) and the
// setup_comparator argument.
struct ComparatorMode {
    std::array<const char*, 6> labels;
    const char* argument;
};
extern const std::array<ComparatorMode, 10> kComparatorModes;

struct OtherChoices {
    int ccp = -1;                         // the selected unit in the part's list ("CCP1" ..); -1 none
    int ccpMode = 0;                      // kCcpModes
    int ccpEdge = 1;                      // kCcpEdges: "Rising"
    int ccpInput = 0;                     // kCcpInputs
    int ccpMatch = 0;                     // kCcpMatches
    std::array<std::string, 5> ccpTexts;  // the units' setup lines, kept between page visits
    std::string ccp1Pin, ccp2Pin;         // "CAPTURE1", "COMPARE1", "PWM1" ...; empty when none
    std::vector<std::string> pwmOptions;  // one per Timer 2 prescaler 1, 4, 16
    std::array<int, 3> pwmPeriods{};      // the Timer 2 period of each option
    int comparatorMode = 0;               // 0..9, kept across part changes and runs
    int vref = 0;                         // kVrefItems
    bool vrefToRa2 = false;               // "Vref --> RA2"
};

// What the page shows.
struct OtherView {
    bool ccpGroup = false;                                  // the part has CCP units
    bool edgeAndInput = false, match = false, pwm = false;  // the groups the mode shows
    std::array<std::string, 3> explanation;                 // ccp1l1, ccp1l2, ccp1l3
    std::array<std::string, 6> comparatorLabels;
    bool comparator = false, vref = false;
};

// The PWM options for a wanted frequency (0 counts as 1) at `clock` Hz: for the Timer 2 prescalers
// 1, 4 and 16 the period that comes nearest (limited to 0..255) and the frequency and resolution it
// gives, "19.531 Khz, Duty=0 to 1024".
void FillPwmOptions(OtherChoices& choices, long wantedHz, long clock);

// The page's refresh: the explanation of the mode (capture and compare need Timer 1, which then runs
// on the internal clock when it was disabled; PWM turns Timer 2 on and offers frequencies around
// its setting), the comparator labels and the selected unit's setup line.
OtherView UpdateOtherPage(OtherChoices& choices, TimerChoices& timers, long clock, const DEVICE_RECORD* record);

// A PWM option chosen: Timer 2 takes its prescaler and period.
void ChoosePwmOption(const OtherChoices& choices, TimerChoices& timers, int option);

// The comparator mode stepped up (9 wraps to 0) or down (0 wraps to 9).
void StepComparatorMode(OtherChoices& choices, bool up);

// The selected unit's setup line as the controls give it ("" for CCP3 .. CCP5 and with no unit).
std::string CcpSetupText(const OtherChoices& choices);
// Stores that line and the unit's pin identifier (an "Off" unit keeps its identifier).
void BuildCcpSetup(OtherChoices& choices);

// The CCP, voltage-reference and comparator pins (a step of the I/O Pins refresh).
void MarkOtherPins(PinModel& pins, const OtherChoices& choices, const DEVICE_RECORD* record);

// Section 3: the units' lines (the selected one built from the controls), setup_comparator and
// setup_vref.
std::string OtherSection(const OtherChoices& choices, const DEVICE_RECORD* record, WizardSection section);

}  // namespace zul
