// The new-project wizard of the SX parts without its widgets: the choices of its seven pages as data,
// the SX oscillator list, the multi-function timers with their PWM goals, the multi-input wake-up,
// the port modes, the pages' generators and the writing of the new source and header.
//
// In: the device database (SX part records and the keyword list), the chosen source path. Out: the
// generated texts of each page for the header (section 1), before main (section 2) and inside main
// (section 3); name.c and name.h with CR LF line ends; error texts naming the file. No project file.
#pragma once

#include "DeviceDatabase.h"
#include "DeviceRecord.h"
#include "WizardPins.h"
#include "WizardSection.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The I/O types of an SX pin, in the order of the grid's drop-down list.
enum SxPinType { SxTtlInput = 0, SxCmosInput, SxStInput, SxOutput, SxInputOutput, SxNotUsed };
const std::vector<std::string>& SxPinTypeNames();

// One oscillator item of the General page: the caption and the clock it sets (0: leaves the clock).
struct SxOscillator {
    std::string caption;
    long clock = 0;
};
// The oscillator items of a keyword list's names 1 to 20 (other names add nothing).
std::vector<SxOscillator> SxOscillatorItems(const std::vector<std::string>& keywords);

// One multi-function timer (Timer 1 or Timer 2) of the Other page.
struct SxTimer {
    int mode = 0;           // 0 "Timer", 1 "PWM", 2 "Capt/Comp"
    int prescaler = 0;      // "None", "/ 2" .. "/ 128": divisor 1 << prescaler
    bool external = false;  // "External": counts edges of its pin
    long compare1 = 65535;  // "Compare Value", 0..65535
    long compare2 = 65535;
    bool output = false;           // "Output ": the compare toggles its pin
    int edge = 1;                  // 0 "Falling", 1 "Rising"
    long goalFrequency = 1000000;  // "Freq:" Hz, 1..100000000
    int goalDuty = 50;             // "Duty:" %, 0..100
    bool overflowInterrupt = false, captureInterrupt = false, compareInterrupt = false;
};

// What a timer group shows: which of its groups, and the three description lines.
struct SxTimerView {
    bool sourceShown = false, prescalerShown = false, externalShown = false, edgeShown = false;
    bool compareShown = false, outputShown = false, goalShown = false;
    std::array<std::string, 3> descriptions;
    // The PWM goal cannot be reached (above half the clock): descriptions[0] says so, and the
    // compare values and prescaler are left as they were.
    bool goalRefused = false;
};

// The timer group's refresh for timer `number` (1 or 2) at `clock` Hz (0 counts as 1): "Timer" sets
// both compare values to 65535, "PWM" sets them and the prescaler from the goal.
SxTimerView DescribeSxTimer(SxTimer& timer, int number, long clock);

struct SxWizardModel {
    // --- shared data ---
    std::vector<std::string> partNames;   // the SX parts, sorted
    std::optional<DEVICE_RECORD> record;  // the part loaded last
    std::vector<std::string> keywords;    // the database's keyword list, index 1 first
    PinModel pins;                        // ports A..G; `type` holds SxPinType
    std::vector<bool> pullUps;            // "PU" of each pin
    bool pinsMarked = false;              // the I/O Pins page has marked the pins since the part was loaded
    std::vector<WizardDriver> drivers;    // drivers.dat

    // --- General page ---
    std::string part;
    long clock = 20000000;                  // Hz, 1 .. 999999999
    std::vector<SxOscillator> oscillators;  // `osc`
    int oscillator = -1;                    // the selected item; -1 none
    bool enable16 = false;                  // "Use 5 bit pointers for limited RAM and best ROM"
    bool delayWdt = false;                  // "Restart WDT during calls to DELAY"

    // --- Communications page ---
    bool rs232 = true;
    double baud = 9600;  // 0 .. 300000
    int parity = 0;      // "None", "Even", "Odd"
    std::string xmit, rcv;
    bool i2c = false;
    std::string sda, scl;

    // --- Timers page ---
    int wdt = 0;              // "Not used", "18 ms" .. "2304 ms"
    bool t0External = false;  // Timer 0 (RTCC) source "External"
    long frequency0 = 5000000;
    int t0Resolution = 1;  // res1 .. res256: prescaler 1 .. 256

    // --- Other page ---
    int comparator = 0;  // 0 off, 1 on, 2 on with its output on B0
    std::array<SxTimer, 2> timers;

    // --- Interrupts page ---
    bool anyRb = false;                                    // "One ISR for any of the following:"
    std::array<bool, 8> rb{};                              // "External interrupt on B0" .. "B7"
    std::array<bool, 8> rbFalling{};                       // their "Falling Edge"
    bool rtcc = false;                                     // "Timer0 (RTCC) Overflow"
    std::array<std::array<bool, 3>, 2> timerInterrupts{};  // per timer: overflow, capture, compare
};

// Fills the part list with the database's SX parts (sorted) and chooses the first. Throws
// DeviceDatabaseError for a damaged database.
void LoadSxParts(SxWizardModel& model, DeviceDatabase& database);

// Loads the chosen part's record and resets what depends on it: the oscillator list (item 2
// selected), the pins, the pins of the Communications page. False, with nothing changed, when no
// record of that name exists.
bool UpdateSxGeneralPage(SxWizardModel& model, DeviceDatabase& database);
// The oscillator choice: an internal oscillator sets the clock to its rate.
void ChooseSxOscillator(SxWizardModel& model, int item);

// The part has the multi-function timers (Timers 1 and 2).
bool SxHasTimers(const SxWizardModel& model);

// The Timers page: the Timer 0 frequency and the resolution buttons the watchdog leaves.
struct SxTimersView {
    bool frequencyEnabled = false;
    std::array<bool, 9> resolutionEnabled{};
    std::array<std::string, 9> resolution;  // captions of res1 .. res256
    std::string overflow0;
};
SxTimersView UpdateSxTimersPage(SxWizardModel& model);

// The comparator's up/down button and its labels B1, B2 and "off" / "ON" / "B0,ON".
int SxComparatorStep(int mode, bool up);
std::array<std::string, 3> SxComparatorLabels(int mode);

// The I/O Pins page's refresh: the pins rebuilt from the part, then marked by the other pages and
// the checked drivers. Returns the identifiers no free pin was left for.
std::vector<std::string> UpdateSxIoPinsPage(SxWizardModel& model);

// A choice the files cannot be made with (a PWM goal above half the clock); empty when none.
std::string SxWizardProblem(const SxWizardModel& model);

// The generators by page name ("General", "Communications", "Timers", "Other", "Interrupts",
// "Drivers", "I/O Pins", and "Analog", which gives nothing); empty for another name.
std::string SxPageSection(const SxWizardModel& model, const std::string& page, WizardSection section);
// Every generator in the order whose lines make the files. Pins the I/O Pins page has not marked
// since the part was loaded are taken as that page would mark them.
std::string SxProjectSection(const SxWizardModel& model, WizardSection section);

// The names of a new SX project chosen as `chosen`: a ".pjt" ending is dropped first; ".c" is added when the file name has no ".";
// the header replaces the file name's extension by ".h".
struct SxFileNames {
    std::string source, header;
};
SxFileNames SxWizardNames(const std::string& chosen);

// Writes the source and header of `source` (a name SxWizardNames gave). False, with the text naming
// the file, when no part is chosen, a choice cannot be generated or a file cannot be written.
bool GenerateSxProject(const SxWizardModel& model, const std::string& source, std::string* errorText);

}  // namespace zul
