// A task that never ends: it loops, yielding once per pass, so each run does one pass and resumes
// in the middle of the loop with its locals kept; a second task with a local array runs beside it.
// Timer 0, 8 MHz, 2 ms minor cycle; both tasks every cycle, the run stopped after about 12 cycles.
#include <18F452.h>
#use delay(clock=8000000)
#use rtos(timer=0, minor_cycle=2ms)

// expect passes 12
// expect sum:2 78
// expect other 12
// expect last 0x0C
// cycles 46000

int passes;
int16 sum;
int other;
int last;

#task(rate=2ms)
void looping()
{
    int k;
    k = 0;
    while (1) {
        k++;
        passes = k;
        sum += k;
        rtos_yield();
    }
}

#task(rate=2ms)
void beside()
{
    int a[3];
    a[other % 3] = other;
    other++;
    last = other;
}

void main()
{
    rtos_run();
}
