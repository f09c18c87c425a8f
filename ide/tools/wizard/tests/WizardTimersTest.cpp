// The Timers and QOITimers pages without widgets: the period texts (values worked out by hand), what
// the pages show for a clock and a part, the pins of external timer clocks and the generated lines.
#include "WizardTimers.h"

#include "DeviceRecord.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Timers 3 and 4 default to absent, so a test that leaves them out describes a part with at most
// two of these timers.
DEVICE_RECORD part(DEVICE_FAMILY family, bool timer1, bool timer2, bool timer3 = false, bool timer4 = false) {
    DEVICE_RECORD record;
    record.set(device_field::family, static_cast<uint8_t>(family));
    record.set(device_field::HAS_TIMER1, timer1);
    record.set(device_field::HAS_TIMER2, timer2);
    record.set(device_field::HAS_TIMER3, timer3);
    record.set(device_field::HAS_TIMER4, timer4);
    return record;
}

// Both formatters share one scheme, FormatPeriod from tenths of a microsecond and FormatTime from
// tenths of a nanosecond. Below 1000 one decimal is shown, up to 9990 whole units, and beyond that
// the next unit. Digits are cut, not rounded: 9991 gives .9 and 131578 gives 13.1. FormatPeriod
// stops at ms, so 10000000 stays 1000 ms where FormatTime reaches 1.0 ms.
TEST(WizardTimersTest, FormatsTenthsOfMicrosecondsAndNanoseconds) {
    const struct {
        long long t;
        const char* period;
        const char* time;
    } cases[] = {
        {0, ".0 us", ".0 ns"},         {5, ".5 us", ".5 ns"},        {125, "12.5 us", "12.5 ns"},
        {999, "99.9 us", "99.9 ns"},   {1000, "100 us", "100 ns"},   {9990, "999 us", "999 ns"},
        {9991, ".9 ms", ".9 us"},      {20000, "2.0 ms", "2.0 us"},  {131578, "13.1 ms", "13.1 us"},
        {9990000, "999 ms", "999 us"}, {9990001, "999 ms", ".9 ms"}, {10000000, "1000 ms", "1.0 ms"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPeriod(c.t), c.period) << c.t;
        EXPECT_EQ(FormatTime(c.t), c.time) << c.t;
    }
}

TEST(WizardTimersTest, PeriodTextRoundsHalvesToEvenAndCountsClockZeroAsOne) {
    const struct {
        long f;
        long long n;
        const char* text;
    } cases[] = {
        {5000000, 1, ".2 us"},   {5000000, 256, "51.2 us"}, {5000000, 65536, "13.1 ms"},  // 131072 tenths
        {80000000, 4, ".0 us"},                                                           // 0.5 -> 0
        {80000000, 12, ".2 us"},                                                          // 1.5 -> 2
        {80000000, 20, ".2 us"},                                                          // 2.5 -> 2
        {80000000, 28, ".4 us"},                                                          // 3.5 -> 4
        {3, 1, "333 ms"},                                                                 // 3333333.3 tenths
        {0, 1, "1000 ms"},       {1, 1, "1000 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(PeriodText(c.f, c.n), c.text) << c.f << " x " << c.n;
}

TEST(WizardTimersTest, TimersPageAtTwentyMegahertz) {
    const DEVICE_RECORD mid = part(Family14Bit, true, true);
    TimerChoices timers;
    bool noWdt = true;
    // Starts away from 0 so that the reset to the first watchdog button can be seen.
    int wdtButton = 5;
    TimersView view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    // With the internal source the update overwrites the frequency with a quarter of the clock:
    // 20000000 / 4 = 5000000. The choices are therefore in-out, and later calls start from what
    // earlier ones left.
    EXPECT_EQ(timers.frequency0, 5000000);
    EXPECT_FALSE(view.frequencyEnabled);
    EXPECT_EQ(view.resolution[0], ".2 us");
    // Index 8 is the divisor 256: 256 times .2 us is 51.2 us.
    EXPECT_EQ(view.resolution[8], "51.2 us");
    EXPECT_EQ(view.overflow0, "51.2 us");  // r = 19531, 10000000 div r = 512
    EXPECT_FALSE(view.rtccBoxesEnabled);
    // One prescaler for Timer 0 and the watchdog: unused watchdog frees it and checks "18 ms".
    EXPECT_TRUE(view.t0ResolutionEnabled);
    EXPECT_FALSE(view.wdtEnabled);
    EXPECT_EQ(wdtButton, 0);
    // Turning the watchdog on hands it the shared prescaler, so the two enabled states swap.
    noWdt = false;
    view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    EXPECT_FALSE(view.t0ResolutionEnabled);
    EXPECT_TRUE(view.wdtEnabled);

    // Timer 1 internal: periods beside the divisors, the crystal boxes cleared.
    timers.t1Mode = 1;
    // These belong to an external clock. They are set here to show that the update clears them in
    // internal mode.
    timers.t1ClockOut = timers.t1Sync = true;
    view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    // Index 3 divides by 8, and 8 times .2 us is 1.6 us. Timer 1 overflows after 65536 such steps,
    // which at divisor 1 is 13107.2 us, shown as 13.1 ms.
    EXPECT_EQ(view.t1Divisors[3], "1.6 us");
    EXPECT_EQ(view.t1Overflows[0], "13.1 ms");
    EXPECT_EQ(view.t1Overflows[3], "104 ms");  // 1048576 tenths
    EXPECT_FALSE(timers.t1ClockOut || timers.t1Sync);
    EXPECT_TRUE(view.t1BoxesEnabled);
    timers.t1Mode = 2;
    view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    // For an external clock the captions fall back to the plain divisors and the overflow texts
    // are blank.
    EXPECT_EQ(view.t1Divisors[2], "Divide by 4");
    EXPECT_EQ(view.t1Overflows[2], "");

    // Timer 2 ÷4, period 249, postscale 10.
    timers.t2Enabled = true;
    timers.t2Divisor = 1;
    // The timer counts period + 1 steps: 250 steps of .8 us are 200 us, and a postscale of 10
    // makes the interrupt 2.0 ms.
    timers.t2Period = 249;
    timers.t2Postscale = 10;
    view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    EXPECT_TRUE(view.t2ControlsEnabled);
    EXPECT_EQ(view.t2Divisors[1], ".8 us");
    EXPECT_EQ(view.t2Overflow, "200 us");
    EXPECT_EQ(view.t2Interrupt, "2.0 ms");

    // An external Timer 0 clock keeps the typed frequency.
    timers.t0Source = 1;
    // The calls above left 5000000 here. The source has to be external before the next update, or
    // the typed value would be overwritten again.
    timers.frequency0 = 32768;
    view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &mid, 20000000);
    EXPECT_TRUE(view.frequencyEnabled);
    EXPECT_EQ(timers.frequency0, 32768);
    EXPECT_EQ(view.resolution[0], "30.5 us");  // 305.18 tenths
}

TEST(WizardTimersTest, Pic18TimerZeroIsSixteenBitsUnlessEightBitIsChecked) {
    const DEVICE_RECORD pic18 = part(FamilyPic18, true, true, true);
    TimerChoices timers;
    // A value other than 0 shows that the unused watchdog does not reset the button on this
    // family, unlike on the 14-bit part.
    bool noWdt = true;
    int wdtButton = 3;
    TimersView view = UpdateTimersPage(timers, noWdt, wdtButton, 0, &pic18, 20000000);
    EXPECT_TRUE(view.rtccBoxesEnabled);
    // 5000000 / 65536 is cut to 76, and 10000000 div 76 is 131578 tenths, which shows as 13.1 ms.
    EXPECT_EQ(view.overflow0, "13.1 ms");  // r = 76
    EXPECT_EQ(wdtButton, 3);               // its own watchdog postscaler
    // Eight bits bring back the 256 counts of the smaller parts, hence the same 51.2 us.
    timers.rtcc8Bit = true;
    EXPECT_EQ(UpdateTimersPage(timers, noWdt, wdtButton, 0, &pic18, 20000000).overflow0, "51.2 us");
    // Clock 0: every period as at 1 Hz; the overflow's r of 0 counts as 1.
    view = UpdateTimersPage(timers, noWdt, wdtButton, 8, &pic18, 0);
    EXPECT_EQ(view.resolution[0], "1000 ms");
    EXPECT_EQ(view.overflow0, "1000 ms");
    // The default Timer 2 settings amount to a single step, so the overflow equals one whole
    // second.
    EXPECT_EQ(view.t2Overflow, "1000 ms");
}

TEST(WizardTimersTest, QoiTimersPage) {
    const DEVICE_RECORD pic18 = part(FamilyPic18, true, true, true, true);
    TimerChoices timers;
    QoiTimersView view = UpdateQoiTimersPage(timers, &pic18, 20000000);
    EXPECT_TRUE(view.timer3Enabled);
    EXPECT_TRUE(view.timer4Visible);
    EXPECT_EQ(view.t3Divisors[1], ".4 us");
    // Divisor 2 over 65536 counts of .2 us is 26214.4 us, cut to 26.2 ms.
    EXPECT_EQ(view.t3Overflows[1], "26.2 ms");
    // Mode 3 is an external one, so the divisor captions below lose their periods.
    timers.t3Mode = 3;
    timers.t4Enabled = true;
    timers.t4Divisor = 2;
    timers.t4Period = 99;
    // The postscale lengthens only the interrupt: 5 times 320 us is 1.6 ms.
    timers.t4Postscale = 5;
    view = UpdateQoiTimersPage(timers, &pic18, 20000000);
    EXPECT_EQ(view.t3Divisors[3], "Divide by 8");
    EXPECT_EQ(view.t4Overflow, "320 us");  // 16 x 100 x .2 us
    EXPECT_EQ(view.t4Interrupt, "1.6 ms");
    // The record claims Timers 3 and 4, so only the family can be what hides them.
    const DEVICE_RECORD mid = part(Family14Bit, true, true, true, true);
    view = UpdateQoiTimersPage(timers, &mid, 20000000);
    EXPECT_FALSE(view.timer3Enabled);
    EXPECT_FALSE(view.timer4Visible);
}

TEST(WizardTimersTest, GeneratesTheTimerLines) {
    const DEVICE_RECORD mid = part(Family14Bit, true, true);
    const DEVICE_RECORD small = part(Family12Bit, false, false);
    const DEVICE_RECORD pic18 = part(FamilyPic18, true, true, true, true);
    // Even untouched choices yield a line for each timer the part has, with Timers 1 and 2 written
    // as disabled.
    TimerChoices defaults;
    TimerChoices busy;
    busy.t0Source = 2;
    // Both flags reach the text only on the PIC18 row. The other families' setup_counters line
    // ignores them.
    busy.rtccOff = busy.rtcc8Bit = true;
    busy.t1Mode = 2;
    busy.t1Divisor = 3;
    busy.t1ClockOut = busy.t1Sync = true;
    // Timers 1 and 2 are set up here, yet the 12-bit part, which has neither, must get no line for
    // them.
    busy.t2Enabled = true;
    busy.t2Divisor = 1;
    busy.t2Period = 249;
    busy.t2Postscale = 10;
    TimerChoices staleBoxes;  // boxes left checked from mode "External", page not visited since
    // The generator may not rely on the page having cleared the boxes: in internal mode it leaves
    // out T1_CLK_OUT and T1_EXTERNAL_SYNC itself.
    staleBoxes.t1Mode = 1;
    staleBoxes.t1ClockOut = staleBoxes.t1Sync = true;
    // res is a power of two for the prescaler, so 1 gives RTCC_DIV_2 and 8 gives RTCC_DIV_256. wdt
    // doubles 18 ms in the same way: 3 gives 144 and 7 gives 2304. On PIC18 the watchdog has its
    // own on/off line and wdt does not show in the text. There res 0 leaves the divisor out, while
    // the other families spell out RTCC_DIV_1.
    const struct {
        const DEVICE_RECORD* record;
        const TimerChoices* timers;
        bool noWdt;
        int wdt, res;
        const char* text;
    } cases[] = {
        {&mid, &defaults, true, 0, 1,
         "   setup_counters(RTCC_INTERNAL,RTCC_DIV_2);\r\n   setup_timer_1(T1_DISABLED);\r\n"
         "   setup_timer_2(T2_DISABLED,0,1);\r\n"},
        // The watchdog on: its period, never a prescaler.
        {&small, &defaults, false, 3, 5, "   setup_counters(RTCC_INTERNAL,WDT_144MS);\r\n"},
        {&small, &busy, true, 3, 0, "   setup_counters(RTCC_EXT_H_TO_L,RTCC_DIV_1);\r\n"},
        {&mid, &busy, false, 7, 0,
         "   setup_counters(RTCC_EXT_H_TO_L,WDT_2304MS);\r\n"
         "   setup_timer_1(T1_EXTERNAL|T1_DIV_BY_8|T1_CLK_OUT|T1_EXTERNAL_SYNC);\r\n"
         "   setup_timer_2(T2_DIV_BY_4,249,10);\r\n"},
        {&mid, &staleBoxes, true, 0, 8,
         "   setup_counters(RTCC_INTERNAL,RTCC_DIV_256);\r\n   setup_timer_1(T1_INTERNAL|T1_DIV_BY_1);\r\n"
         "   setup_timer_2(T2_DISABLED,0,1);\r\n"},
        {&pic18, &defaults, true, 0, 0,
         "   setup_wdt(WDT_OFF);\r\n   setup_timer_0(RTCC_INTERNAL);\r\n   setup_timer_1(T1_DISABLED);\r\n"
         "   setup_timer_2(T2_DISABLED,0,1);\r\n"},
        {&pic18, &busy, false, 2, 3,
         "   setup_wdt(WDT_ON);\r\n   setup_timer_0(RTCC_EXT_H_TO_L|RTCC_DIV_8|RTCC_OFF|RTCC_8_bit);\r\n"
         "   setup_timer_1(T1_EXTERNAL|T1_DIV_BY_8|T1_CLK_OUT|T1_EXTERNAL_SYNC);\r\n"
         "   setup_timer_2(T2_DIV_BY_4,249,10);\r\n"},
    };
    for (const auto& c : cases) {
        // The PIC18 record also has Timers 3 and 4. Their lines come from Timer34Section, so they
        // must not appear here.
        EXPECT_EQ(TimersSection(*c.timers, c.noWdt, c.wdt, c.res, c.record, WizardSection::InMain), c.text);
        EXPECT_EQ(TimersSection(*c.timers, c.noWdt, c.wdt, c.res, c.record, WizardSection::Header), "");
        EXPECT_EQ(TimersSection(*c.timers, c.noWdt, c.wdt, c.res, c.record, WizardSection::BeforeMain), "");
    }
}

TEST(WizardTimersTest, GeneratesTimerThreeAndFourLinesForPic18Parts) {
    const DEVICE_RECORD pic18 = part(FamilyPic18, true, true, true, true);
    TimerChoices timers;
    // The divisor is written even while Timer 3 is disabled, whereas a disabled Timer 4 falls back
    // to the fixed 0,1.
    timers.t3Divisor = 1;
    EXPECT_EQ(Timer34Section(timers, &pic18, WizardSection::InMain),
              "   setup_timer_3(T3_DISABLED|T3_DIV_BY_2);\r\n   setup_timer_4(T4_DISABLED,0,1);\r\n");
    timers.t3Mode = 3;
    timers.t3Divisor = 3;
    timers.t4Enabled = true;
    timers.t4Divisor = 2;
    // The period goes into the line as typed. The added step belongs only to the times shown on
    // the page.
    timers.t4Period = 100;
    timers.t4Postscale = 5;
    EXPECT_EQ(Timer34Section(timers, &pic18, WizardSection::InMain),
              "   setup_timer_3(T3_EXTERNAL_SYNC|T3_DIV_BY_8);\r\n   setup_timer_4(T4_DIV_BY_16,100,5);\r\n");
    EXPECT_EQ(Timer34Section(timers, &pic18, WizardSection::Header), "");
    // Each line depends on its own timer flag, so without Timer 4 only the Timer 3 line remains.
    const DEVICE_RECORD threeOnly = part(FamilyPic18, true, true, true, false);
    EXPECT_EQ(Timer34Section(timers, &threeOnly, WizardSection::InMain),
              "   setup_timer_3(T3_EXTERNAL_SYNC|T3_DIV_BY_8);\r\n");
    // Both flags are set but the family is not PIC18, which is enough to suppress the lines.
    const DEVICE_RECORD mid = part(Family14Bit, true, true, true, true);
    EXPECT_EQ(Timer34Section(timers, &mid, WizardSection::InMain), "");
}

TEST(WizardTimersTest, MarksTheExternalClockPins) {
    const DEVICE_RECORD pic18 = part(FamilyPic18, true, true, true);
    const DEVICE_RECORD mid = part(Family14Bit, true, true);
    // A4 is marked for either external Timer 0 source, C0 for Timer 1 only in mode 2, and C1 only
    // if the clock output is checked as well. Timer 3 marks C0 from mode 2 on, but on PIC18 alone.
    // One pin can carry two marks, as C0 does for Timers 1 and 3.
    const struct {
        const DEVICE_RECORD* record;
        int t0, t1, t3;
        bool clockOut;
        const char *a4, *c0, *c1;
    } cases[] = {
        {&mid, 0, 0, 0, false, "PIN_A4", "PIN_C0", "PIN_C1"},
        {&mid, 1, 1, 2, true, "PIN_A4,(Timer0)", "PIN_C0", "PIN_C1"},
        {&mid, 2, 2, 2, false, "PIN_A4,(Timer0)", "PIN_C0,(Timer1)", "PIN_C1"},
        {&mid, 0, 2, 0, true, "PIN_A4", "PIN_C0,(Timer1)", "PIN_C1,(Timer1)"},
        {&pic18, 0, 2, 3, true, "PIN_A4", "PIN_C0,(Timer1),(Timer3)", "PIN_C1,(Timer1)"},
        {&pic18, 0, 0, 2, false, "PIN_A4", "PIN_C0,(Timer3)", "PIN_C1"},
    };
    for (const auto& c : cases) {
        PinModel pins;
        // 0x10 is bit 4, so A4; 0x03 is bits 0 and 1, so C0 and C1. These are the only pins the
        // marks can reach.
        pins.AddPortPins('A', 0x10);
        pins.AddPortPins('C', 0x03);
        TimerChoices timers;
        timers.t0Source = c.t0;
        timers.t1Mode = c.t1;
        timers.t3Mode = c.t3;
        timers.t1ClockOut = c.clockOut;
        MarkTimerPins(pins, timers, c.record);
        EXPECT_EQ(pins.find("A4")->identifiers, c.a4);
        EXPECT_EQ(pins.find("C0")->identifiers, c.c0);
        EXPECT_EQ(pins.find("C1")->identifiers, c.c1);
        // Either timer is enough to take C0.
        EXPECT_EQ(pins.find("C0")->taken, c.t1 == 2 || (c.record == &pic18 && c.t3 >= 2));
    }
}

}  // namespace
}  // namespace zul
