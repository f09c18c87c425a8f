// Two bytes swapped through a local that nothing reads after: W carries the first byte past the copy
// of the second. Kept: a local read after the swap (directly or through a pointer to it), a global,
// a static and a volatile local, a swap through two pointers to one byte, and swaps in an array
// whose last element a timer interrupt counts up at the same time.
// expect v+0 3
// expect v+1 7
// expect v+2 19
// expect v+3 21
// expect v+4 64
// expect v+5 77
// expect v+6 128
// expect v+7 250
// expect w+0 9
// expect w+1 4
// expect after 4
// expect w+2 6
// expect w+3 5
// expect gt 5
// expect k+0 10
// expect k+3 40
// expect last 20
// expect g+0 1
// expect g+3 4
// expect w+4 7
// expect w+5 8
// expect first 0
// expect second 8
// expect w+6 2
// expect w+7 1
// expect vseen 1
// expect viaptr 9
// expect x 42
// expect yz+0 17
// expect yz+1 9
// expect s+0 2
// expect s+1 0
// expect s+2 1
// expect ticked 1
// expect ran 1
// cycles 600000
// levels 0 7 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220
#byte T0CON = 0xFD5

typedef unsigned int8 u8;

u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 w[8] = {4, 9, 5, 6, 8, 7, 1, 2};
u8 s[4] = {1, 2, 0, 0};
u8 yz[2] = {17, 9};
u8 k[4] = {40, 30, 20, 10};
u8 g[4] = {4, 3, 2, 1};
u8 last;
u8 after, gt, first, second, vseen, viaptr, x, ticked, ran;

#int_timer0
void tick(void)
{
    if (s[3] != 255)
        s[3]++;
}

// The local read again after the swap.
void read_after(u8 i)
{
    u8 t;
    t = w[i];
    w[i] = w[i + 1];
    w[i + 1] = t;
    after = t;
}

// The sort's local read after its loop: the last byte swapped.
void sort_keep(void)
{
    u8 i, t, swapped;
    t = 0;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (k[i] > k[i + 1]) {
                t = k[i];
                k[i] = k[i + 1];
                k[i + 1] = t;
                swapped = 1;
            }
        }
    } while (swapped);
    last = t;
}

// The sort swapping through a global.
void sort_global(void)
{
    u8 i, swapped;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (g[i] > g[i + 1]) {
                gt = g[i];
                g[i] = g[i + 1];
                g[i + 1] = gt;
                swapped = 1;
            }
        }
    } while (swapped);
}

// A global carries the byte: its value stays for the caller.
void through_global(u8 i)
{
    gt = w[i];
    w[i] = w[i + 1];
    w[i + 1] = gt;
}

// A static local keeps the byte from one call to the next.
u8 through_static(u8 i)
{
    static u8 st = 0;
    u8 before;
    before = st;
    st = w[i];
    w[i] = w[i + 1];
    w[i + 1] = st;
    return before;
}

// A volatile local is written and read as the code says.
void through_volatile(u8 i)
{
    volatile u8 vt;
    vt = w[i];
    w[i] = w[i + 1];
    w[i + 1] = vt;
    vseen = vt;
}

// The local's address taken: a read through the pointer after the swap sees it.
void read_through_pointer(u8 i)
{
    u8 t, *pt;
    pt = &t;
    t = yz[i];
    yz[i] = yz[i + 1];
    yz[i + 1] = t;
    viaptr = *pt;
}

// Two pointers to one byte: the swap leaves it as it was.
void same_byte(u8 *p, u8 *q)
{
    u8 t;
    t = *p;
    *p = *q;
    *q = t;
}

// Swaps in an array whose last element the interrupt counts up meanwhile.
void under_interrupt(void)
{
    u8 round, i, t;
    T0CON = 0xC8;
    enable_interrupts(INT_TIMER0);
    enable_interrupts(GLOBAL);
    for (round = 0; round < 101; round++) {
        for (i = 0; i < 2; i++) {
            t = s[i];
            s[i] = s[i + 1];
            s[i + 1] = t;
        }
        t = s[1];
        s[1] = s[0];
        s[0] = t;
        t = s[1];
        s[1] = s[2];
        s[2] = t;
    }
    disable_interrupts(GLOBAL);
    ticked = s[3] > 5;
}

void main()
{
    u8 i, t, swapped;
    // The swap of a bubble sort, its local read by nothing after.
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
    sort_keep();
    sort_global();
    read_after(0);
    through_global(2);
    first = through_static(4);
    second = through_static(4);
    through_static(4);
    through_volatile(6);
    through_volatile(6);
    through_volatile(6);
    x = 42;
    read_through_pointer(0);
    read_through_pointer(0);
    same_byte(&x, &x);
    under_interrupt();
    ran = 1;
    while (1) ;
}
