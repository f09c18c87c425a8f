// The SX wizard's model on a database with SX records: the part and oscillator lists, the Timers
// page's prescaler rules, the multi-function timers' descriptions and PWM goals, the interrupts'
// wake-up line, the port modes, and whole files against golden copies.
#include "SxWizardModel.h"

#include "SxTestDatabase.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zul {
namespace {

using testing::readFile;
using testing::TempFolder;

// Checks the wizard without a window: a test fills a model, lets a page's update function settle
// it, and compares the model, the returned view or the generated text with exact expectations.
// Update functions write into the model they get, while code generation takes it as const. The
// expected numbers follow from the clock, which is 20 MHz unless a test changes it. The last test
// writes whole projects and compares them with stored copies under this folder.
const std::string kGolden = std::string(ZUL_SOURCE_DIR) + "/ide/tools/wizard/tests/golden/";

// Every test gets its own temporary folder and a freshly written device database, so files and
// models of one test cannot reach another.
class SxWizardModelTest : public ::testing::Test {
protected:
    // Returns a model as it stands after the part was chosen on the General page. The part is set
    // after LoadSxParts, which selects the first part itself, and before the update, which works
    // from the chosen name. EXPECT is used because ASSERT cannot stand in a function that returns
    // a value.
    SxWizardModel modelFor(const std::string& part) {
        SxWizardModel model;
        LoadSxParts(model, database);
        model.part = part;
        EXPECT_TRUE(UpdateSxGeneralPage(model, database)) << part;
        return model;
    }
    // The model is passed as const, so reading a section leaves the test's model as it was; only
    // the Update functions change it.
    static std::string section(const SxWizardModel& model, const char* page, WizardSection which) {
        return SxPageSection(model, page, which);
    }

    // Declared before the database, whose file is written into this folder during initialisation.
    TempFolder folder;
    DeviceDatabase database{testing::WriteSxTestDatabase(folder / "")};
};

TEST_F(SxWizardModelTest, ListsTheSxPartsSortedAndTheOscillatorsOfTheKeywordList) {
    SxWizardModel model;
    LoadSxParts(model, database);
    // Sorted by name, and without the 14-bit part: the database was filled in the order SX52BD,
    // PIC16F84X, SX28AC.
    EXPECT_EQ(model.partNames, (std::vector<std::string>{"SX28AC", "SX52BD"}));
    EXPECT_EQ(model.part, "SX28AC");
    ASSERT_TRUE(UpdateSxGeneralPage(model, database));
    std::vector<std::string> captions;
    for (const SxOscillator& item : model.oscillators) captions.push_back(item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"LP - <= 200 khz clock", "XT - <= 4 mhz clock", "HS - 4-20 mhz clock",
                                                  "RC - Resistor/Capacitor <= 4 mhz", "INT8MHZ - Internal ",
                                                  "INT4MHZ - Internal 4 Mhz", "INT2MHZ - Internal 2 Mhz",
                                                  "INT1MHZ - Internal 1 Mhz", "INT500KHZ - Internal 500 khz",
                                                  "INT250KHZ - Internal 250 Khz", "INT125KHZ - Internal 125 Khz",
                                                  "INT62KHZ - Internal 62.5 Khz", "INT31KHZ - Internal 31.25 Khz"}));
    // The default is HS, third in the list.
    EXPECT_EQ(model.oscillator, 2);
    // HS with the watchdog off.
    EXPECT_EQ(section(model, "General", WizardSection::Header), "#use delay(clock=20000000)\r\n#fuses HS,NOWDT\r\n");

    // An internal oscillator sets the clock from its own rate, wherever it stands in the list; one of
    // an unknown rate leaves the clock.
    struct Case {
        // The cases share one model and depend on their order. INT8MHZ leaves the initial
        // 20000000, and LP at the end leaves the 31250 that INT31KHZ has just set.
        const char* caption;
        long clock;
    } cases[] = {{"INT8MHZ - Internal ", 20000000},
                 {"INT4MHZ - Internal 4 Mhz", 4000000},
                 {"INT125KHZ - Internal 125 Khz", 125000},
                 {"INT31KHZ - Internal 31.25 Khz", 31250},
                 {"LP - <= 200 khz clock", 31250}};
    for (const Case& c : cases) {
        const auto item = std::find(captions.begin(), captions.end(), c.caption);
        // The captions were copied in the order of the oscillators, so a position in one list is
        // valid in the other.
        ChooseSxOscillator(model, static_cast<int>(item - captions.begin()));
        EXPECT_EQ(model.clock, c.clock) << c.caption;
    }
    // Any watchdog period turns the fuse from NOWDT into WDT. The other two options add the
    // #device line and RESTART_WDT.
    model.wdt = 4;
    model.enable16 = true;
    model.delayWdt = true;
    EXPECT_EQ(section(model, "General", WizardSection::Header),
              "#device *=5\r\n#use delay(clock=31250,RESTART_WDT)\r\n#fuses LP,WDT\r\n");
    // A keyword list without oscillators leaves the fuses line with the watchdog alone.
    SxWizardModel bare = model;
    // None of these keywords is an oscillator, so the item list is empty.
    bare.oscillators = SxOscillatorItems({"NOWDT", "WDT", "PROTECT"});
    bare.oscillator = -1;
    // Index 0 lies outside the empty list. The call must leave the clock alone, and the fuses line
    // must then name no oscillator.
    ChooseSxOscillator(bare, 0);
    EXPECT_EQ(bare.clock, 31250);
    EXPECT_EQ(section(bare, "General", WizardSection::Header),
              "#device *=5\r\n#use delay(clock=31250,RESTART_WDT)\r\n#fuses WDT\r\n");
    // A part of another family is not this wizard's.
    model.part = "PIC16F84X";
    EXPECT_TRUE(UpdateSxGeneralPage(model, database));  // found by name; the list never offers it
    model.part = "SX99";
    // A name that is not in the database is reported by the return value.
    EXPECT_FALSE(UpdateSxGeneralPage(model, database));
}

TEST_F(SxWizardModelTest, TheWatchdogTakesTheRtccPrescalerAboveEighteenMilliseconds) {
    SxWizardModel model = modelFor("SX28AC");
    SxTimersView view = UpdateSxTimersPage(model);
    // The internal count rate is a quarter of the clock: 20000000 / 4.
    EXPECT_EQ(model.frequency0, 5000000);
    EXPECT_FALSE(view.frequencyEnabled);
    // The index is the power of two of the divisor: 0 stands for 1 and 8 for 256.
    EXPECT_FALSE(view.resolutionEnabled[0]);
    EXPECT_TRUE(view.resolutionEnabled[8]);
    EXPECT_EQ(view.resolution[0], ".2 us");
    EXPECT_EQ(view.resolution[8], "51.2 us");
    EXPECT_EQ(view.overflow0, "102 us");  // 5 MHz / 256 / 2
    EXPECT_EQ(section(model, "Timers", WizardSection::InMain), "   setup_counters(RTCC_INTERNAL,RTCC_DIV_2);\r\n");

    // The first two watchdog choices leave the prescaler to Timer 0, and the line carries
    // RTCC_DIV. From 72 ms on, the watchdog's constant takes that place and the chosen resolution
    // has no effect. The periods double per step: 72 is 18 times 4 for choice 3, and 2304 is 18
    // times 128 for choice 8.
    struct Case {
        int wdt;
        int resolution;
        bool external, rtcc;
        const char* line;
    } cases[] = {
        {0, 8, false, false, "   setup_counters(RTCC_INTERNAL,RTCC_DIV_256);\r\n"},
        {1, 3, true, true, "   setup_counters(RTCC_EXT_L_TO_H|INT_RTCC,RTCC_DIV_8);\r\n"},
        // "1" cannot stand while the prescaler is Timer 0's: the page shows "2".
        {0, 0, false, false, "   setup_counters(RTCC_INTERNAL,RTCC_DIV_2);\r\n"},
        {3, 5, false, false, "   setup_counters(RTCC_INTERNAL,WDT_72MS);\r\n"},
        {8, 0, false, true, "   setup_counters(RTCC_INTERNAL|INT_RTCC,WDT_2304MS);\r\n"},
    };
    for (const Case& c : cases) {
        // All four inputs are set for every case, so nothing is left over from the case before.
        model.wdt = c.wdt;
        model.t0Resolution = c.resolution;
        model.t0External = c.external;
        model.rtcc = c.rtcc;
        EXPECT_EQ(section(model, "Timers", WizardSection::InMain), c.line) << c.wdt;
    }
    model.wdt = 3;
    model.t0External = false;
    model.t0Resolution = 5;
    view = UpdateSxTimersPage(model);
    // The page corrects the model too: with the prescaler gone, the chosen 5 becomes 0, the only
    // choice left.
    EXPECT_EQ(model.t0Resolution, 0);
    EXPECT_TRUE(view.resolutionEnabled[0]);
    EXPECT_FALSE(view.resolutionEnabled[1]);
    // Undivided, 256 steps of .2 us.
    EXPECT_EQ(view.overflow0, "51.2 us");
    model.wdt = 1;
    UpdateSxTimersPage(model);
    // The prescaler is Timer 0's again, so the 0 left from above is no longer allowed and moves to
    // 1.
    EXPECT_EQ(model.t0Resolution, 1);
    model.t0External = true;
    // An external rate is the user's and must survive the update, whereas an internal one is
    // worked out from the clock.
    model.frequency0 = 32768;
    view = UpdateSxTimersPage(model);
    EXPECT_TRUE(view.frequencyEnabled);
    EXPECT_EQ(model.frequency0, 32768);
    // With the external clock the pin A4 is Timer 0's.
    UpdateSxIoPinsPage(model);
    EXPECT_EQ(model.pins.find("A4"), nullptr);  // SX28AC has A0..A3 only: nothing is marked
    SxWizardModel sx52 = modelFor("SX52BD");
    sx52.t0External = true;
    UpdateSxIoPinsPage(sx52);
    // The mark in parentheses is added after the pin's own name.
    EXPECT_EQ(sx52.pins.find("A4")->identifiers, "PIN_A4,(Timer0)");
}

// clang-format off
TEST_F(SxWizardModelTest, TimerDescriptionsAndPwmGoals) {
    // The prescaler and the two compare values are what the timer must hold after it was
    // described, not what goes in.
    struct Case {
        const char* what;
        long clock;
        SxTimer timer;
        int number;
        std::array<std::string, 3> descriptions;
        int prescaler;
        long compare1, compare2;
        const char* line;  // setup_timer_n
    };
    // Builds the timer as a user would leave it. compare2 keeps its default, so a different value
    // in the results was worked out by the code.
    const auto timer = [](int mode, int prescaler, bool external, int edge, long goal, int duty, long c1 = 65535) {
        SxTimer t;
        t.mode = mode;
        t.prescaler = prescaler;
        t.external = external;
        t.edge = edge;
        t.goalFrequency = goal;
        t.goalDuty = duty;
        t.compare1 = c1;
        return t;
    };
    // PWM halves the tick count until it fits 16 bits: 50 MHz / 100 Hz is 500000 ticks, three
    // halvings give 62500, and 25% of that is 15625 high and 46875 low. At 1 Hz even DIV_BY_128
    // leaves 390625 ticks, so the period stops at 65536 and the real rate, 5.96 Hz, is shown as 5.
    // Times are cut, not rounded: 65536 ticks of 50 ns are 3.2768 ms, shown as 3.2 ms.
    const Case cases[] = {
        {"timer", 20000000, timer(0, 0, false, 1, 1000000, 50, 7), 1,
         {"Timer increments every 50.0 ns", "Overflows every 3.2 ms", ""}, 0, 65535, 65535,
         "   setup_timer_1(tSW,DIV_BY_1,65535,65535);\r\n"},
        {"counter, rising edges", 20000000, timer(0, 3, true, 1, 1000000, 50), 2,
         {"Counter mode.", "Counts each rising edge on pin C3.", ""}, 3, 65535, 65535,
         "   setup_timer_2(tEXT|EXT_L2H,DIV_BY_8,65535,65535);\r\n"},
        {"counter, falling edges", 20000000, timer(0, 0, true, 0, 1000000, 50), 1,
         {"Counter mode.", "Counts each falling edge on pin B7.", ""}, 0, 65535, 65535,
         "   setup_timer_1(tEXT|EXT_H2L,DIV_BY_1,65535,65535);\r\n"},
        {"PWM 1000 Hz at 50 MHz", 50000000, timer(1, 5, false, 1, 1000, 50), 1,
         {"PWM - Freq = 1000 Hz,  Duty = 50.00%", "High for 500 us, Low for 500 us", "Output on pin B6."}, 0, 25000,
         25000, "   setup_timer_1(tPWM,DIV_BY_1,25000,25000);\r\n"},
        {"PWM 100 Hz at 50 MHz: three halvings", 50000000, timer(1, 0, false, 1, 100, 25), 2,
         {"PWM - Freq = 100 Hz,  Duty = 25.00%", "High for 2.5 ms, Low for 7.5 ms", "Output on pin C2."}, 3, 15625,
         46875, "   setup_timer_2(tPWM,DIV_BY_8,15625,46875);\r\n"},
        {"PWM 1 Hz at 50 MHz: the limit", 50000000, timer(1, 0, false, 1, 1, 50), 1,
         {"PWM - Freq = 5 Hz,  Duty = 50.00%", "High for 83.8 ms, Low for 83.8 ms", "Output on pin B6."}, 7, 32768,
         32768, "   setup_timer_1(tPWM,DIV_BY_128,32768,32768);\r\n"},
        {"PWM at half the clock", 50000000, timer(1, 0, false, 1, 25000000, 50), 1,
         {"PWM - Freq = 25000000 Hz,  Duty = 50.00%", "High for 20.0 ns, Low for 20.0 ns", "Output on pin B6."}, 0,
         1, 1, "   setup_timer_1(tPWM,DIV_BY_1,1,1);\r\n"},
        {"capture and compare", 20000000, timer(2, 2, false, 0, 1000000, 50, 1000), 1,
         {"When B4 or B5 falls timer 1 value is captured.", "Timer increments every 200 ns, Overflows at 13.1 ms",
          "When timer 1 reaches 200 us B6 is toggled."},
         2, 1000, 65535, "   setup_timer_1(tCC|CAPT_H2L,DIV_BY_4,1000,65535);\r\n"},
        {"capture on rising edges, Timer 2", 20000000, timer(2, 0, false, 1, 1000000, 50, 10), 2,
         {"When C0 or C1 rises timer 2 value is captured.", "Timer increments every 50.0 ns, Overflows at 3.2 ms",
          "When timer 2 reaches 500 ns C2 is toggled."},
         0, 10, 65535, "   setup_timer_2(tCC|CAPT_L2H,DIV_BY_1,10,65535);\r\n"},
    };
    for (const Case& c : cases) {
        // A copy, because describing a timer also settles its prescaler and compare values.
        SxTimer t = c.timer;
        // The timer number counts from 1 and selects the pins: Timer 1 uses B4 to B7 and Timer 2
        // uses C0 to C3.
        const SxTimerView view = DescribeSxTimer(t, c.number, c.clock);
        EXPECT_EQ(view.descriptions, c.descriptions) << c.what;
        EXPECT_EQ(t.prescaler, c.prescaler) << c.what;
        // In plain timer mode the compare value 7 of the first case is reset to 65535; in capture
        // and compare mode the user's value stays.
        EXPECT_EQ(t.compare1, c.compare1) << c.what;
        EXPECT_EQ(t.compare2, c.compare2) << c.what;
        EXPECT_FALSE(view.goalRefused) << c.what;
        // The generator settles the timer as the page does, whether the page was shown or not.
        SxWizardModel model = modelFor("SX52BD");
        model.clock = c.clock;
        // The unsettled timer goes in, not t, so the generator has to do the same work by itself.
        // The array counts from 0, the timer number from 1.
        model.timers[c.number - 1] = c.timer;
        const std::string other = section(model, "Other", WizardSection::InMain);
        // Searched for as a part of the text, since the section also holds the other timer's line
        // and the comparator's.
        EXPECT_NE(other.find(c.line), std::string::npos) << c.what << "\n" << other;
    }
}
// clang-format on

TEST_F(SxWizardModelTest, APwmGoalAboveHalfTheClockIsRefused) {
    SxWizardModel model = modelFor("SX52BD");
    model.clock = 50000000;
    model.timers[1].mode = 1;
    // One above the limit: a PWM period needs at least one high and one low tick, so 50 MHz allows
    // 25000000 Hz at most.
    model.timers[1].goalFrequency = 25000001;
    // Describes a copy, so the model keeps the refused goal for the checks further down.
    SxTimer timer = model.timers[1];
    const SxTimerView view = DescribeSxTimer(timer, 2, model.clock);
    EXPECT_TRUE(view.goalRefused);
    EXPECT_EQ(view.descriptions[0], "PWM - Freq above half the clock: at most 25000000 Hz.");
    EXPECT_EQ(timer.compare1, 65535);  // left as they were
    // The same text as on the page, with the timer's name in front.
    EXPECT_EQ(SxWizardProblem(model), "Timer 2: PWM - Freq above half the clock: at most 25000000 Hz.");
    std::string error;
    // Generation repeats the check itself and refuses before it creates a file.
    EXPECT_FALSE(GenerateSxProject(model, folder / "pwm.c", &error));
    EXPECT_EQ(error, SxWizardProblem(model));
    EXPECT_FALSE(testing::fileExists(folder / "pwm.c"));
    // A clock of 0 counts as 1 Hz: every goal is refused, nothing divides by zero.
    model.clock = 0;
    // Half of 1 Hz is 0 in whole numbers, so even the smallest goal of 1 lies above the limit.
    model.timers[1].goalFrequency = 1;
    EXPECT_EQ(SxWizardProblem(model), "Timer 2: PWM - Freq above half the clock: at most 0 Hz.");
    // A part without the multi-function timers has no timer goals.
    SxWizardModel sx28 = modelFor("SX28AC");
    // The same refused goal as above, but on a part that generates no timer lines it must not
    // block the project.
    sx28.timers[0] = model.timers[1];
    EXPECT_EQ(SxWizardProblem(sx28), "");
    EXPECT_EQ(section(sx28, "Other", WizardSection::InMain), "   read_comp(COMP_DISABLE);\r\n");
}

TEST_F(SxWizardModelTest, ComparatorModesStepAndMarkTheirPins) {
    // Steps go round the modes 0, 1 and 2, so up from 2 gives 0 and down from 0 gives 2.
    EXPECT_EQ(SxComparatorStep(0, true), 1);
    EXPECT_EQ(SxComparatorStep(2, true), 0);
    EXPECT_EQ(SxComparatorStep(0, false), 2);
    EXPECT_EQ(SxComparatorStep(1, false), 0);
    SxWizardModel model = modelFor("SX28AC");
    // Both arrays are indexed by the comparator mode.
    const char* lines[] = {"   read_comp(COMP_DISABLE);\r\n", "   read_comp(COMP_ENABLE);\r\n",
                           "   read_comp(COMP_ENABLE|CMP_RB0);\r\n"};
    const char* outputs[] = {"off", "ON", "B0,ON"};
    for (int mode = 0; mode < 3; ++mode) {
        model.comparator = mode;
        EXPECT_EQ(section(model, "Other", WizardSection::InMain), lines[mode]);
        EXPECT_EQ(SxComparatorLabels(mode), (std::array<std::string, 3>{"B1", "B2", outputs[mode]}));
        // One model serves all three modes, so the update has to build the marks anew from the
        // current mode.
        UpdateSxIoPinsPage(model);
        // B0 is taken only when the result is led out, in mode 2; the input B2 is taken in both
        // enabled modes.
        EXPECT_EQ(model.pins.find("B0")->identifiers, mode == 2 ? "PIN_B0,(COMP_OUT)" : "PIN_B0");
        EXPECT_EQ(model.pins.find("B2")->identifiers, mode != 0 ? "PIN_B2,(COMPARE)" : "PIN_B2");
    }
}

TEST_F(SxWizardModelTest, InterruptHandlersAndTheWakeUpLine) {
    SxWizardModel model = modelFor("SX52BD");
    model.rb[0] = model.rbFalling[0] = true;
    model.rb[3] = true;
    // An edge alone must give neither a handler nor a wake-up entry.
    model.rbFalling[5] = true;  // B5 itself is not chosen
    // The arguments run from B7 to B0, so B3 is the fifth and B0 the last.
    EXPECT_EQ(section(model, "Interrupts", WizardSection::InMain),
              "   setup_miwu(miwuOFF,miwuOFF,miwuOFF,miwuOFF,miwuL2H,miwuOFF,miwuOFF,miwuH2L);\r\n");
    // The text expected for one handler, built from the interrupt's name.
    const auto skeleton = [](const std::string& name) {
        return "\r\n#int_" + name + "\r\n" + name + "_isr() {\r\n\r\n}\r\n\r\n";
    };
    EXPECT_EQ(section(model, "Interrupts", WizardSection::BeforeMain), skeleton("rb0") + skeleton("rb3"));
    // The common port interrupt replaces the single ones: rb0 and rb3 are still chosen but get no
    // handlers of their own.
    model.anyRb = true;
    model.rtcc = true;
    // Within a timer the order is overflow, capture, compare. The single flag of the second timer
    // is therefore t2_capt, although the handlers are written with compare before capture.
    model.timerInterrupts = {{{true, true, true}, {false, true, false}}};
    EXPECT_EQ(section(model, "Interrupts", WizardSection::BeforeMain), skeleton("rb") + skeleton("rtcc") +
                                                                           skeleton("timer1") + skeleton("t1_comp") +
                                                                           skeleton("t1_capt") + skeleton("t2_capt"));
    EXPECT_EQ(section(model, "Interrupts", WizardSection::Header), "");
    // The flags of the timer interrupts are part of setup_timer on the Other page, so a choice on
    // one page changes the code of another.
    EXPECT_NE(section(model, "Other", WizardSection::InMain)
                  .find("   setup_timer_1(tSW|OVFL_INT|CAPT_INT|COMP_INT,DIV_BY_1,65535,65535);\r\n"),
              std::string::npos);
    UpdateSxIoPinsPage(model);
    EXPECT_EQ(model.pins.find("B3")->identifiers, "PIN_B3,(EXTINT)");
    EXPECT_EQ(model.pins.find("B5")->identifiers, "PIN_B5");
    // Without the multi-function timers their boxes are off and give nothing.
    SxWizardModel sx28 = modelFor("SX28AC");
    // The flags are copied although the part has no such timers. With no port B pin chosen either,
    // even the setup_miwu line is left out.
    sx28.timerInterrupts = model.timerInterrupts;
    EXPECT_EQ(section(sx28, "Interrupts", WizardSection::BeforeMain), "");
    EXPECT_EQ(section(sx28, "Interrupts", WizardSection::InMain), "");
}

TEST_F(SxWizardModelTest, PortModesPullUpsAndDriverPins) {
    SxWizardModel model = modelFor("SX52BD");
    model.rs232 = false;
    // The third entry has no port pin where the others name B0 and B1; its identifier DATA ends up
    // on A0.
    model.drivers = ParseDrivers("lcd.c|lcd_init();|LCD|1B0LCD_E,2B1LCD_RW,0NSDATA\n");
    // Has to be set before the pins page is updated, which is where the driver's pins are entered.
    model.drivers[0].checked = true;
    EXPECT_TRUE(UpdateSxIoPinsPage(model).empty());
    EXPECT_EQ(model.pins.find("B0")->type, SxOutput);
    EXPECT_EQ(model.pins.find("B1")->type, SxInputOutput);
    EXPECT_EQ(model.pins.find("A0")->identifiers, "PIN_A0,DATA");
    // The grid's choices: every type once on port D, pull-ups where a type takes them, port C unused.
    for (int bit = 0; bit < 8; ++bit) {
        PinRow* d = model.pins.find("D" + std::to_string(bit));
        // Bits 0 to 5 take the type values 0 to 5, and the last two bits are plain TTL inputs.
        d->type = bit < 6 ? bit : SxTtlInput;
        // pullUps runs parallel to the pin rows. The row's index comes from pointer subtraction,
        // which needs find() to return a pointer into rows itself.
        model.pullUps[static_cast<size_t>(d - model.pins.rows.data())] = true;
        model.pins.find("C" + std::to_string(bit))->type = SxNotUsed;
    }
    // Only LED may become a #define: names starting with PIN_ and marks in parentheses are
    // skipped.
    model.pins.find("E3")->identifiers = "PIN_E3,LED,(X),PIN_E3";
    // Numbers are 8 times the port plus the bit, with A as port 5: A0 is 40, and E3 is 9 * 8 + 3 =
    // 75.
    EXPECT_EQ(section(model, "I/O Pins", WizardSection::Header),
              "#define DATA   40\r\n#define LCD_E   48\r\n#define LCD_RW   49\r\n#define LED   75\r\n");
    // Port C has no line because all its pins are unused. Ports B and D contain an input/output
    // pin and so get standard_io, the others fast_io.
    EXPECT_EQ(section(model, "I/O Pins", WizardSection::BeforeMain),
              "#use fast_io(A)\r\n#use standard_io(B)\r\n#use standard_io(D)\r\n#use fast_io(E)\r\n");
    // Every pin of port D asked for a pull-up, but D4 and D5, the input/output and the unused one,
    // come out as plain mTTLIN. An output keeps its pull-up.
    EXPECT_EQ(section(model, "I/O Pins", WizardSection::InMain),
              "   set_mode_A(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);\r\n"
              "   set_mode_B(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mOUTPUT);\r\n"
              "   set_mode_C(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);\r\n"
              "   set_mode_D(mTTLIN|mPULLUP,mTTLIN|mPULLUP,mTTLIN,mTTLIN,mOUTPUT|mPULLUP,mSTIN|mPULLUP,"
              "mCMOSIN|mPULLUP,mTTLIN|mPULLUP);\r\n");
    // Entering the page again starts from the part's pins.
    UpdateSxIoPinsPage(model);
    // The update discards the types and pull-ups set in the grid, so a test must make such choices
    // after its last update.
    EXPECT_EQ(model.pins.find("D4")->type, SxTtlInput);
    EXPECT_EQ(model.pullUps, std::vector<bool>(model.pins.rows.size(), false));
}

// An extension counts only after the last slash: the dot in the folder "p.v2" is no extension, and
// of "a.b.c" only the last part is replaced. A source extension given by the user is kept, even
// .txt, while the header gets .h in every case.
TEST_F(SxWizardModelTest, FileNamesTakeTheFileNamesExtensionOnly) {
    struct Case {
        const char *chosen, *source, *header;
    } cases[] = {
        {"/p/test", "/p/test.c", "/p/test.h"},
        {"/p/notes.txt", "/p/notes.txt", "/p/notes.h"},
        {"/p.v2/test", "/p.v2/test.c", "/p.v2/test.h"},
        {"/p.v2/a.b.c", "/p.v2/a.b.c", "/p.v2/a.b.h"},
    };
    for (const Case& c : cases) {
        const SxFileNames names = SxWizardNames(c.chosen);
        EXPECT_EQ(names.source, c.source) << c.chosen;
        EXPECT_EQ(names.header, c.header) << c.chosen;
    }
}

// The files of a new project at the pages' defaults, and with a choice on every page, against golden
// copies (the folder of the new project stands as "@FOLDER@").
TEST_F(SxWizardModelTest, GeneratedFilesEqualTheGoldenCopies) {
    // The name selects both the project's folder and the folder of the golden copies; choices
    // decides between the defaults and a choice on the pages.
    struct Case {
        const char* name;
        const char* part;
        bool choices;
    } cases[] = {{"SX28AC", "SX28AC", false}, {"SX52BD", "SX52BD", true}};
    for (const Case& c : cases) {
        const std::string project = folder.makeFolder(c.name);
        SxWizardModel model = modelFor(c.part);
        if (c.choices) {
            model.clock = 50000000;
            model.oscillator = 1;
            model.wdt = 2;
            model.i2c = true;
            model.parity = 1;
            model.baud = 19200.5;
            model.comparator = 2;
            model.timers[0].mode = 1;
            model.timers[0].goalFrequency = 1000;
            model.timers[1].mode = 2;
            model.timers[1].output = true;
            model.timers[1].compare1 = 500;
            model.rb[0] = model.rbFalling[0] = model.rb[3] = true;
            // Index 2 is the compare interrupt, here of Timer 2, which the lines above put into
            // capture and compare mode.
            model.timerInterrupts[1][2] = true;
        }
        const SxFileNames names = SxWizardNames(project + "main");
        std::string error;
        // Later checks read the written files, so a failed generation ends the test and prints the
        // reason.
        ASSERT_TRUE(GenerateSxProject(model, names.source, &error)) << error;
        for (const char* file : {"main.c", "main.h"}) {
            std::string actual = readFile(project + file);
            // The temporary folder differs between runs, so its path is replaced before the
            // comparison. The loop ends because the replacement does not contain the path.
            for (size_t at; (at = actual.find(project)) != std::string::npos;)
                actual.replace(at, project.size(), "@FOLDER@/");
            const std::string golden = kGolden + c.name + "/" + file;
            EXPECT_EQ(actual, readFile(golden)) << golden;
            // On a difference the actual text is kept in the build folder, ready to be compared
            // with the golden copy. Binary mode keeps its line ends unchanged.
            if (actual != readFile(golden))
                std::ofstream(std::string(ZUL_TEST_BINARY_DIR) + "/" + c.name + "-" + file, std::ios::binary) << actual;
        }
    }
    // No part: nothing is written.
    SxWizardModel none;
    std::string error;
    // A new model has no part until one is loaded, which generation must report instead of writing
    // a project.
    EXPECT_FALSE(GenerateSxProject(none, folder / "x.c", &error));
    EXPECT_EQ(error, "Choose a part for the new project");
}

}  // namespace
}  // namespace zul
