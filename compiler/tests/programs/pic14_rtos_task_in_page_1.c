// Kernel control flow on the 14-bit core with task b in code page 1 (#org 0x900), the dispatcher in
// page 0: the DISP into b sets PCLATH from its address, and b's yield and end select page 0 before
// they jump back. Timer 1 (10 MHz, 5 ms minor cycle: 1563 counts of 1:8). Task c logs the cycle it
// runs in; task a, after it in each cycle, counts the cycles, disables c in cycle 2, enables it
// again in cycle 6 and ends the kernel with RTOS_TERMINATE in cycle 9, after which main goes on
// after RTOS_RUN. Task b (every second cycle, after a, so it sees the count of the next cycle) logs
// 1, yields, logs 2 after the yield on its next run, reaches its end and starts again with 1.
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use delay(clock=10000000)
#use rtos(timer=1, minor_cycle=5ms)

// expect clog+0 0
// expect clog+1 1
// expect clog+2 2
// expect clog+3 7
// expect clog+4 8
// expect clog+5 9
// expect cn 6
// expect blog+0 0x11
// expect blog+1 0x32
// expect blog+2 0x51
// expect blog+3 0x72
// expect blog+4 0x91
// expect bn 5
// expect cycle 9
// expect after 1
// cycles 300000
// levels 0 5 9 10

int blog[8];
int bn;
int clog[8];
int cn;
int cycle;
int after;

#task(rate=5ms)
void c()
{
    clog[cn++] = cycle;
}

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

#org 0x900, 0x9FF
#task(rate=10ms)
void b()
{
    blog[bn++] = cycle * 16 + 1;
    rtos_yield();
    blog[bn++] = cycle * 16 + 2;
}

void main()
{
    rtos_run();
    after = 1;
}
