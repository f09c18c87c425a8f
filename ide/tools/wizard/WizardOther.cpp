/*
 * Turns the CCP, comparator and voltage-reference choices into explanation texts, pin marks and
 * the setup lines for main. A page refresh goes through UpdateOtherPage, which also writes to the
 * Timers page's choices and ends by storing the selected unit's line and pin identifier in
 * OtherChoices. MarkOtherPins reads those stored identifiers, so it shows a mode change only after
 * BuildCcpSetup has run. OtherSection uses the stored lines for the units not selected and builds
 * the selected one afresh. The option and mode numbers are positions in fixed tables, so the order
 * of a table is part of its meaning.
 */
#include "WizardOther.h"

#include "DeviceRecord.h"

#include <algorithm>
#include <cmath>

namespace zul {

// The position counts, not the text: "1.25" stands at 1 and again at 23, "2.50" at 9 and at 29,
// and each gives a different setup_vref argument. The figures fit a 5 V supply. OtherSection
// splits the list between 16 and 17, so an entry added or removed shifts the generated steps.
const std::array<const char*, 33> kVrefItems = {"Off",  "1.25", "1.41", "1.56", "1.72", "1.88", "2.03", "2.19", "2.34",
                                                "2.50", "2.66", "2.81", "2.97", "3.13", "3.28", "3.44", "3.59", "0.00",
                                                "0.21", "0.42", "0.63", "0.83", "1.04", "1.25", "1.46", "1.67", "1.88",
                                                "2.08", "2.29", "2.50", "2.71", "2.92", "3.13"};

// Labels 0, 1, 3 and 4 are the inputs, 2 and 5 the outputs. MarkOtherPins reads them as data: a
// two-character input label is taken as a pin name, and "A3" or "A4" inside an output label means
// the output is also led to that pin.
const std::array<ComparatorMode, 10> kComparatorModes = {{
    {{"A0", "A3", "0", "A1", "A2", "0"}, "NC_NC_NC_NC"},
    {{"A0", "A2", "C1OUT", "A1", "A2", "C2OUT"}, "1"},
    {{"A0", "Vref", "C1OUT", "A1", "Vref", "C2OUT"}, "A0_VR_A1_VR"},
    {{"A0", "A2", "C1OUT", "A1", "A2", "C2OUT"}, "A0_A2_A1_A2"},
    {{"A0", "A3", "C1OUT", "A1", "A2", "C2OUT"}, "A0_A3_A1_A2"},
    {{"Gnd", "Gnd", "0", "A1", "A2", "C2OUT"}, "NC_NC_A1_A2"},
    {{"A0", "A2", "C1OUT&&A3", "A1", "A2", "C2OUT&&A4"}, "A0_A2_A1_A2_OUT_ON_A3_A4"},
    {{"Gnd", "Gnd", "0", "Gnd", "Gnd", "0"}, "NC_NC_NC_NC"},
    {{"A3", "A2", "C1OUT", "A1", "A2", "C2OUT"}, "A3_A2_A1_A2"},
    {{"A3", "Vref", "C1OUT", "A2", "Vref", "C2OUT"}, "A3_VR_A2_VR"},
}};

namespace {

constexpr const char* kCrLf = "\r\n";
// Indexed by the Timer 2 divisor choice and by the PWM option number alike; ChoosePwmOption relies
// on the two being the same index.
constexpr int kPrescalers[] = {1, 4, 16};

// A null record, as before any part is loaded, counts as a part without the feature.
bool has(const DEVICE_RECORD* record, ByteField field) { return record && record->get(field) != 0; }

// Nearest whole number, halves to even (the rounding mode in force is to nearest).
long double nearest(long double x) { return std::nearbyint(x); }

// 19531 -> "19.531 Khz"; 500 -> "500 Hz".
std::string frequencyText(long long hz) {
    if (hz < 1000) return std::to_string(hz) + " Hz";
    std::string fraction = std::to_string(hz % 1000);
    // Pads the remainder to three digits, so 5005 gives "5.005 Khz" and not "5.5 Khz".
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(hz / 1000) + "." + fraction + " Khz";
}

// What Timer 1 increments by: the caption of its chosen divisor on the Timers page.
std::string timer1Step(const TimerChoices& timers) {
    static const int kDivisors[] = {1, 2, 4, 8};
    const int divisor = kDivisors[std::clamp(timers.t1Divisor, 0, 3)];
    // In this mode the step is given as the bare divisor, since no period is worked out from
    // frequency0.
    if (timers.t1Mode == 2) return "Divide by " + std::to_string(divisor);
    return PeriodText(timers.frequency0, divisor);
}

std::string timer1Line(const TimerChoices& timers) {
    return "Timer 1 increments every " + timer1Step(timers) + " (see timers tab to change).";
}

}  // namespace

void FillPwmOptions(OtherChoices& choices, long wantedHz, long clock) {
    // A clock below 1 counts as 1, which keeps the division defined.
    const double tick = 1.0 / static_cast<double>(std::max(clock, 1L));
    const double period = 1.0 / static_cast<double>(wantedHz == 0 ? 1 : wantedHz);
    choices.pwmOptions.clear();
    for (size_t i = 0; i < 3; ++i) {
        const long double p = kPrescalers[i];
        // This is clock / (4 * prescaler * wanted) rounded, less 1, because the timer counts
        // period + 1 steps. At 20 MHz and 19531 Hz the prescalers 1, 4 and 16 give 255, 63 and 15.
        const long double pr = nearest(1.0L / ((4.0L * p * tick) / period)) - 1.0L;
        // A wanted frequency too high for the prescaler would give -1 and becomes 0; one too low
        // stops at 255.
        const int limited = static_cast<int>(std::clamp(pr, 0.0L, 255.0L));
        choices.pwmPeriods[i] = limited;
        // Worked back from the limited period, so the text shows the frequency really reached,
        // which can differ from the wanted one. Duty has four steps per timer count: period 63
        // gives "Duty=0 to 256".
        const long long achieved = static_cast<long long>(nearest(1.0L / (tick * 4.0L * p * (limited + 1))));
        choices.pwmOptions.push_back(frequencyText(achieved) + ", Duty=0 to " + std::to_string(4 * (limited + 1)));
    }
}

// Changes its arguments as well as returning the view: capture and compare start a disabled Timer
// 1, PWM enables Timer 2 and refills the options. Going back to another mode does not undo this
// here. A null record hides the groups that depend on the part, but the texts and labels are still
// filled.
OtherView UpdateOtherPage(OtherChoices& choices, TimerChoices& timers, long clock, const DEVICE_RECORD* record) {
    OtherView view;
    view.ccpGroup = has(record, device_field::CCP_COUNT);
    std::string& l1 = view.explanation[0];
    std::string& l2 = view.explanation[1];
    std::string& l3 = view.explanation[2];
    switch (choices.ccpMode) {
    case 1: {  // capture
        view.edgeAndInput = true;
        const std::string input = kCcpInputs[static_cast<size_t>(std::clamp(choices.ccpInput, 0, 2))];
        const size_t blank = input.find(' ');
        // The edge name goes in at the blank: "4 edges" with "Rising" reads "After 4 Rising edges
        // on C2".
        l1 = "After " + input.substr(0, blank + 1) + kCcpEdges[choices.ccpEdge == 0 ? 0 : 1] + input.substr(blank, 10) +
             " on C2  the timer 1";
        l2 = "value is copied to the CCP1 holding register.";
        if (timers.t1Mode == 0) timers.t1Mode = 1;
        l3 = timer1Line(timers);
        break;
    }
    case 2:  // compare
        view.match = true;
        l1 = "When timer 1 value is equal to the CCP1 holding register";
        l2 = std::string(kCcpMatches[static_cast<size_t>(std::clamp(choices.ccpMatch, 0, 3))]) + " C2.";
        if (timers.t1Mode == 0) timers.t1Mode = 1;
        l3 = timer1Line(timers);
        break;
    case 3: {  // PWM at the Timer 2 setting, and the options around it
        view.pwm = true;
        l3 = "Pulse Width Modulator Output on C2";
        const double tick = 1.0 / static_cast<double>(std::max(clock, 1L));
        const long double p = kPrescalers[std::clamp(timers.t2Divisor, 0, 2)];
        const long double hz = nearest(1.0L / (4.0L * (timers.t2Period + 1) * tick * p));
        // The limit of 2.0e9 keeps the value within a 32-bit long before the cast.
        FillPwmOptions(choices, static_cast<long>(std::min(hz, 2.0e9L)), clock);
        timers.t2Enabled = true;
        break;
    }
    default:
        break;
    }
    const ComparatorMode& mode = kComparatorModes[static_cast<size_t>(std::clamp(choices.comparatorMode, 0, 9))];
    for (size_t i = 0; i < 6; ++i) view.comparatorLabels[i] = mode.labels[i];
    view.comparator = has(record, device_field::has_cmcon);
    view.vref = has(record, device_field::has_vref);
    // Runs in every mode, so "Off" also replaces the unit's stored line, with its CCP_OFF form.
    BuildCcpSetup(choices);
    return view;
}

// Takes the periods the last FillPwmOptions stored, so the options must have been filled first. A
// number outside 0..2, such as no selection, changes nothing.
void ChoosePwmOption(const OtherChoices& choices, TimerChoices& timers, int option) {
    if (option < 0 || option > 2) return;
    timers.t2Divisor = option;
    timers.t2Period = choices.pwmPeriods[static_cast<size_t>(option)];
}

void StepComparatorMode(OtherChoices& choices, bool up) {
    choices.comparatorMode = up ? (choices.comparatorMode >= 9 ? 0 : choices.comparatorMode + 1)
                                : (choices.comparatorMode <= 0 ? 9 : choices.comparatorMode - 1);
}

// Example: unit 0 in capture mode with edge 1 and input 2 gives "
// setup_ccp1(CCP_CAPTURE_RE|CCP_CAPTURE_DIV_16);". Units count from 0 in the choices and from 1 in
// the text.
std::string CcpSetupText(const OtherChoices& choices) {
    if (choices.ccp != 0 && choices.ccp != 1) return {};
    // Each entry closes the call itself, so the compare case adds no ending.
    static const char* const kMatches[] = {"CLR_ON_MATCH);", "SET_ON_MATCH);", "INT);", "RESET_TIMER);"};
    std::string mode;
    switch (choices.ccpMode) {
    case 1:
        mode = std::string("(CCP_CAPTURE_") + (choices.ccpEdge == 1 ? "RE" : "FE") +
               (choices.ccpInput == 1   ? "|CCP_CAPTURE_DIV_4"
                : choices.ccpInput == 2 ? "|CCP_CAPTURE_DIV_16"
                                        : "") +
               ");";
        break;
    case 2:
        mode = std::string("(CCP_COMPARE_") + kMatches[std::clamp(choices.ccpMatch, 0, 3)];
        break;
    case 3:
        mode = "(CCP_PWM);";
        break;
    default:
        mode = "(CCP_OFF);";
        break;
    }
    return "   setup_ccp" + std::to_string(choices.ccp + 1) + mode + kCrLf;
}

void BuildCcpSetup(OtherChoices& choices) {
    // Guards the index into the five stored texts; -1 means no unit is selected.
    if (choices.ccp < 0 || choices.ccp > 4) return;
    choices.ccpTexts[static_cast<size_t>(choices.ccp)] = CcpSetupText(choices);
    // CCP3 to CCP5 have an empty line stored above and no pin identifier.
    if (choices.ccp > 1 || choices.ccpMode == 0) return;
    static const char* const kPins[] = {"", "CAPTURE", "COMPARE", "PWM"};
    (choices.ccp == 0 ? choices.ccp1Pin : choices.ccp2Pin) =
        kPins[std::clamp(choices.ccpMode, 0, 3)] + std::to_string(choices.ccp + 1);
}

void MarkOtherPins(PinModel& pins, const OtherChoices& choices, const DEVICE_RECORD* record) {
    // The pins run crosswise: CCP2 is on C1 and CCP1 on C2.
    pins.MarkPinFunction("C1", choices.ccp2Pin, PinOutput);
    pins.MarkPinFunction("C2", choices.ccp1Pin, PinOutput);
    if (has(record, device_field::has_vref) && choices.vrefToRa2) pins.MarkPinFunction("A2", "Vref", PinOutput);
    if (!has(record, device_field::has_cmcon)) return;
    const ComparatorMode& mode = kComparatorModes[static_cast<size_t>(std::clamp(choices.comparatorMode, 0, 9))];
    // With both comparators off their labels name no pin in use.
    if (std::string(mode.argument) == "NC_NC_NC_NC") return;
    static const char* const kMarks[] = {"Comp1+", "Comp1-", "Comp2+", "Comp2-"};
    static const size_t kInputs[] = {0, 1, 3, 4};
    for (size_t i = 0; i < 4; ++i) {
        const std::string pin = mode.labels[kInputs[i]];
        // Lets "A0" to "A3" through and drops "Vref", "Gnd" and "0". One pin may serve both
        // comparators: in mode 3, A2 is marked as Comp1- and then as Comp2-.
        if (pin.size() == 2) pins.MarkPinFunction(pin, kMarks[i], PinAnalog);
    }
    if (std::string(mode.labels[2]).find("A3") != std::string::npos) pins.MarkPinFunction("A3", "Comp1OUT", PinOutput);
    if (std::string(mode.labels[5]).find("A4") != std::string::npos) pins.MarkPinFunction("A4", "Comp2OUT", PinOutput);
}

// Lines come out in the order CCP1 to CCP5, comparator, reference. Without a record only the CCP
// lines remain.
std::string OtherSection(const OtherChoices& choices, const DEVICE_RECORD* record, WizardSection section) {
    if (section != WizardSection::InMain) return {};
    std::string text;
    // The selected unit as entering the page builds it, so the file does not depend on whether the
    // page was shown.
    for (int unit = 0; unit < 5; ++unit)
        text += unit == choices.ccp ? CcpSetupText(choices) : choices.ccpTexts[static_cast<size_t>(unit)];
    if (has(record, device_field::has_cmcon))
        text += std::string("   setup_comparator(") +
                kComparatorModes[static_cast<size_t>(std::clamp(choices.comparatorMode, 0, 9))].argument + ");" + kCrLf;
    if (has(record, device_field::has_vref)) {
        const int item = std::clamp(choices.vref, 0, 32);
        // Items 1..16 (1.25 V up in 32nds of the supply) are the part header's VREF_LOW steps 0..15,
        // items 17..32 (0 V up in 24ths) its VREF_HIGH steps 0..15: "2.50" of the first block is
        // item 9, VREF_LOW|8.
        text += item == 0    ? std::string("   setup_vref(FALSE")
                : item <= 16 ? "   setup_vref(VREF_LOW|" + std::to_string(item - 1)
                             : "   setup_vref(VREF_HIGH|" + std::to_string(item - 17);
        // Added while the call is still open; the closing bracket follows for all three forms.
        // Item 17 with this choice gives "setup_vref(VREF_HIGH|0|VREF_A2);".
        if (item != 0 && choices.vrefToRa2) text += "|VREF_A2";
        text += std::string(");") + kCrLf;
    }
    return text;
}

}  // namespace zul
