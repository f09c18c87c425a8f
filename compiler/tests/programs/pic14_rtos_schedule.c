// The kernel's schedule example on the 14-bit core in gpsim: tasks a (20 ms, max 2 ms), b (40 ms,
// max 5 ms) and c (20 ms, no max) on timer 1 with a 10 ms minor cycle at 20 MHz (Timer0 counts only
// 8 bits). Each run logs task * 16 + the minor cycle it runs in, the cycle read from the free-running
// timer (50,000 instruction cycles = 6250 counts of 1:8 per minor cycle). Over eight minor cycles the log is the .sym file's schedule:
// a and b in cycle 0, c in 1, a in 2, c in 3, and the same again from cycle 4.
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)
#use rtos(timer=1, minor_cycle=10ms)

// expect log+0 0x10
// expect log+1 0x20
// expect log+2 0x31
// expect log+3 0x12
// expect log+4 0x33
// expect log+5 0x14
// expect log+6 0x24
// expect log+7 0x35
// expect log+8 0x16
// expect log+9 0x37
// expect n 10
// cycles 420000
// levels 0 5 9 10

int log[12];
int n;

void note(int task)
{
    int16 ticks;
    ticks = get_timer1();
    if (n < 10) {
        log[n] = task * 16 + (int)(ticks / 6250);
        n++;
    }
}

#task(rate=20ms, max=2ms)
void a()
{
    note(1);
}

#task(rate=40ms, max=5ms)
void b()
{
    note(2);
}

#task(rate=20ms)
void c()
{
    note(3);
}

void main()
{
    rtos_run();
}
