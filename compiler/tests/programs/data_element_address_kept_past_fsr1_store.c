// An element address FSR0 still holds after a store through FSR1 serves the next store: in a swap
// a[i] = a[i + 1] goes through FSR1, then a[i + 1] = t finds FSR0 at &a[i + 1] from the compare.
// Built again: after a store through FSR1 built from another index (it may reach the index FSR0's
// address came from), after the index is written, after a call, and for 16-bit elements; these run
// while a timer interrupt works through FSR0 on an array of its own.
// expect v+0 3
// expect v+1 7
// expect v+2 19
// expect v+3 21
// expect v+4 64
// expect v+5 77
// expect v+6 128
// expect v+7 250
// expect r+0 8
// expect r+1 7
// expect r+2 5
// expect r+3 5
// expect r+4 6
// expect r+5 3
// expect r+6 2
// expect r+7 1
// expect c+0 20
// expect c+1 10
// expect c+2 30
// expect k 1
// expect n:2 700
// expect n+2:2 12
// expect n+4:2 300
// expect ticked 1
// cycles 400000
// levels 0 7 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220
#byte T0CON = 0xFD5

typedef unsigned int16 u16;
typedef unsigned int8 u8;

u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 r[8] = {1, 2, 3, 4, 5, 6, 7, 8};
u8 c[3] = {10, 20, 30};
u16 n[3] = {12, 700, 300};
u8 q[4];
u8 ticks, ticked, k;

#int_timer0
void tick(void)
{
    u8 a;
    a = ticks & 3;
    q[a] = q[(a + 1) & 3] + 1;
    ticks++;
}

u8 bump(void)
{
    return k + 1;
}

// The store through FSR1 indexes with i, FSR0 holds &r[j].
void reverse(void)
{
    u8 i, j, t;
    i = 0;
    j = 7;
    while (i < j) {
        t = r[i];
        r[i] = r[j];
        r[j] = t;
        i++;
        j--;
    }
}

// The index written between the store through FSR1 and the next store.
void shifted(void)
{
    u8 i, t;
    i = 2;
    t = r[i];
    r[i] = r[i + 1];
    i++;
    r[i + 1] = t;
}

// A call between the two stores.
void called(void)
{
    u8 i, t;
    i = 0;
    t = c[i];
    c[i] = c[i + 1];
    k = bump();
    c[i + 1] = t;
}

// 16-bit elements.
void wide(void)
{
    u8 i;
    u16 w;
    i = 0;
    w = n[i];
    n[i] = n[i + 1];
    n[i + 1] = w;
}

// The rest runs under a timer interrupt (where no store goes through FSR1).
void rest(void)
{
    u8 round;
    T0CON = 0xC8;
    enable_interrupts(INT_TIMER0);
    enable_interrupts(GLOBAL);
    for (round = 0; round < 21; round++)
        reverse();
    shifted();
    called();
    wide();
    ticked = ticks > 5;
    disable_interrupts(GLOBAL);
}

void main()
{
    u8 i, t, swapped;
    // The store through FSR1 and the next one through FSR0 index with the same i.
    do {
        swapped = 0;
        for (i = 0; i < 7; i++) {
            if (v[i] > v[i + 1]) {
                t = v[i];
                v[i] = v[i + 1];
                v[i + 1] = t;
                swapped = 1;
            }
        }
    } while (swapped);
    rest();
    while (1) ;
}
