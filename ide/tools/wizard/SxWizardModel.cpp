/*
 * Turns the choices of the SX wizard into the text of a new project's C source and header, and
 * works out the values its pages display. Loading a part fills the model with its record,
 * oscillators, pins and default communication pins; the update functions then settle the fields
 * that depend on each other. Marking the pins rebuilds them and writes every chosen function onto
 * its row, which has to happen before pin text is produced. The section builders read the model
 * without changing it and return text for one of three places: the header, before main or inside
 * main. The generator checks the choices first, then joins the sections and writes the two files.
 */
#include "SxWizardModel.h"

#include "DeviceList.h"
#include "IniFile.h"
#include "WizardModel.h"
#include "WizardTimers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zul {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kPorts = "ABCDEFG";

// Rounded to the nearest whole number, halves to even.
long long roundEven(long double value) { return std::llrint(value); }

// Stands in for a clock of 0 so that the divisions in DescribeSxTimer have a divisor; other values
// pass unchanged.
long clockOrOne(long clock) { return clock == 0 ? 1 : clock; }

// The part's pins of ports A..G in their initial state: TTL inputs without pull-ups.
void rebuildPins(SxWizardModel& model) {
    // Starts from an empty model, so marks and types from an earlier pass are dropped. Without a
    // record the pin list stays empty.
    model.pins = PinModel();
    if (model.record)
        for (const char* port = kPorts; *port; ++port) model.pins.AddPortPins(*port, model.record->portMask(*port));
    for (PinRow& row : model.pins.rows) row.type = SxTtlInput;
    // pullUps runs parallel to pins.rows, one flag per row at the same index, so it is resized
    // with each rebuild and its earlier flags are lost.
    model.pullUps.assign(model.pins.rows.size(), false);
}

// The pin of a list choice: the preferred name when the part has it, else the second.
std::string preferredPin(const PinModel& pins, const char* first, const char* second) {
    // The second name is returned without a check that the part has it.
    return pins.find(first) ? first : second;
}

// The pins of one multi-function timer: Timer 1 on port B, Timer 2 on port C.
struct TimerPins {
    // The capture pins serve mode 2, the output pin serves PWM and the compare toggle, and the
    // input pin counts external edges in mode 0.
    const char *capture1, *capture2, *output, *input;
};
TimerPins timerPins(int number) {
    return number == 1 ? TimerPins{"B4", "B5", "B6", "B7"} : TimerPins{"C0", "C1", "C2", "C3"};
}

std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A timer as the Other page leaves it: the description's settling of the compare values and prescaler.
SxTimer settled(const SxTimer& timer, int number, long clock) {
    // DescribeSxTimer writes the settled values into its argument, and the section builders hold a
    // const model, so the work is done on a copy.
    SxTimer copy = timer;
    DescribeSxTimer(copy, number, clock);
    return copy;
}

std::string generalSection(const SxWizardModel& model, WizardSection section) {
    if (section != WizardSection::Header) return {};
    std::string text;
    if (model.enable16) text += std::string("#device *=5") + kCrLf;
    text += "#use delay(clock=" + std::to_string(model.clock) + (model.delayWdt ? ",RESTART_WDT)" : ")") + kCrLf;
    std::string fuses;
    // The index is -1 when the part offers no oscillators; the fuse line then carries just the
    // watchdog word.
    if (model.oscillator >= 0 && static_cast<size_t>(model.oscillator) < model.oscillators.size()) {
        const std::string& caption = model.oscillators[static_cast<size_t>(model.oscillator)].caption;
        // The keyword is the caption up to its first space: "HS - 4-20 mhz clock" gives "HS,", and
        // with the watchdog off the line becomes "#fuses HS,NOWDT". Captions must therefore keep
        // starting with the keyword and a space.
        fuses = caption.substr(0, caption.find(' ')) + ",";
    }
    fuses += model.wdt == 0 ? "NOWDT" : "WDT";
    text += "#fuses " + fuses + kCrLf;
    return text;
}

std::string communicationsSection(const SxWizardModel& model, WizardSection section) {
    if (section != WizardSection::Header) return {};
    std::string text;
    if (model.rs232) {
        static const char* const kParity[] = {"N", "E", "O"};
        // The clamp keeps a parity index outside 0 to 2 within the three-entry table.
        text += "#use rs232(baud=" + std::to_string(roundEven(model.baud)) +
                ",parity=" + kParity[std::clamp(model.parity, 0, 2)] +
                ",xmit=" + model.pins.FirstIdentifier(model.xmit) + ",rcv=" + model.pins.FirstIdentifier(model.rcv) +
                ")" + kCrLf;
    }
    if (model.i2c)
        text += "#use i2c(master,sda=" + model.pins.FirstIdentifier(model.sda) +
                ",scl=" + model.pins.FirstIdentifier(model.scl) + ")" + kCrLf;
    return text;
}

// Timer 0 and the watchdog share one prescaler. Watchdog choices 0 (off) and 1 leave it to Timer
// 0; from 2 upwards the watchdog takes it. timersSection and UpdateSxTimersPage both decide by
// this test, which keeps the text and the page in agreement.
bool prescalerFree(int wdt) { return wdt == 0 || wdt == 1; }

// Builds one setup_counters statement from the Timer 0 source, the RTCC interrupt choice and the
// owner of the prescaler. An internal source with the interrupt on, watchdog 0 and resolution 3
// gives "setup_counters(RTCC_INTERNAL|INT_RTCC,RTCC_DIV_8);".
std::string timersSection(const SxWizardModel& model, WizardSection section) {
    if (section != WizardSection::InMain) return {};
    std::string text = model.t0External ? "   setup_counters(RTCC_EXT_L_TO_H" : "   setup_counters(RTCC_INTERNAL";
    if (model.rtcc) text += "|INT_RTCC";
    text += ",";
    if (prescalerFree(model.wdt)) {
        // The page does not let "1" stand while the prescaler is Timer 0's: "2" is what it shows then.
        const int resolution = std::clamp(model.t0Resolution, 1, 8);
        // The resolution is a power of two: 1 gives RTCC_DIV_2 and 8 gives RTCC_DIV_256.
        text += "RTCC_DIV_" + std::to_string(1 << resolution);
    } else {
        static const char* const kWdt[] = {"WDT_18MS",  "WDT_36MS",  "WDT_72MS",   "WDT_144MS",
                                           "WDT_288MS", "WDT_576MS", "WDT_1152MS", "WDT_2304MS"};
        // Watchdog choices count from 1 while the table counts from 0, so choice 3 gives WDT_72MS.
        text += kWdt[std::clamp(model.wdt, 1, 8) - 1];
    }
    return text + ");" + kCrLf;
}

// The edge matters in two cases, the external counter and capture; PWM and the internal timer
// leave it out. A mode other than 0 or 1 is written as capture/compare.
std::string timerMode(const SxTimer& timer) {
    const bool rising = timer.edge == 1;
    switch (timer.mode) {
    case 0:
        return timer.external ? std::string("tEXT") + (rising ? "|EXT_L2H" : "|EXT_H2L") : std::string("tSW");
    case 1:
        return "tPWM";
    default:
        return std::string("tCC") + (rising ? "|CAPT_L2H" : "|CAPT_H2L");
    }
}

std::string otherSection(const SxWizardModel& model, WizardSection section) {
    if (section != WizardSection::InMain) return {};
    std::string text;
    if (SxHasTimers(model)) {
        for (int number = 1; number <= 2; ++number) {
            // Settling here gives the statement the same compare values and prescaler as the
            // description, even if the stored timer has not been through DescribeSxTimer. With a 4
            // MHz clock, a PWM goal of 1000 Hz and 25% duty, timer 1 becomes
            // "setup_timer_1(tPWM,DIV_BY_1,1000,3000);".
            const SxTimer timer = settled(model.timers[number - 1], number, model.clock);
            // The flags are stored as overflow, capture, compare; interruptsSection reads them by
            // the same indexes but in another order.
            const std::array<bool, 3>& interrupts = model.timerInterrupts[number - 1];
            std::string mode = timerMode(timer);
            if (interrupts[0]) mode += "|OVFL_INT";
            if (interrupts[1]) mode += "|CAPT_INT";
            if (interrupts[2]) mode += "|COMP_INT";
            text += "   setup_timer_" + std::to_string(number) + "(" + mode + ",DIV_BY_" +
                    std::to_string(1 << std::clamp(timer.prescaler, 0, 7)) + "," + std::to_string(timer.compare1) +
                    "," + std::to_string(timer.compare2) + ");" + kCrLf;
        }
    }
    static const char* const kComparator[] = {"   read_comp(COMP_DISABLE);", "   read_comp(COMP_ENABLE);",
                                              "   read_comp(COMP_ENABLE|CMP_RB0);"};
    // Written outside the timer test, so a part without multi-function timers still gets its
    // comparator statement.
    return text + kComparator[std::clamp(model.comparator, 0, 2)] + kCrLf;
}

// Produces empty handlers before main and the port B wake-up setup inside main. The two parts look
// at different choices: anyRb affects just the handlers, while the setup depends on the single rb
// bits.
std::string interruptsSection(const SxWizardModel& model, WizardSection section) {
    std::string text;
    if (section == WizardSection::BeforeMain) {
        std::vector<std::string> names;
        // One shared handler replaces the handlers of the separate port B pins.
        if (model.anyRb) {
            names.push_back("rb");
        } else {
            for (int bit = 0; bit < 8; ++bit)
                if (model.rb[bit]) names.push_back("rb" + std::to_string(bit));
        }
        if (model.rtcc) names.push_back("rtcc");
        if (SxHasTimers(model)) {
            // Overflow, compare, capture: the order of the handlers.
            static const char* const kTimerNames[2][3] = {{"timer1", "t1_comp", "t1_capt"},
                                                          {"timer2", "t2_comp", "t2_capt"}};
            for (int t = 0; t < 2; ++t) {
                const std::array<bool, 3>& on = model.timerInterrupts[t];
                if (on[0]) names.push_back(kTimerNames[t][0]);
                // Index 2 (compare) is taken before index 1 (capture) to give the handler order
                // named above.
                if (on[2]) names.push_back(kTimerNames[t][1]);
                if (on[1]) names.push_back(kTimerNames[t][2]);
            }
        }
        for (const std::string& name : names)
            text +=
                std::string(kCrLf) + "#int_" + name + kCrLf + name + "_isr() {" + kCrLf + kCrLf + "}" + kCrLf + kCrLf;
    } else if (section == WizardSection::InMain &&
               std::any_of(model.rb.begin(), model.rb.end(), [](bool on) { return on; })) {
        text = "   setup_miwu(";
        // The arguments run from bit 7 down to bit 0, and an unselected bit still fills its place.
        // With just B0 chosen on a rising edge, the call has seven miwuOFF followed by miwuL2H.
        for (int bit = 7; bit >= 0; --bit) {
            text += !model.rb[bit] ? "miwuOFF" : model.rbFalling[bit] ? "miwuH2L" : "miwuL2H";
            if (bit > 0) text += ",";
        }
        text += std::string(");") + kCrLf;
    }
    return text;
}

// The drivers with their fixed-pin and I2C tokens' types in SX codes: 1 (output) becomes 3, 2
// (input/output) becomes 4.
std::vector<WizardDriver> sxDriverTypes(std::vector<WizardDriver> drivers) {
    // The list is taken by value, so the model's drivers keep their own codes and a second marking
    // pass does not convert them twice.
    for (WizardDriver& driver : drivers) {
        std::string tokens;
        size_t at = 0;
        while (at < driver.pins.size()) {
            size_t comma = driver.pins.find(',', at);
            if (comma == std::string::npos) comma = driver.pins.size();
            std::string token = driver.pins.substr(at, comma - at);
            // A token qualifies when a port letter A to G, SD or SC follows its type digit: "1B3"
            // becomes "3B3" and "2SDA" becomes "4SDA". Tokens of another form pass through
            // unchanged.
            const bool fixed = token.size() >= 3 && ((token[1] >= 'A' && token[1] <= 'G') ||
                                                     token.compare(1, 2, "SD") == 0 || token.compare(1, 2, "SC") == 0);
            if (fixed && token[0] == '1')
                token[0] = '3';
            else if (fixed && token[0] == '2')
                token[0] = '4';
            tokens += token + (comma < driver.pins.size() ? "," : "");
            // For the last token this moves past the end of the string, which ends the loop.
            at = comma + 1;
        }
        driver.pins = tokens;
    }
    return drivers;
}

// Gives three kinds of text: pin name defines for the header, the port I/O method before main, and
// the set_mode calls inside main.
std::string ioPinsSection(const SxWizardModel& model, WizardSection section) {
    std::string text;
    if (section == WizardSection::Header) {
        for (const PinRow& row : model.pins.rows) {
            // Pins are numbered from 40, eight to a port: A0 is 40 and B3 is 40 + 8 + 3 = 51. This
            // relies on row names being a port letter followed by a digit.
            const int number = 40 + 8 * (row.name[0] - 'A') + (row.name[1] - '0');
            size_t at = 0;
            // The comparison includes the end position so that an item after a final comma is
            // still visited; the step past the last comma position stops the loop.
            while (at <= row.identifiers.size()) {
                size_t comma = row.identifiers.find(',', at);
                if (comma == std::string::npos) comma = row.identifiers.size();
                const std::string item = row.identifiers.substr(at, comma - at);
                at = comma + 1;
                // Passes over empty items, items starting with a parenthesis, and six-character
                // names such as PIN_B3. A longer name such as PIN_LED still gets its define.
                if (item.empty() || item[0] == '(' || (item.size() == 6 && item.rfind("PIN_", 0) == 0)) continue;
                text += "#define " + item + "   " + std::to_string(number) + kCrLf;
            }
        }
        return text;
    }
    for (const char* port = "ABCDE"; *port; ++port) {
        bool used = false, mixed = false, hasPin0 = false;
        std::string entries;
        for (int bit = 7; bit >= 0; --bit) {
            const std::string name = std::string(1, *port) + char('0' + bit);
            const PinRow* row = model.pins.find(name);
            // The set_mode call for a port is written when the part has that port's pin 0; this
            // flag carries the answer out of the bit loop.
            if (bit == 0) hasPin0 = row != nullptr;
            // A pin the part lacks keeps its place as "0", so set_mode receives eight entries with
            // bit 7 first.
            std::string entry = "0";
            if (row) {
                used = used || row->type != SxNotUsed;
                // A single Input/Output pin switches its whole port from fast_io to standard_io.
                mixed = mixed || row->type == SxInputOutput;
                // Indexed by pin type, in the order of SxPinTypeNames. The last two types,
                // Input/Output and Not used, both start as TTL inputs.
                static const char* const kModes[] = {"mTTLIN", "mCMOSIN", "mSTIN", "mOUTPUT", "mTTLIN", "mTTLIN"};
                entry = kModes[std::clamp(row->type, 0, 5)];
                // The row's offset in pins.rows is also its index in pullUps. The bounds test that
                // follows covers a pullUps vector shorter than the row list.
                const size_t index = static_cast<size_t>(row - model.pins.rows.data());
                if (row->type < SxInputOutput && index < model.pullUps.size() && model.pullUps[index])
                    entry += "|mPULLUP";
            }
            entries += entry + (bit > 0 ? "," : "");
        }
        if (section == WizardSection::BeforeMain && used)
            text += std::string(mixed ? "#use standard_io(" : "#use fast_io(") + *port + ")" + kCrLf;
        if (section == WizardSection::InMain && hasPin0)
            text += std::string("   set_mode_") + *port + "(" + entries + ");" + kCrLf;
    }
    return text;
}

}  // namespace

// The position of a name is its type code, so this order must stay in step with kModes in
// ioPinsSection.
const std::vector<std::string>& SxPinTypeNames() {
    static const std::vector<std::string> names = {"TTL Input", "CMOS Input",   "ST Input",
                                                   "Output",    "Input/Output", "Not used"};
    return names;
}

// Turns a part's keywords into oscillator choices, in keyword order. A clock of 0 in an item means
// the choice does not fix a frequency.
std::vector<SxOscillator> SxOscillatorItems(const std::vector<std::string>& keywords) {
    static const struct {
        const char* name;
        const char* rate;
        long clock;
    } kInternal[] = {{"INT4MHZ", "4 Mhz", 4000000},    {"INT2MHZ", "2 Mhz", 2000000},
                     {"INT1MHZ", "1 Mhz", 1000000},    {"INT500KHZ", "500 khz", 500000},
                     {"INT250KHZ", "250 Khz", 250000}, {"INT125KHZ", "125 Khz", 125000},
                     {"INT62KHZ", "62.5 Khz", 62500},  {"INT31KHZ", "31.25 Khz", 31250}};
    static const struct {
        const char* name;
        const char* caption;
    } kExternal[] = {{"LP", "LP - <= 200 khz clock"},
                     {"XT", "XT - <= 4 mhz clock"},
                     {"HS", "HS - 4-20 mhz clock"},
                     {"RC", "RC - Resistor/Capacitor <= 4 mhz"}};
    std::vector<SxOscillator> items;
    // Only the first 20 keywords are looked at.
    for (size_t i = 0; i < keywords.size() && i < 20; ++i) {
        const std::string& name = keywords[i];
        for (const auto& external : kExternal)
            if (name == external.name) items.push_back({external.caption, 0});
        if (name.size() >= 2 && name.front() == 'I' && name.back() == 'Z') {
            SxOscillator item{name + " - Internal ", 0};
            for (const auto& internal : kInternal)
                if (name == internal.name) {
                    item.caption += internal.rate;
                    item.clock = internal.clock;
                }
            items.push_back(item);
        }
    }
    return items;
}

// Describes a timer and also settles it: the prescaler is clamped, and modes 0 and 1 overwrite the
// compare values. Callers that must leave the model alone pass a copy.
SxTimerView DescribeSxTimer(SxTimer& timer, int number, long clock) {
    SxTimerView view;
    const long long hz = clockOrOne(clock);
    // At 4 MHz this is 2500, which is 250 ns. Tenths keep some precision for clocks whose period
    // is not a whole number of nanoseconds.
    const long long tick = roundEven(1e10L / hz);  // tenths of a nanosecond
    timer.prescaler = std::clamp(timer.prescaler, 0, 7);
    const TimerPins pins = timerPins(number);
    const std::string name = "timer " + std::to_string(number);
    switch (timer.mode) {
    case 0:
        view.sourceShown = view.externalShown = true;
        // Plain timer and counter modes have no compare goal, so both values are put at the 16-bit
        // maximum.
        timer.compare1 = timer.compare2 = 65535;
        if (timer.external) {
            view.edgeShown = true;
            view.descriptions = {"Counter mode.",
                                 std::string("Counts each ") + (timer.edge == 1 ? "rising" : "falling") +
                                     " edge on pin " + pins.input + ".",
                                 ""};
        } else {
            const long long divisor = 1LL << timer.prescaler;
            view.prescalerShown = true;
            // FormatPeriod takes tenths of a microsecond here. The factor 65.536 combines the
            // 65536 counts to an overflow with the division by 1000 from tenths of a nanosecond.
            // At 4 MHz with divisor 1, 2500 * 65.536 = 163840, or 16.384 ms.
            view.descriptions = {"Timer increments every " + FormatTime(divisor * tick),
                                 "Overflows every " + FormatPeriod(roundEven(divisor * tick * 65.536L)), ""};
        }
        break;
    case 1: {
        view.goalShown = true;
        const long long wanted = std::clamp<long long>(timer.goalFrequency, 1, 100000000);
        // At 4 MHz the highest goal accepted is 2000000 Hz. A refused goal leaves the compare
        // values as they were, and SxWizardProblem reports it. Passing this test also means at
        // least two clocks a period, so the sum of the compare values used as a divisor below is
        // not zero.
        if (2 * wanted > hz) {
            // Fewer than two clocks a period: no pair of compare values makes it.
            view.goalRefused = true;
            view.descriptions = {"PWM - Freq above half the clock: at most " + std::to_string(hz / 2) + " Hz.", "", ""};
            break;
        }
        long long e = roundEven(static_cast<long double>(hz) / wanted);
        int halvings = 0;
        // Halves the clocks per period until they fit in 16 bits, counting each halving as a
        // prescaler step. For 10 Hz at 4 MHz, 400000 becomes 200000, 100000 and then 50000, so the
        // prescaler is 3 (divide by 8).
        for (; halvings < 7 && e >= 65536; ++halvings) e /= 2;
        // Seven halvings may not be enough. For 1 Hz at 50 MHz, 390625 counts remain and are
        // capped at 65535, and the description then reports the 5 Hz that results.
        if (e >= 65536) e = 65535;
        timer.prescaler = halvings;
        const long double duty = std::clamp(timer.goalDuty, 0, 100);
        // compare1 is the high time and compare2 the low time: 25% of 50000 counts gives 12500 and
        // 37500.
        timer.compare1 = static_cast<long>(roundEven(duty * e / 100));
        timer.compare2 = static_cast<long>(roundEven((1 - duty / 100) * e));
        const long long divisor = 1LL << timer.prescaler;
        // Each half is rounded by itself, so their sum can differ from e. The reported frequency
        // and duty come from this sum and so match the values written to the file.
        const long long counts = timer.compare1 + timer.compare2;
        view.descriptions = {
            "PWM - Freq = " + std::to_string(hz / roundEven(static_cast<long double>(counts) * divisor)) +
                " Hz,  Duty = " + twoDecimals(100.0 * timer.compare1 / counts) + "%",
            "High for " + FormatTime(roundEven(static_cast<long double>(timer.compare1) * tick * divisor)) +
                ", Low for " + FormatTime(roundEven(static_cast<long double>(timer.compare2) * tick * divisor)),
            std::string("Output on pin ") + pins.output + "."};
        break;
    }
    // Capture/compare leaves the compare values as chosen; the page displays them for editing, and
    // the description gives the time at which compare1 is reached.
    default: {
        view.compareShown = view.sourceShown = view.prescalerShown = view.edgeShown = view.outputShown = true;
        const long long divisor = 1LL << timer.prescaler;
        view.descriptions = {std::string("When ") + pins.capture1 + " or " + pins.capture2 + " " +
                                 (timer.edge == 1 ? "rises" : "falls") + " " + name + " value is captured.",
                             "Timer increments every " + FormatTime(divisor * tick) + ", Overflows at " +
                                 FormatPeriod(roundEven(divisor * tick * 65.536L)),
                             "When " + name + " reaches " +
                                 FormatTime(roundEven(static_cast<long double>(timer.compare1) * tick * divisor)) +
                                 " " + pins.output + " is toggled."};
        break;
    }
    }
    return view;
}

void LoadSxParts(SxWizardModel& model, DeviceDatabase& database) {
    model.partNames.clear();
    FillDeviceList(database, model.partNames, familyBit(FamilySX), 0);
    std::sort(model.partNames.begin(), model.partNames.end());
    // An empty list leaves the part name empty, which makes UpdateSxGeneralPage and
    // GenerateSxProject return false.
    model.part = model.partNames.empty() ? std::string() : model.partNames.front();
}

// Reloads everything that depends on the chosen part. The record is needed before the pins, and
// the pins before the preferred communication pins. An empty or unknown part returns false before
// the model is touched.
bool UpdateSxGeneralPage(SxWizardModel& model, DeviceDatabase& database) {
    DEVICE_RECORD record;
    if (model.part.empty() || !database.FindDeviceRecord(model.part, record)) return false;
    model.record = record;
    model.keywords = KeywordNames(database.keywordText());
    model.oscillators = SxOscillatorItems(model.keywords);
    // Picks the third oscillator when there is one, otherwise the last; an empty list gives -1,
    // which generalSection accepts.
    model.oscillator = model.oscillators.size() > 2 ? 2 : static_cast<int>(model.oscillators.size()) - 1;
    rebuildPins(model);
    model.xmit = preferredPin(model.pins, "C6", "A3");
    model.rcv = preferredPin(model.pins, "C7", "A2");
    model.sda = preferredPin(model.pins, "C4", "B6");
    model.scl = preferredPin(model.pins, "C3", "B7");
    model.parity = 0;
    // The rebuild removed the marks, so SxProjectSection must mark the pins again before it writes
    // their names.
    model.pinsMarked = false;
    return true;
}

void ChooseSxOscillator(SxWizardModel& model, int item) {
    if (item < 0 || static_cast<size_t>(item) >= model.oscillators.size()) return;
    model.oscillator = item;
    // An item without a fixed frequency keeps the clock already entered.
    if (const long clock = model.oscillators[static_cast<size_t>(item)].clock; clock != 0) model.clock = clock;
}

bool SxHasTimers(const SxWizardModel& model) {
    return model.record && model.record->get(device_field::HAS_TIMER1) != 0;
}

// Settles the Timer 0 fields and returns what the page displays. The model's frequency and
// resolution may change, so this has to follow a change of clock, source or watchdog.
SxTimersView UpdateSxTimersPage(SxWizardModel& model) {
    SxTimersView view;
    view.frequencyEnabled = model.t0External;
    // The internal source counts a quarter of the clock: 4 MHz gives 1000000. An external
    // frequency stays as entered.
    if (!model.t0External) model.frequency0 = model.clock / 4;
    if (prescalerFree(model.wdt)) {
        // Resolution 0 means no division, which is available just when the watchdog holds the
        // prescaler; otherwise it moves up to 1, a division by 2.
        if (model.t0Resolution == 0) model.t0Resolution = 1;
        view.resolutionEnabled.fill(true);
        view.resolutionEnabled[0] = false;
    } else {
        model.t0Resolution = 0;  // the watchdog has the prescaler
        view.resolutionEnabled[0] = true;
    }
    for (int i = 0; i < 9; ++i) view.resolution[static_cast<size_t>(i)] = PeriodText(model.frequency0, 1LL << i);
    // r is the number of overflows per second of the 8-bit counter. With 1000000 Hz and resolution
    // 1, 1000000 / 256 / 2 gives 1953, and 10000000 / 1953 gives 5120 tenths of a microsecond, or
    // 512 us.
    long long r = model.frequency0 / 256 / (1LL << std::clamp(model.t0Resolution, 0, 8));
    // Rates below one overflow a second would divide by zero; they are displayed as one second.
    if (r == 0) r = 1;
    view.overflow0 = FormatPeriod(10000000 / r);
    return view;
}

// Cycles through the three comparator modes. Stepping down adds 2 instead of subtracting 1, so
// mode 0 goes to 2 and the remainder is not negative.
int SxComparatorStep(int mode, bool up) { return up ? (mode + 1) % 3 : (mode + 2) % 3; }

std::array<std::string, 3> SxComparatorLabels(int mode) {
    static const char* const kOutput[] = {"off", "ON", "B0,ON"};
    return {"B1", "B2", kOutput[std::clamp(mode, 0, 2)]};
}

// Rebuilds the pin rows and marks each chosen function on its pin. Fixed functions come first and
// the drivers last, so driver assignment sees the pins already taken. The result is the list
// returned by AssignDriverPins.
std::vector<std::string> UpdateSxIoPinsPage(SxWizardModel& model) {
    // Starting over keeps marks from piling up when the page is opened again, but types and
    // pull-ups set on the rows are reset too.
    rebuildPins(model);
    model.pinsMarked = true;
    PinModel& pins = model.pins;
    // Communications
    if (model.rs232) {
        pins.MarkPinFunction(model.xmit, "RS232_XMIT", SxOutput);
        pins.MarkPinFunction(model.rcv, "RS232_RCV", SxTtlInput);
    }
    if (model.i2c) {
        pins.MarkPinFunction(model.sda, "I2C_SDA", SxTtlInput);
        pins.MarkPinFunction(model.scl, "I2C_SCL", SxTtlInput);
    }
    // Timers
    if (model.t0External) pins.MarkPinFunction("A4", "Timer0", SxTtlInput);
    // Other
    if (model.comparator != 0) {
        pins.MarkPinFunction("B1", "COMPARE", SxTtlInput);
        pins.MarkPinFunction("B2", "COMPARE", SxTtlInput);
    }
    if (model.comparator == 2) pins.MarkPinFunction("B0", "COMP_OUT", SxTtlInput);
    if (SxHasTimers(model)) {
        for (int number = 1; number <= 2; ++number) {
            const SxTimer& timer = model.timers[number - 1];
            // A timer's mode decides which of its pins are claimed: PWM takes the output,
            // capture/compare takes both capture pins and optionally the output, and an external
            // counter takes the input.
            const TimerPins at = timerPins(number);
            const std::string t = "T" + std::to_string(number);
            if (timer.mode == 2 && timer.output) pins.MarkPinFunction(at.output, t + "_COMP_OUT", SxTtlInput);
            if (timer.mode == 1) pins.MarkPinFunction(at.output, "PWM" + std::to_string(number), SxTtlInput);
            if (timer.mode == 2) {
                pins.MarkPinFunction(at.capture1, t + "_CAPT1", SxTtlInput);
                pins.MarkPinFunction(at.capture2, t + "_CAPT2", SxTtlInput);
            }
            if (timer.mode == 0 && timer.external) pins.MarkPinFunction(at.input, t + "_IN", SxTtlInput);
        }
    }
    // Interrupts
    for (int bit = 0; bit < 8; ++bit)
        if (model.rb[bit]) pins.MarkPinFunction("B" + std::to_string(bit), "EXTINT", SxTtlInput);
    // Drivers
    return AssignDriverPins(pins, sxDriverTypes(model.drivers), model.sda, model.scl);
}

// Tries each timer on a copy and returns the first refused PWM goal as a message; an empty string
// means nothing stands in the way.
std::string SxWizardProblem(const SxWizardModel& model) {
    if (!SxHasTimers(model)) return {};
    for (int number = 1; number <= 2; ++number) {
        SxTimer timer = model.timers[number - 1];
        const SxTimerView view = DescribeSxTimer(timer, number, model.clock);
        if (view.goalRefused) return "Timer " + std::to_string(number) + ": " + view.descriptions[0];
    }
    return {};
}

// Pages are chosen by their exact names, which must match those in kGenerationOrder; an unknown
// name gives an empty section without an error.
std::string SxPageSection(const SxWizardModel& model, const std::string& page, WizardSection section) {
    if (page == "General") return generalSection(model, section);
    if (page == "Communications") return communicationsSection(model, section);
    if (page == "Timers") return timersSection(model, section);
    if (page == "Other") return otherSection(model, section);
    if (page == "Interrupts") return interruptsSection(model, section);
    if (page == "Drivers") return DriversSection(model.drivers, section);
    if (page == "I/O Pins") return ioPinsSection(model, section);
    return {};  // "Analog": the SX parts have no converter
}

std::string SxProjectSection(const SxWizardModel& model, WizardSection section) {
    static const char* const kGenerationOrder[] = {"General", "I/O Pins", "Analog",  "Communications",
                                                   "Timers",  "Other",    "Drivers", "Interrupts"};
    // Pins that have not been marked are marked on a copy, which leaves the caller's model
    // unchanged. The copy comes back with pinsMarked set, so the recursion goes one level deep.
    if (!model.pinsMarked && model.record) {
        SxWizardModel marked = model;
        UpdateSxIoPinsPage(marked);
        return SxProjectSection(marked, section);
    }
    std::string text;
    for (const char* page : kGenerationOrder) text += SxPageSection(model, page, section);
    return text;
}

SxFileNames SxWizardNames(const std::string& typed) {
    const std::string chosen = WithoutProjectExtension(typed);
    const size_t slash = chosen.rfind('/');
    // The search for an extension starts after the last slash, so a dot in a folder name does not
    // count: "work.v1/blink" gives "work.v1/blink.c" and "work.v1/blink.h".
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    SxFileNames names;
    names.source = chosen;
    if (chosen.find('.', name) == std::string::npos) names.source += ".c";
    // The file name has a dot by this point, so the last dot found belongs to it and not to a
    // folder.
    names.header = names.source.substr(0, names.source.rfind('.')) + ".h";
    return names;
}

// Runs its checks before writing anything: a part must be loaded, the timer goals must be
// possible, and neither file may have a project file's name. On failure it returns false and, when
// errorText is given, a refused check puts its message there.
bool GenerateSxProject(const SxWizardModel& model, const std::string& source, std::string* errorText) {
    if (!model.record || model.part.empty()) {
        if (errorText) *errorText = "Choose a part for the new project";
        return false;
    }
    if (const std::string problem = SxWizardProblem(model); !problem.empty()) {
        if (errorText) *errorText = problem;
        return false;
    }
    const SxFileNames names = SxWizardNames(source);
    for (const std::string* file : {&names.source, &names.header})
        if (IsProjectFileName(*file)) {
            if (errorText) *errorText = *file + " is a project file name: choose the name of a C source";
            return false;
        }
    std::string code = "#include \"" + names.header + "\"" + kCrLf;
    code += WizardTextLines(SxProjectSection(model, WizardSection::BeforeMain));
    code += std::string(kCrLf) + kCrLf + "void main() {" + kCrLf + kCrLf;
    code += WizardTextLines(SxProjectSection(model, WizardSection::InMain));
    code += std::string(kCrLf) + "}" + kCrLf;
    // The source is written first; if that fails, the header is not attempted.
    if (!writeFileAtomically(names.source, code, errorText)) return false;

    // The part's own include leads the header, ahead of the directives and pin defines from the
    // pages.
    std::string header = "#include <" + model.part + ".h>" + kCrLf;
    header += WizardTextLines(SxProjectSection(model, WizardSection::Header));
    header += kCrLf;
    return writeFileAtomically(names.header, header, errorText);
}

}  // namespace zul
