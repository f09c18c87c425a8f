// The timer built-ins in gpsim: stopped timers read back what SET_TIMERx wrote (16-bit ones high
// byte first), running ones count, a running 16-bit timer read after it passed 0x100 gives its new
// high byte (the low byte is read first, which latches the high one), SETUP_TIMER_0 starts Timer0
// whose interrupt then fires, the set-up built-ins write T0CON, T2CON/PR2 and T3CON as the header's
// constants say (a constant for T0CON with TMR0ON inverted, a variable as it is), and SETUP_WDT and SETUP_COUNTERS switch the software watchdog. (gpsim reads T3CON's CCP timer-selection bits as 0,
// so what SETUP_TIMER_3 keeps of them is checked on the instructions elsewhere.)
// expect t0:2 0xABCD
// expect t1:2 0x1234
// expect t2 0x5A
// expect t3:2 0xBEEF
// expect t0_byte:2 0x0077
// expect running 1
// expect t0_high 1
// expect t1_high 1
// expect ticks_ok 1
// expect t0con_v 0xC8
// expect t0con_off 0x00
// expect t0con_var 0x48
// expect t2con_a 0x7D
// expect pr2_a 0xC0
// expect t2con_b 0x16
// expect pr2_b 0x40
// expect t3con_v 0x81
// expect wdt_set 1
// expect wdt_clear 0
// expect wdt_var 1
// expect counters_t0 0x80
// expect counters_wdt 0
// cycles 400000
// levels 0 9 10
#include <18F452.h>

#byte T0CON = 0xFD5
#byte T2CON = 0xFCA
#byte PR2 = 0xFCB
#byte T3CON = 0xFB1
#byte WDTCON = 0xFD1

long t0, t1, t3, t0_byte, first, second, t0_cross, t1_cross;
int t2, running, ticks, ticks_ok, t0con_v, t2con_a, pr2_a, t2con_b, pr2_b, t3con_v;
int t0con_off, t0con_var;
int wdt_set, wdt_clear, wdt_var, counters_t0, counters_wdt, post, period, on, small, k, t0_high, t1_high;

#int_timer0
void tick(void)
{
   ticks++;
}

void main()
{
   setup_timer_0(RTCC_OFF | RTCC_INTERNAL);
   t0con_off = T0CON;
   set_timer0(0xABCD);
   t0 = get_timer0();
   small = 0x77;
   set_rtcc(small);
   t0_byte = get_rtcc();
   setup_timer_1(T1_DISABLED);
   set_timer1(0x1234);
   t1 = get_timer1();
   setup_timer_2(T2_DISABLED, 0xFF, 1);
   set_timer2(0x5A);
   t2 = get_timer2();
   setup_timer_3(T3_DISABLED);
   t3 = 0xBEEF;
   set_timer3(t3);
   t3 = get_timer3();

   setup_timer_0(RTCC_INTERNAL | RTCC_DIV_1);
   setup_timer_1(T1_INTERNAL | T1_DIV_BY_1);
   set_timer0(0x00F0);
   set_timer1(0x00F0);
   for (k = 0; k < 10; k++) ;
   t0_cross = get_timer0();
   t1_cross = get_timer1();
   t0_high = make8(t0_cross, 1);
   t1_high = make8(t1_cross, 1);

   setup_timer_1(T1_INTERNAL | T1_DIV_BY_8);
   first = get_timer1();
   for (ticks = 0; ticks < 50; ticks++) ;
   second = get_timer1();
   running = second > first;

   ticks = 0;
   setup_timer_0(RTCC_INTERNAL | RTCC_DIV_1 | RTCC_8_BIT);
   t0con_v = T0CON;
   enable_interrupts(INT_TIMER0);
   enable_interrupts(GLOBAL);
   while (ticks < 3) ;
   disable_interrupts(GLOBAL);
   ticks_ok = 1;
   small = 0x48;
   setup_timer_0(small);
   t0con_var = T0CON;

   setup_timer_2(T2_DIV_BY_4, 0xC0, 16);
   t2con_a = T2CON;
   pr2_a = PR2;
   post = 3;
   period = 0x40;
   setup_timer_2(T2_DIV_BY_16, period, post);
   t2con_b = T2CON;
   pr2_b = PR2;

   T3CON = 0x48;
   setup_timer_3(T3_INTERNAL);
   t3con_v = T3CON;

   setup_wdt(WDT_ON);
   wdt_set = WDTCON;
   setup_wdt(WDT_OFF);
   wdt_clear = WDTCON;
   on = 1;
   setup_wdt(on);
   wdt_var = WDTCON;
   setup_counters(RTCC_INTERNAL, RTCC_DIV_2);
   counters_t0 = T0CON;
   counters_wdt = WDTCON;
   while (1) ;
}
