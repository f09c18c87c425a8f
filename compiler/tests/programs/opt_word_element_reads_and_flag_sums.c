// Two-byte elements read through FSR0 and compare results added to bytes: an element read low byte
// first (the pointer stepped back by the high byte's read), an element copied into a variable past W
// and the scratch byte, through a pointer as well; a 0 or 1 made by a compare added to or
// taken from a byte as an increment or decrement, the compare either way round, on bytes and words.
// Kept as they were: an element copied into another element, a copy read again at once, a sum read
// back in the same expression (W read after the addition).
// expect sum:2 33778
// expect lo:2 0
// expect hi:2 65535
// expect slo:2 0x8000
// expect copy+0:2 699
// expect copy+2:2 32768
// expect copy+4:2 0
// expect copy+6:2 65535
// expect copy+8:2 12
// expect copy+10:2 300
// expect below 4
// expect above 2
// expect notbelow 2
// expect down 6
// expect hits 1
// expect carried 4
// expect w8 5
// expect keep:2 699
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef unsigned int16 u16;
typedef signed int16 s16;

u16 a[6] = {300, 12, 65535, 0, 32768, 699};
s16 sa[4] = {-5, 7, -32768, 32767};
u8 bs[6] = {0, 5, 255, 128, 7, 8};
u16 lo, hi, mean, copy[6], sum;
s16 slo;
u8 below, above, notbelow, down, hits, carried, w8;
u16 keep;

void main()
{
    u8 i, j;
    u16 v, *p;
    lo = 0xFFFF;
    hi = 0;
    sum = 0;
    slo = 32767;
    for (i = 0; i < 6; i++) {
        sum += a[i];
        if (a[i] < lo)
            lo = a[i];
        if (a[i] > hi)
            hi = a[i];
        copy[5 - i] = a[i];
    }
    for (i = 0; i < 4; i++)
        if (sa[i] < slo)
            slo = sa[i];
    mean = 700;
    below = 0;
    above = 0;
    notbelow = 0;
    down = 10;
    hits = 0;
    for (i = 0; i < 6; i++) {
        below += a[i] < mean;
        above += a[i] > mean;
        notbelow += !(a[i] < mean);
        down -= bs[i] >= 7;
        hits += bs[i] == i;
    }
    // The sum read back at once: W is read after the addition.
    carried = 3;
    w8 = (carried += bs[1] < bs[2]) + 1;
    // The element copied and then read again from the copy.
    v = a[5];
    keep = v + 1;
    j = 2;
    p = a;
    keep += p[j];
    v = p[j + 3];
    copy[0] = v;
    while (1) ;
}
