// The kernel on the 14-bit core's 8-bit Timer0: a 5 ms minor cycle at 4 MHz is 78 counts of 1:64
// (4992 instruction cycles). Timer1 runs freely at 1:8 from just before RTOS_RUN, 624 of its counts
// to a minor cycle: task a logs the cycle it runs in (every cycle), task b every second cycle from
// cycle 1. The wait compares one byte, so the cycles keep their length across Timer0's overflows.
#include <16F877A.h>
#fuses XT,NOWDT,NOLVP
#use delay(clock=4000000)
#use rtos(timer=0, minor_cycle=5ms)

// expect alog+0 0
// expect alog+1 1
// expect alog+2 2
// expect alog+3 3
// expect alog+4 4
// expect alog+5 5
// expect alog+6 6
// expect alog+7 7
// expect blog+0 1
// expect blog+1 3
// expect blog+2 5
// expect blog+3 7
// expect an 8
// expect bn 4
// cycles 41000
// levels 0 5 9 10

int alog[10];
int an;
int blog[6];
int bn;

int cycle()
{
    int16 ticks;
    ticks = get_timer1();
    return (int)(ticks / 624);
}

#task(rate=5ms)
void a()
{
    if (an < 8)
        alog[an++] = cycle();
}

#task(rate=10ms, first_cycle=1)
void b()
{
    if (bn < 4)
        blog[bn++] = cycle();
}

void main()
{
    setup_timer_1(T1_INTERNAL | T1_DIV_BY_8);
    set_timer1(0);
    rtos_run();
}
