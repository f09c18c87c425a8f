/*
 * Turns the wizard's timer choices into period texts and enabled flags for the two timer pages,
 * into pin marks, and into the setup lines of the InMain section. Nothing is kept here between
 * calls: the caller owns the choices, and the Update functions fill a new view each time. After a
 * change of clock UpdateTimersPage has to run before UpdateQoiTimersPage, because it writes the
 * internal frequency that the second one only reads. A null record counts as a part that is not a
 * PIC18 and has no optional timers.
 */
#include "WizardTimers.h"

#include "DeviceRecord.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr const char* kCrLf = "\r\n";

// Tenths of a unit: up to 999 with a point before the last digit (".5", "12.5"), above that whole units.
std::string tenths(long long value, const char* unit) {
    // The rest is cut off, not rounded: 1000 gives "100" and 1239 gives "123". Below this limit
    // the point is placed from the end, so a single digit gets a bare leading point: 5 becomes
    // ".5" and 0 becomes ".0".
    if (value > 999) return std::to_string(value / 10) + " " + unit;
    std::string digits = std::to_string(value);
    digits.insert(digits.size() - 1, ".");
    return digits + " " + unit;
}

bool pic18(const DEVICE_RECORD* record) { return record && record->isPic18(); }
bool has(const DEVICE_RECORD* record, ByteField field) { return record && record->get(field) != 0; }

// Indexed by the button numbers the choices store, so the order has to match the order of the
// radio buttons. Timer 3 shares the first table with Timer 1, Timer 4 the second with Timer 2.
constexpr int kT1Divisors[] = {1, 2, 4, 8};
constexpr int kT2Divisors[] = {1, 4, 16};

// A timer 2 or 4 label pair: overflow after prescale x (PR + 1) counts of clock / 4, interrupt after
// postscale overflows.
void periodLabels(long clock, int divisor, int period, int postscale, std::string& overflow, std::string& interrupt) {
    const long counts = clock / 4;
    // The clamp keeps a stray button number inside the table. With a clock of 20000000, divisor 1
    // (prescale 4), period 249 and postscale 4, 1000 counts at 5000000 per second give "200 us"
    // and 4000 counts give "800 us".
    const long long prescale = kT2Divisors[std::clamp(divisor, 0, 2)];
    overflow = PeriodText(counts, prescale * (period + 1));
    interrupt = PeriodText(counts, prescale * (period + 1) * postscale);
}

// The captions of the 1, 2, 4, 8 divisors of a 16-bit timer (Timers 1 and 3).
void sixteenBitCaptions(bool external, long f0, std::array<std::string, 4>& divisors,
                        std::array<std::string, 4>& overflows) {
    for (size_t i = 0; i < 4; ++i) {
        // With an external clock the captions name the divisor and the overflow texts are blank.
        // Otherwise, at 5000000 per second, divisor 1 shows ".2 us" and its overflow after 65536
        // counts "13.1 ms".
        if (external) {
            divisors[i] = "Divide by " + std::to_string(kT1Divisors[i]);
            overflows[i].clear();
        } else {
            divisors[i] = PeriodText(f0, kT1Divisors[i]);
            overflows[i] = PeriodText(f0, 65536LL * kT1Divisors[i]);
        }
    }
}

}  // namespace

std::string FormatPeriod(long long t) {
    if (t <= 999) return tenths(t, "us");
    if (t <= 9990) return std::to_string(t / 10) + " us";
    // From 9991 on, t / 1000 counts tenths of a millisecond and the rest is cut off: 131072
    // becomes 131, shown as "13.1 ms".
    return tenths(t / 1000, "ms");
}

std::string FormatTime(long long t) {
    // One call covers both "99.9 ns" and "999 ns", since tenths() drops the decimal above 999
    // itself.
    if (t <= 9990) return tenths(t, "ns");
    if (t <= 9990000) return tenths(t / 1000, "us");
    return tenths(t / 1000000, "ms");
}

std::string PeriodText(long frequency, long long counts) {
    const long double f = frequency == 0 ? 1.0L : static_cast<long double>(frequency);
    const long double t = (10000000.0L / f) * static_cast<long double>(counts);
    return FormatPeriod(static_cast<long long>(std::nearbyint(t)));  // the default mode: halves to even
}

TimersView UpdateTimersPage(TimerChoices& timers, bool& noWdt, int& wdtButton, int t0Resolution,
                            const DEVICE_RECORD* record, long clock) {
    TimersView view;
    view.rtccBoxesEnabled = pic18(record);
    // Cleared so that a choice made for a PIC18 does not survive a change to another part.
    if (!view.rtccBoxesEnabled) timers.rtccOff = timers.rtcc8Bit = false;
    view.frequencyEnabled = timers.t0Source != 0;
    // Has to come before frequency0 is read for the texts below. An external source keeps the
    // typed value.
    if (timers.t0Source == 0) timers.frequency0 = clock / 4;
    view.timer1Enabled = has(record, device_field::HAS_TIMER1);
    view.timer2Enabled = has(record, device_field::HAS_TIMER2);

    if (pic18(record)) {
        view.wdtEnabled = !noWdt;
        view.t0ResolutionEnabled = true;
    } else {
        // On these parts noWdt enables exactly one of the two groups, the watchdog times or the
        // Timer 0 resolution.
        view.wdtEnabled = !noWdt;
        view.t0ResolutionEnabled = noWdt;
        if (noWdt) wdtButton = 0;
    }

    const long f0 = timers.frequency0;
    for (size_t i = 0; i < 9; ++i) view.resolution[i] = PeriodText(f0, 1LL << i);
    const int shift = std::clamp(t0Resolution, 0, 8);
    const bool sixteenBit = view.rtccBoxesEnabled && !timers.rtcc8Bit;
    // Works with whole overflows per second: 5000000 / 256 is 19531, and 10000000 / 19531 is 512,
    // shown as "51.2 us". With shift 8 the rate falls to 76 and the text is "13.1 ms". A rate of 0
    // is raised to 1, which prevents a division by zero and shows "1000 ms".
    long r = (sixteenBit ? f0 / 65536 : f0 / 256) >> shift;
    if (r == 0) r = 1;
    view.overflow0 = FormatPeriod(10000000 / r);

    const bool t1External = timers.t1Mode == 2;
    sixteenBitCaptions(t1External, f0, view.t1Divisors, view.t1Overflows);
    if (!t1External) timers.t1ClockOut = timers.t1Sync = false;
    view.t1BoxesEnabled = timers.t1Mode != 0;

    view.t2ControlsEnabled = timers.t2Enabled;
    for (size_t i = 0; i < 3; ++i) view.t2Divisors[i] = PeriodText(f0, kT2Divisors[i]);
    periodLabels(clock, timers.t2Divisor, timers.t2Period, timers.t2Postscale, view.t2Overflow, view.t2Interrupt);
    return view;
}

// Takes frequency0 as it stands and changes no choice. Without a PIC18 the Timer 3 texts stay
// empty, while the Timer 4 texts are filled even when the group is hidden.
QoiTimersView UpdateQoiTimersPage(const TimerChoices& timers, const DEVICE_RECORD* record, long clock) {
    QoiTimersView view;
    view.timer3Enabled = pic18(record);
    view.timer4Visible = pic18(record) && has(record, device_field::HAS_TIMER4);
    const long f0 = timers.frequency0;
    if (view.timer3Enabled) sixteenBitCaptions(timers.t3Mode >= 2, f0, view.t3Divisors, view.t3Overflows);
    view.t4ControlsEnabled = timers.t4Enabled;
    for (size_t i = 0; i < 3; ++i) view.t4Divisors[i] = PeriodText(f0, kT2Divisors[i]);
    periodLabels(clock, timers.t4Divisor, timers.t4Period, timers.t4Postscale, view.t4Overflow, view.t4Interrupt);
    return view;
}

void MarkTimerPins(PinModel& pins, const TimerChoices& timers, const DEVICE_RECORD* record) {
    if (timers.t0Source != 0) pins.MarkPinFunction("A4", "Timer0", 0);
    if (timers.t1Mode == 2) {
        pins.MarkPinFunction("C0", "Timer1", 0);
        if (timers.t1ClockOut) pins.MarkPinFunction("C1", "Timer1", 0);
    }
    // Modes 2 and 3 are both external clocks. C0 is also the Timer 1 clock pin, so it can be
    // marked for both timers.
    if (pic18(record) && timers.t3Mode >= 2) pins.MarkPinFunction("C0", "Timer3", 0);
}

std::string TimersSection(const TimerChoices& timers, bool noWdt, int wdtButton, int t0Resolution,
                          const DEVICE_RECORD* record, WizardSection section) {
    if (section != WizardSection::InMain) return {};
    static const char* const kSources[] = {"RTCC_INTERNAL", "RTCC_EXT_L_TO_H", "RTCC_EXT_H_TO_L"};
    const char* source = kSources[std::clamp(timers.t0Source, 0, 2)];
    const int resolution = std::clamp(t0Resolution, 0, 8);
    std::string text;
    if (pic18(record)) {
        // The std::string wrapper is needed because two C strings cannot be joined with +.
        text += std::string(noWdt ? "   setup_wdt(WDT_OFF);" : "   setup_wdt(WDT_ON);") + kCrLf;
        text += std::string("   setup_timer_0(") + source;
        // The button number is the power of two: 3 gives RTCC_DIV_8. Divisor 1 is expressed by
        // leaving the term out.
        if (resolution > 0) text += "|RTCC_DIV_" + std::to_string(1 << resolution);
        if (timers.rtccOff) text += "|RTCC_OFF";
        if (timers.rtcc8Bit) text += "|RTCC_8_bit";
        text += std::string(");") + kCrLf;
    } else {
        static const char* const kWdt[] = {"WDT_18MS",  "WDT_36MS",  "WDT_72MS",   "WDT_144MS",
                                           "WDT_288MS", "WDT_576MS", "WDT_1152MS", "WDT_2304MS"};
        text += std::string("   setup_counters(") + source + ",";
        // The second argument belongs to whichever uses the prescaler: with noWdt, button 3 gives
        // RTCC_DIV_8; otherwise watchdog button 2 gives WDT_72MS and the Timer 0 resolution is not
        // written.
        text += noWdt ? "RTCC_DIV_" + std::to_string(1 << resolution) : std::string(kWdt[std::clamp(wdtButton, 0, 7)]);
        text += std::string(");") + kCrLf;
    }
    if (has(record, device_field::HAS_TIMER1)) {
        if (timers.t1Mode == 0) {
            text += std::string("   setup_timer_1(T1_DISABLED);") + kCrLf;
        } else {
            const bool external = timers.t1Mode == 2;
            text += external ? "   setup_timer_1(T1_EXTERNAL" : "   setup_timer_1(T1_INTERNAL";
            text += "|T1_DIV_BY_" + std::to_string(kT1Divisors[std::clamp(timers.t1Divisor, 0, 3)]);
            // The two boxes count only where the page leaves them enabled and checked: mode "External".
            if (external && timers.t1ClockOut) text += "|T1_CLK_OUT";
            if (external && timers.t1Sync) text += "|T1_EXTERNAL_SYNC";
            text += std::string(");") + kCrLf;
        }
    }
    if (has(record, device_field::HAS_TIMER2)) {
        // Divisor button 1, period 249 and postscale 4 give setup_timer_2(T2_DIV_BY_4,249,4).
        if (timers.t2Enabled)
            text += "   setup_timer_2(T2_DIV_BY_" + std::to_string(kT2Divisors[std::clamp(timers.t2Divisor, 0, 2)]) +
                    "," + std::to_string(timers.t2Period) + "," + std::to_string(timers.t2Postscale) + ");" + kCrLf;
        else
            text += std::string("   setup_timer_2(T2_DISABLED,0,1);") + kCrLf;
    }
    return text;
}

std::string Timer34Section(const TimerChoices& timers, const DEVICE_RECORD* record, WizardSection section) {
    if (section != WizardSection::InMain || !pic18(record)) return {};
    std::string text;
    if (has(record, device_field::HAS_TIMER3)) {
        static const char* const kModes[] = {"T3_DISABLED", "T3_INTERNAL", "T3_EXTERNAL", "T3_EXTERNAL_SYNC"};
        // The divisor is written in each mode, so the default choices give
        // T3_DISABLED|T3_DIV_BY_1.
        text += std::string("   setup_timer_3(") + kModes[std::clamp(timers.t3Mode, 0, 3)] + "|T3_DIV_BY_" +
                std::to_string(kT1Divisors[std::clamp(timers.t3Divisor, 0, 3)]) + ");" + kCrLf;
    }
    if (has(record, device_field::HAS_TIMER4)) {
        text += "   setup_timer_4(";
        if (timers.t4Enabled)
            text += "T4_DIV_BY_" + std::to_string(kT2Divisors[std::clamp(timers.t4Divisor, 0, 2)]) + "," +
                    std::to_string(timers.t4Period) + "," + std::to_string(timers.t4Postscale) + ");";
        else
            text += "T4_DISABLED,0,1);";
        text += kCrLf;
    }
    return text;
}

}  // namespace zul
