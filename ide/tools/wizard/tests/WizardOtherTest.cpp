// The "Other" page without widgets: the PWM options, the CCP explanations and setup lines, the
// comparator and voltage-reference lines, and the pins they mark.
#include "WizardOther.h"

#include "DeviceRecord.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Builds the minimal 14-bit device record these tests need. The CCP count and the two flags decide
// which setup lines and pin marks can appear, so a test isolates one feature by switching the
// others off.
DEVICE_RECORD part(int ccps, bool comparator, bool vref) {
    DEVICE_RECORD record;
    record.set(device_field::family, static_cast<uint8_t>(Family14Bit));
    record.set(device_field::CCP_COUNT, static_cast<uint8_t>(ccps));
    record.set(device_field::has_cmcon, comparator);
    record.set(device_field::has_vref, vref);
    return record;
}

// clang-format off
TEST(WizardOtherTest, PwmOptionsComeFromTheWantedFrequency) {
    // Each row expects one option per Timer 2 prescaler: 1, 4 and 16. The period is clock / (4 *
    // prescaler * wanted) - 1, cut to a whole number and held within 0 to 255, and the duty limit
    // is 4 * (period + 1). For 10000 Hz at 20 MHz, prescaler 4 gives 125 - 1 = 124 and a limit of
    // 500; prescaler 16 gives 31.25, so period 30, and the real frequency becomes 20000000 / (64 *
    // 31) = 10081 Hz.
    const struct { long clock, wanted; std::vector<std::string> options; std::array<int, 3> periods; } cases[] = {
        {20000000, 10000, {"19.531 Khz, Duty=0 to 1024", "10.000 Khz, Duty=0 to 500", "10.081 Khz, Duty=0 to 124"}, {255, 124, 30}},
        // Too low for any prescaler: the period stops at 255.
        {20000000, 10, {"19.531 Khz, Duty=0 to 1024", "4.883 Khz, Duty=0 to 1024", "1.221 Khz, Duty=0 to 1024"}, {255, 255, 255}},
        // Too high: the period stops at 0.
        {4000000, 5000000, {"1000.000 Khz, Duty=0 to 4", "250.000 Khz, Duty=0 to 4",
                            "62.500 Khz, Duty=0 to 4"}, {0, 0, 0}},
        // 0 Hz counts as 1 Hz; below 1000 Hz the text is in Hz.
        {32768, 0, {"32 Hz, Duty=0 to 1024", "8 Hz, Duty=0 to 1024", "2 Hz, Duty=0 to 1024"}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        OtherChoices choices;
        FillPwmOptions(choices, c.wanted, c.clock);
        EXPECT_EQ(choices.pwmOptions, c.options) << c.wanted;
        EXPECT_EQ(choices.pwmPeriods, c.periods) << c.wanted;
    }
    // Choosing an option sets Timer 2.
    OtherChoices choices;
    // The options must be filled before one is chosen, because choosing reads the period stored
    // for that index.
    FillPwmOptions(choices, 10000, 20000000);
    TimerChoices timers;
    ChoosePwmOption(choices, timers, 1);
    // The divisor is the option's index and not the prescaler itself: 1 stands for prescaler 4.
    EXPECT_EQ(timers.t2Divisor, 1);
    EXPECT_EQ(timers.t2Period, 124);
}
// clang-format on

TEST(WizardOtherTest, TheModeExplainsItselfAndBuildsTheUnitsLine) {
    // Only two CCP units exist on this part, yet one row below selects index 2. That row still
    // gets its explanation, but no setup line and no pin identifier.
    const DEVICE_RECORD record = part(2, false, false);
    TimerChoices timers;
    // 5 MHz is the 20 MHz clock divided by 4, one count every 0.2 us, which is where the ".2 us"
    // in the expected texts comes from.
    timers.frequency0 = 5000000;
    // The unit counts from 0, so unit 1 writes setup_ccp2. Edge 1 is rising and 0 falling. Input
    // 0, 1 or 2 means 1, 4 or 16 edges, and the divider is added to the line only for 4 and 16.
    // Match 0 clears the pin, 1 sets it, 2 only interrupts and 3 resets the timer.
    const struct {
        int unit, mode, edge, input, match;
        const char *line, *pin, *l1, *l2, *l3;
    } cases[] = {
        {0, 0, 1, 0, 0, "   setup_ccp1(CCP_OFF);\r\n", "", "", "", ""},
        {0, 1, 1, 1, 0, "   setup_ccp1(CCP_CAPTURE_RE|CCP_CAPTURE_DIV_4);\r\n", "CAPTURE1",
         "After 4 Rising edges on C2  the timer 1", "value is copied to the CCP1 holding register.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {1, 1, 0, 0, 0, "   setup_ccp2(CCP_CAPTURE_FE);\r\n", "CAPTURE2", "After 1 Falling edge on C2  the timer 1",
         "value is copied to the CCP1 holding register.", "Timer 1 increments every .2 us (see timers tab to change)."},
        {1, 1, 1, 2, 0, "   setup_ccp2(CCP_CAPTURE_RE|CCP_CAPTURE_DIV_16);\r\n", "CAPTURE2",
         "After 16 Rising edges on C2  the timer 1", "value is copied to the CCP1 holding register.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {0, 2, 1, 0, 1, "   setup_ccp1(CCP_COMPARE_SET_ON_MATCH);\r\n", "COMPARE1",
         "When timer 1 value is equal to the CCP1 holding register", "Interrupt and Set Pin C2.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {0, 2, 1, 0, 3, "   setup_ccp1(CCP_COMPARE_RESET_TIMER);\r\n", "COMPARE1",
         "When timer 1 value is equal to the CCP1 holding register", "Set T1 to 0 and no change on Pin C2.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {0, 2, 1, 0, 2, "   setup_ccp1(CCP_COMPARE_INT);\r\n", "COMPARE1",
         "When timer 1 value is equal to the CCP1 holding register", "Interrupt and no change on Pin C2.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {0, 2, 1, 0, 0, "   setup_ccp1(CCP_COMPARE_CLR_ON_MATCH);\r\n", "COMPARE1",
         "When timer 1 value is equal to the CCP1 holding register", "Interrupt and Clear Pin C2.",
         "Timer 1 increments every .2 us (see timers tab to change)."},
        {1, 3, 1, 0, 0, "   setup_ccp2(CCP_PWM);\r\n", "PWM2", "", "", "Pulse Width Modulator Output on C2"},
        {2, 3, 1, 0, 0, "", "", "", "", "Pulse Width Modulator Output on C2"},  // CCP3: no line
    };
    for (const auto& c : cases) {
        OtherChoices choices;
        choices.ccp = c.unit;
        choices.ccpMode = c.mode;
        choices.ccpEdge = c.edge;
        choices.ccpInput = c.input;
        choices.ccpMatch = c.match;
        // UpdateOtherPage changes the timers it is given, so each row works on its own copy. With
        // a shared one, Timer 1 or Timer 2 switched on by an earlier row would spoil the checks at
        // the end of the loop.
        TimerChoices t = timers;
        const OtherView view = UpdateOtherPage(choices, t, 20000000, &record);
        EXPECT_EQ(view.explanation[0], c.l1) << c.line;
        EXPECT_EQ(view.explanation[1], c.l2) << c.line;
        EXPECT_EQ(view.explanation[2], c.l3) << c.line;
        EXPECT_EQ(choices.ccpTexts[static_cast<size_t>(c.unit)], c.line);
        // Only units 0 and 1 have a pin field here. For unit 2 this looks at ccp1Pin, which must
        // have stayed empty.
        EXPECT_EQ(c.unit == 1 ? choices.ccp2Pin : choices.ccp1Pin, c.pin) << c.line;
        // The choices are fresh in each row, so the other units have no stored text and the
        // section equals the selected unit's line alone.
        EXPECT_EQ(OtherSection(choices, &record, WizardSection::InMain), c.line);
        EXPECT_EQ(view.edgeAndInput, c.mode == 1);
        EXPECT_EQ(view.match, c.mode == 2);
        EXPECT_EQ(view.pwm, c.mode == 3);
        // Capture and compare run Timer 1 (on the internal clock when it was off); PWM turns Timer 2 on.
        EXPECT_EQ(t.t1Mode, c.mode == 1 || c.mode == 2 ? 1 : 0) << c.line;
        EXPECT_EQ(t.t2Enabled, c.mode == 3) << c.line;
    }
}

TEST(WizardOtherTest, PwmOffersFrequenciesAroundTheTimer2Setting) {
    const DEVICE_RECORD record = part(2, false, false);
    TimerChoices timers;
    timers.t2Divisor = 1;
    // Read back through the same formula, 20000000 / (4 * 4 * 125) = 10000 Hz, so the page must
    // offer the same three options as a wanted frequency of 10000 Hz.
    timers.t2Period = 124;  // 10 kHz at 20 MHz with prescaler 4
    OtherChoices choices;
    choices.ccp = 0;
    choices.ccpMode = 3;
    UpdateOtherPage(choices, timers, 20000000, &record);
    EXPECT_EQ(choices.pwmOptions, (std::vector<std::string>{"19.531 Khz, Duty=0 to 1024", "10.000 Khz, Duty=0 to 500",
                                                            "10.081 Khz, Duty=0 to 124"}));
    // Timer 2 was not switched on above; selecting PWM mode does it during the update.
    EXPECT_TRUE(timers.t2Enabled);
}

TEST(WizardOtherTest, UnitsKeepTheirLinesAndTheSelectedOneFollowsTheControls) {
    const DEVICE_RECORD record = part(2, false, false);
    TimerChoices timers;
    OtherChoices choices;
    choices.ccp = 0;
    // A run in which the page is never shown writes the selected unit as the page would.
    EXPECT_EQ(OtherSection(choices, &record, WizardSection::InMain), "   setup_ccp1(CCP_OFF);\r\n");
    choices.ccpMode = 3;
    UpdateOtherPage(choices, timers, 20000000, &record);
    // Moving to the second unit must leave the first unit's stored PWM line alone. The mode and
    // match fields are shared controls that describe only the selected unit, so the text of the
    // other one survives just in ccpTexts.
    choices.ccp = 1;
    choices.ccpMode = 2;
    UpdateOtherPage(choices, timers, 20000000, &record);
    // The lines come out in unit order, whichever unit is selected.
    EXPECT_EQ(OtherSection(choices, &record, WizardSection::InMain),
              "   setup_ccp1(CCP_PWM);\r\n   setup_ccp2(CCP_COMPARE_CLR_ON_MATCH);\r\n");
    EXPECT_EQ(OtherSection(choices, &record, WizardSection::Header), "");
    EXPECT_EQ(OtherSection(choices, &record, WizardSection::BeforeMain), "");
    // Off keeps the unit's pin identifier.
    choices.ccpMode = 0;
    // Unit 1 is still selected, so this rebuilds its line as off while the identifier from its
    // compare mode stays.
    BuildCcpSetup(choices);
    EXPECT_EQ(choices.ccp2Pin, "COMPARE2");
}

TEST(WizardOtherTest, ComparatorAndVoltageReferenceLines) {
    // Neither part has a CCP unit, so no setup_ccp line can mix into the expected text.
    const DEVICE_RECORD both = part(0, true, true), none = part(0, false, false);
    // Item 0 turns the reference off, items 1 to 16 are VREF_LOW with step item - 1, and items 17
    // to 32 are VREF_HIGH with step item - 17. Item 9 thus gives step 8 and item 29 step 12.
    // VREF_A2 is added only when the reference is on, so the RA2 choice has no effect with item 0.
    const struct {
        const DEVICE_RECORD* record;
        int comparator, vref;
        bool ra2;
        const char* text;
    } cases[] = {
        {&both, 1, 0, false, "   setup_comparator(1);\r\n   setup_vref(FALSE);\r\n"},
        {&both, 0, 0, true, "   setup_comparator(NC_NC_NC_NC);\r\n   setup_vref(FALSE);\r\n"},
        // The first block (1.25 .. 3.59 V, CVRR clear) is the part header's VREF_LOW: "2.50" is item 9.
        {&both, 6, 9, false, "   setup_comparator(A0_A2_A1_A2_OUT_ON_A3_A4);\r\n   setup_vref(VREF_LOW|8);\r\n"},
        {&both, 9, 9, true, "   setup_comparator(A3_VR_A2_VR);\r\n   setup_vref(VREF_LOW|8|VREF_A2);\r\n"},
        {&both, 2, 1, false, "   setup_comparator(A0_VR_A1_VR);\r\n   setup_vref(VREF_LOW|0);\r\n"},
        {&both, 2, 16, false, "   setup_comparator(A0_VR_A1_VR);\r\n   setup_vref(VREF_LOW|15);\r\n"},
        // The second block (0.00 .. 3.13 V, CVRR set) is VREF_HIGH: "2.50" is item 29, step 12.
        {&both, 2, 17, true, "   setup_comparator(A0_VR_A1_VR);\r\n   setup_vref(VREF_HIGH|0|VREF_A2);\r\n"},
        {&both, 2, 29, false, "   setup_comparator(A0_VR_A1_VR);\r\n   setup_vref(VREF_HIGH|12);\r\n"},
        {&both, 2, 32, false, "   setup_comparator(A0_VR_A1_VR);\r\n   setup_vref(VREF_HIGH|15);\r\n"},
        {&none, 1, 9, true, ""},
    };
    for (const auto& c : cases) {
        OtherChoices choices;
        choices.comparatorMode = c.comparator;
        choices.vref = c.vref;
        choices.vrefToRa2 = c.ra2;
        EXPECT_EQ(OtherSection(choices, c.record, WizardSection::InMain), c.text);
    }
    // Two items carry the same voltage text, so the text alone can't tell which range to write;
    // the item index must decide.
    EXPECT_STREQ(kVrefItems[9], "2.50");
    EXPECT_STREQ(kVrefItems[29], "2.50");
    OtherChoices stepping;
    // Stepping wraps at both ends of modes 0 to 9: down from the initial mode lands on 9, and up
    // from 9 returns to 0.
    StepComparatorMode(stepping, false);
    EXPECT_EQ(stepping.comparatorMode, 9);
    StepComparatorMode(stepping, true);
    EXPECT_EQ(stepping.comparatorMode, 0);
    StepComparatorMode(stepping, true);
    EXPECT_EQ(stepping.comparatorMode, 1);
}

TEST(WizardOtherTest, MarksTheCcpVrefAndComparatorPins) {
    PinModel pins;
    // The mask has one bit per pin, so 0x3F adds A0 to A5 and 0xFF adds C0 to C7. The pins must be
    // in the model before they are marked.
    pins.AddPortPins('A', 0x3F);
    pins.AddPortPins('C', 0xFF);
    OtherChoices choices;
    // The identifiers are set by hand in place of a page update, since marking works from these
    // stored strings.
    choices.ccp1Pin = "PWM1";
    choices.ccp2Pin = "CAPTURE2";
    choices.vrefToRa2 = true;
    choices.comparatorMode = 6;  // A0, A2, C1OUT&&A3, A1, A2, C2OUT&&A4
    const DEVICE_RECORD record = part(2, true, true);
    MarkOtherPins(pins, choices, &record);
    // Marks are appended to the pin's own identifier in the order they are made: the reference
    // first, then comparator 1, then comparator 2, as A2 shows by collecting all three. Comparator
    // inputs and the reference make a pin analog; comparator outputs and both CCP pins, the
    // capture one included, become outputs.
    const struct {
        const char* pin;
        const char* identifiers;
        int type;
    } cases[] = {
        {"C2", "PIN_C2,(PWM1)", PinOutput},
        {"C1", "PIN_C1,(CAPTURE2)", PinOutput},
        {"A2", "PIN_A2,(Vref),(Comp1-),(Comp2-)", PinAnalog},
        {"A0", "PIN_A0,(Comp1+)", PinAnalog},
        {"A1", "PIN_A1,(Comp2+)", PinAnalog},
        {"A3", "PIN_A3,(Comp1OUT)", PinOutput},
        {"A4", "PIN_A4,(Comp2OUT)", PinOutput},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pins.find(c.pin)->identifiers, c.identifiers) << c.pin;
        EXPECT_EQ(pins.find(c.pin)->type, c.type) << c.pin;
    }
    // Without comparators or a voltage reference only the CCP pins are marked; "Gnd" and "Vref"
    // labels name no pin.
    PinModel bare;
    bare.AddPortPins('A', 0x3F);
    bare.AddPortPins('C', 0xFF);
    const DEVICE_RECORD ccpOnly = part(2, false, false);
    // The choices still hold comparator mode 6 and the RA2 output, so it is the record's cleared
    // flags that keep A2 unmarked.
    MarkOtherPins(bare, choices, &ccpOnly);
    EXPECT_EQ(bare.find("A2")->identifiers, "PIN_A2");
    EXPECT_EQ(bare.find("C2")->identifiers, "PIN_C2,(PWM1)");
    // Both comparators off (mode 0 labels A0, A3, A1 and A2 all the same; mode 7 Gnd): no pin is
    // taken from the pins the other pages and the drivers may use.
    for (const int off : {0, 7}) {
        PinModel gnd;
        // Port C is left out although the CCP identifiers are still set, so marking must also cope
        // with pins the model doesn't have.
        gnd.AddPortPins('A', 0x3F);
        choices.comparatorMode = off;
        // The reference would otherwise still mark A2 and hide whether the comparator mode left it
        // alone.
        choices.vrefToRa2 = false;
        MarkOtherPins(gnd, choices, &record);
        // An unmarked row holds nothing but its own PIN_ name, so any added mark makes this
        // comparison fail.
        for (const PinRow& row : gnd.rows) EXPECT_EQ(row.identifiers, "PIN_" + row.name) << off;
    }
}

}  // namespace
}  // namespace zul
