// The Timers and QOITimers pages of the new-project wizard without their widgets: the timer choices,
// the period texts shown beside each prescaler, the pins an external clock takes, and the
// generators of the setup_timer_x / setup_counters lines.
//
// Periods are whole numbers of tenths of a microsecond (FormatTime: tenths of a nanosecond).
#pragma once

#include "WizardPins.h"
#include "WizardSection.h"

#include <array>
#include <string>

namespace zul {

class DEVICE_RECORD;

// "12.5 us", "999 us", ".9 ms", "13.1 ms": tenths of a microsecond as the pages show them.
std::string FormatPeriod(long long tenthsOfMicroseconds);
// The same for tenths of a nanosecond, with the units ns, us and ms.
std::string FormatTime(long long tenthsOfNanoseconds);
// The time of `counts` counts at `frequency` counts per second (0 counts as 1), rounded to the
// nearest tenth of a microsecond, halves to even.
std::string PeriodText(long frequency, long long counts);

// The choices of both pages. The watchdog and Timer 0 prescaler buttons are in WizardModel (the
// General page reads and resets them).
struct TimerChoices {
    long frequency0 = 5000000;  // "Frequency:" of Timer 0 (np_clock / 4 with the internal source)
    int t0Source = 0;           // 0 "Internal", 1 "ext_l_to_h", 2 "ext_h_to_l"
    bool rtccOff = false;       // "Rtcc_Off" (PIC18)
    bool rtcc8Bit = false;      // "Rtcc_8_Bit" (PIC18)
    int t1Mode = 0;             // 0 "Disabled", 1 "Internal", 2 "External"
    int t1Divisor = 0;          // 0..3: 1, 2, 4, 8
    bool t1ClockOut = false;    // "Clock out for crystal"
    bool t1Sync = false;        // "Sync Ext Clock to Osc"
    bool t2Enabled = false;
    int t2Divisor = 0;    // 0..2: 1, 4, 16
    int t2Period = 0;     // 0..255
    int t2Postscale = 1;  // 1..16
    int t3Mode = 0;       // 0 "Disabled   ", 1 "Internal", 2 "External", 3 "External Sync"
    int t3Divisor = 0;    // 0..3: 1, 2, 4, 8
    bool t4Enabled = false;
    int t4Divisor = 0;  // 0..2: 1, 4, 16
    int t4Period = 0;
    int t4Postscale = 1;
};

inline const std::array<const char*, 3> kTimer1Modes = {"Disabled", "Internal", "External"};
inline const std::array<const char*, 4> kTimer3Modes = {"Disabled   ", "Internal", "External", "External Sync"};
inline const std::array<const char*, 8> kWdtButtons = {"18 ms",  "36 ms",  "72 ms",   "144 ms",
                                                       "288 ms", "576 ms", "1152 ms", "2304 ms"};

// What the Timers page shows for the choices: enabled groups, captions and period labels.
struct TimersView {
    bool rtccBoxesEnabled = false;                      // "Rtcc_Off", "Rtcc_8_Bit": PIC18 parts
    bool frequencyEnabled = false;                      // an external Timer 0 clock is typed in
    bool timer1Enabled = false, timer2Enabled = false;  // the part has the timer
    bool wdtEnabled = false, t0ResolutionEnabled = false;
    std::array<std::string, 9> resolution;  // res1 .. res256
    std::string overflow0;
    bool t1BoxesEnabled = false;  // t1group, t1clockout, t1sync
    std::array<std::string, 4> t1Divisors, t1Overflows;
    bool t2ControlsEnabled = false;
    std::array<std::string, 3> t2Divisors;
    std::string t2Overflow, t2Interrupt;
};

struct QoiTimersView {
    bool timer3Enabled = false;  // PIC18 parts
    bool timer4Visible = false;  // PIC18 parts with a Timer 4
    std::array<std::string, 4> t3Divisors, t3Overflows;
    bool t4ControlsEnabled = false;
    std::array<std::string, 3> t4Divisors;
    std::string t4Overflow, t4Interrupt;
};

// The Timers page refresh for the part and clock: sets the internal frequency, and the dependent
// choices the page forces (the "18 ms" button of parts sharing the prescaler with the watchdog, the
// Timer 1 boxes outside mode "External").
TimersView UpdateTimersPage(TimerChoices& timers, bool& noWdt, int& wdtButton, int t0Resolution,
                            const DEVICE_RECORD* record, long clock);
QoiTimersView UpdateQoiTimersPage(const TimerChoices& timers, const DEVICE_RECORD* record, long clock);

// Marks the pins the timers' external clocks take (A4, C0, C1).
void MarkTimerPins(PinModel& pins, const TimerChoices& timers, const DEVICE_RECORD* record);

std::string TimersSection(const TimerChoices& timers, bool noWdt, int wdtButton, int t0Resolution,
                          const DEVICE_RECORD* record, WizardSection section);
std::string Timer34Section(const TimerChoices& timers, const DEVICE_RECORD* record, WizardSection section);

}  // namespace zul
