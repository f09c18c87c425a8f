// An element address built into FSR0 for a read and built again into FSR1 for a store to the same
// element takes FSR1 the first time: in a swap after a compare (a[i] read, then a[i] = a[i + 1])
// and in t = a[i]; a[i] = a[j]. Built again: where the index is written between, where a store
// through a pointer to the index lies between, where a loop's label lies between, where a call lies
// between; and in an interrupt handler that swaps through FSR1 too, while the main code runs.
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
// expect r+2 6
// expect r+3 5
// expect r+4 4
// expect r+5 3
// expect r+6 2
// expect r+7 1
// expect s+0 10
// expect s+1 20
// expect s+2 30
// expect s+3 50
// expect s+4 20
// expect p+0 1
// expect p+1 2
// expect p+2 11
// expect p+3 4
// expect w+0 5
// expect w+1 1
// expect w+2 7
// expect c+0 11
// expect c+1 33
// expect c+2 22
// expect k 1
// expect got 0x2A
// expect ticked 1
// cycles 400000
// levels 0 7 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220
#byte T0CON = 0xFD5

typedef unsigned int8 u8;

u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 r[8] = {1, 2, 3, 4, 5, 6, 7, 8};
u8 s[5] = {10, 20, 30, 40, 50};
u8 p[4] = {1, 2, 3, 4};
u8 w[3] = {1, 5, 7};
u8 c[3] = {11, 22, 33};
u8 q[4] = {4, 3, 2, 1};
u8 ticks, ticked, k, got;

// The handler swaps through FSR1 of its own.
#int_timer0
void tick(void)
{
    u8 a, t;
    a = ticks & 3;
    if (q[a] > q[(a + 1) & 3]) {
        t = q[a];
        q[a] = q[(a + 1) & 3];
        q[(a + 1) & 3] = t;
    }
    ticks++;
}

u8 bump(void)
{
    return k + 1;
}

void main()
{
    u8 i, j, t, n, round, swapped;
    u8 *pi;
    T0CON = 0xC8;
    enable_interrupts(INT_TIMER0);
    enable_interrupts(GLOBAL);
    // A swap after a compare: v[i] read, then v[i] = v[i + 1].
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
    // t = r[i]; r[i] = r[j]: r[i]'s address serves both.
    for (round = 0; round < 21; round++) {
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
    // The index written between the read and the store.
    i = 1;
    t = s[i];
    i += 2;
    s[i] = s[i + 1];
    s[i + 1] = t;
    // A store through a pointer to the index between the read and the store.
    pi = &i;
    i = 0;
    t = p[i];
    *pi = 2;
    p[i] = p[i + 1] + 7;
    got = t * 42;
    // A loop's label between the read and the store.
    i = 0;
    t = w[i];
    for (n = 0; n < 3; n++)
        t += n;
    w[i] = w[i + 1];
    w[i + 1] = t - 3;
    // A call between the read and the store.
    i = 1;
    t = c[i];
    k = bump();
    c[i] = c[i + 1];
    c[i + 1] = t;
    ticked = ticks > 5;
    disable_interrupts(GLOBAL);
    while (1) ;
}
