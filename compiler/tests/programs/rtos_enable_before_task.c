// RTOS_DISABLE and RTOS_ENABLE naming a task whose #task and body come after the call (timer 1,
// 10 MHz, 5 ms minor cycle). Task a runs first in each cycle: it counts the cycles, disables c in
// cycle 2 (before c's turn, so c is skipped in that cycle already), enables it again in cycle 6 and
// ends the kernel in cycle 9. Task c logs the count it sees; task b logs every second cycle.
#include <18F452.h>
#use delay(clock=10000000)
#use rtos(timer=1, minor_cycle=5ms)

// expect clog+0 1
// expect clog+1 2
// expect clog+2 7
// expect clog+3 8
// expect clog+4 9
// expect cn 5
// expect blog+0 0x11
// expect blog+1 0x31
// expect blog+2 0x51
// expect blog+3 0x71
// expect blog+4 0x91
// expect bn 5
// expect cycle 9
// expect after 1
// cycles 300000

int blog[8];
int bn;
int clog[8];
int cn;
int cycle;
int after;

void c();
void b();

#task(rate=5ms)
void a()
{
    if (cycle == 2)
        rtos_disable(c);
    if (cycle == 6)
        rtos_enable(c);
    if (cycle == 9)
        rtos_terminate();
    cycle++;
}

#task(rate=5ms)
void c()
{
    clog[cn++] = cycle;
}

#task(rate=10ms)
void b()
{
    blog[bn++] = cycle * 16 + 1;
}

void main()
{
    rtos_run();
    after = 1;
}
