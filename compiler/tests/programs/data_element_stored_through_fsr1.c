// An element stored from a value read through FSR0 (a[i] = a[j]) takes its address in FSR1 instead
// of a scratch pair copied into FSR0, and the element address FSR0 still holds serves the next
// statement: the swaps of a bubble sort. Kept in the scratch pair: a store FSR0 has to step on from
// (a 16-bit element), one followed by a call or by a test before FSR0 is set again, and every store
// of a function that works with FSR1 itself (a copy of an array).
// expect v+0 3
// expect v+1 7
// expect v+2 19
// expect v+3 21
// expect v+4 64
// expect v+5 77
// expect v+6 128
// expect v+7 250
// expect passes 5
// expect n:2 700
// expect n+2:2 300
// expect n+4:2 12
// expect c+0 5
// expect c+1 9
// expect c+2 9
// expect d+0 9
// expect d+1 9
// expect d+2 1
// expect e+0 6
// expect e+1 3
// expect e+2 3
// levels 0 7 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int16 u16;
typedef unsigned int8 u8;

u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 passes;
u16 n[3] = {12, 700, 300};
u8 c[3] = {1, 5, 9};
u8 d[3];
u8 e[3] = {4, 6, 3};
u8 k;

u8 bump(void)
{
    return k + 1;
}

// A copy through FSR1 in the same function as element stores.
void copy_back(void)
{
    u8 i;
    memcpy(d, c, 3);
    i = 0;
    d[i] = d[i + 2];
    d[i + 2] = 1;
    d[i + 1] = c[i + 1];
}

void main()
{
    u8 i, t, swapped;
    u16 w;
    passes = 0;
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
        passes++;
    } while (swapped);
    // 16-bit elements: the store steps FSR0 on.
    i = 0;
    w = n[i];
    n[i] = n[i + 1];
    n[i + 1] = n[i + 2];
    n[i + 2] = w;
    // A call right after the store.
    i = 0;
    c[i] = c[i + 1];
    k = bump();
    c[i + 1] = c[k + 1];
    copy_back();
    // A test right after the store.
    i = 1;
    e[i - 1] = e[i];
    if (k == 1)
        e[i] = e[i + 1];
    e[i + 1] = e[i];
    while (1) ;
}
