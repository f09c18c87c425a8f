// An element address built into FSR0 in one statement and again in the next one is built once while
// nothing between changes it: the element is read again after a store of another variable and after
// a test that jumps over the statement. It is built again after a store to the index, after a store
// through the element that changes the index itself, after a call, after a label other code jumps
// to, and after FSR0 points somewhere else. A byte read through the address into a scratch slot
// (the first side of a compare) is read from the slot when the same element is read again, unless the
// element may have been written (by its own address, through a pointer) or the index changed.
// expect sum:2 4390
// expect lo:2 12
// expect hi:2 1200
// expect r+0 64
// expect r+1 9
// expect r+2 6
// expect r+3 6
// expect r+4 19
// expect r+5 7
// expect r+6 64
// expect r+7 21
// expect w+0 2
// expect s+0 4
// expect s+1 66
// expect s+2 1
// expect s+3 5
// expect s+5 9
// expect q+0 77
// expect q+1 66
// expect q+2 4
// expect q+3 8
// expect q+4 8
// levels 0 7 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int16 u16;
typedef unsigned int8 u8;

u16 a[8] = {300, 12, 1200, 450, 999, 31, 700, 698};
u16 sum, lo, hi;
u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 w[4] = {0, 5, 6, 7};
u8 r[8];
u8 t;
u8 s[6] = {9, 4, 8, 1, 5, 5};
u8 q[5];

// Reads another element through FSR0.
u8 third(void)
{
    return v[t + 2];
}

void main()
{
    u8 i, k, x;
    u8* p;
    sum = 0;
    lo = 0xFFFF;
    hi = 0;
    for (i = 0; i < 8; i++) {
        sum += a[i];
        if (a[i] < lo)
            lo = a[i];
        if (a[i] > hi)
            hi = a[i];
    }
    i = 3;
    x = v[i];
    i++;
    r[0] = x + v[i] - 3;  // 64 + 3 - 3: v[4] read after the index moved
    w[w[0]] = 2;          // w[0] becomes 2
    r[3] = w[w[0]];       // w[2]: the index changed through the element
    r[2] = w[w[0]];       // the same element again
    t = 1;
    x = v[t];
    r[4] = third();       // v[3] through FSR0
    r[4] = v[t];          // v[1] again after the call
    k = 5;
    x = v[k];
    p = &v[7];
    x = *p;
    r[5] = v[k - 3];      // 7
    r[1] = 9;
    k = 0;
again:
    r[6] = v[3];
    x = v[k + 7];
    if (x != 21)
        goto again;
    r[7] = v[k + 7];
    // One bubble pass: s becomes 4, 8, 1, 5, 5, 9.
    for (i = 0; i < 5; i++) {
        if (s[i] > s[i + 1]) {
            x = s[i];
            s[i] = s[i + 1];
            s[i + 1] = x;
        }
    }
    k = 1;
    if (s[k] > s[k + 1]) {
        q[3] = s[k];  // 8 from the slot
        s[1] = 77;
        q[0] = s[k];  // the element stored by its own address
    }
    p = &s[1];
    if (s[k] > s[k + 1]) {
        q[4] = 8;
        *p = 66;
        q[1] = s[k];  // the element stored through a pointer
    }
    if (s[k] > s[k + 1]) {
        k = 0;
        q[2] = s[k];  // the index changed
    }
    while (1) ;
}
