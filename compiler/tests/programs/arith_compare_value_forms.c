// Byte compares whose result is a value (0 or 1, or one of two constants) where the compare would
// otherwise skip on CPFSLT: made by one subtraction and a test of the carry, at the edges 0, 127/128,
// 254/255 and equal bytes. Then x + 1 beside x + 2 and x + 3 in the same sums, which the size
// optimizer calls as one shared sequence.
// expect lt+0 0
// expect lt+1 1
// expect lt+2 0
// expect lt+3 0
// expect lt+4 1
// expect lt+5 0
// expect lt+6 1
// expect lt+7 0
// expect lt+8 0
// expect pk+0 200
// expect pk+1 7
// expect pk+2 200
// expect pk+3 200
// expect pk+4 7
// expect pk+5 200
// expect pk+6 7
// expect pk+7 200
// expect pk+8 200
// expect cnt 3
// expect mix 0x24
// expect e1 0x12
// expect e2 0x13
// expect e3 0x14
// expect e4 0x11
// expect e5 0x15
// expect e6 0x12
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef unsigned int16 u16;

u8 xs[9] = {0, 0, 1, 255, 254, 255, 127, 128, 5};
u8 ys[9] = {0, 1, 0, 255, 255, 254, 128, 127, 5};
u8 lt[9];
u8 pk[9];
u8 cnt, mix;
u8 e1, e2, e3, e4, e5, e6;
u8 tab[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

u8 less(u8 a, u8 b)
{
    u8 r;
    r = a < b;
    return r;
}

u8 pick(u8 a, u8 b)
{
    return a < b ? 7 : 200;
}

u8 count(u8 a, u8 b, u8 c)
{
    u8 n;
    n = a < b;
    n += b < c;
    n += a < c;
    return n;
}

void sums(s8 i)
{
    e1 = tab[i + 1];
    e2 = tab[i + 2];
    e3 = tab[i + 3];
    e4 = tab[i];
    e5 = tab[i + 4];
    e6 = tab[i + 1];
}

void main()
{
    u8 j, a, b;
    for (j = 0; j < 9; j++) {
        a = xs[j];
        b = ys[j];
        lt[j] = less(a, b);
        pk[j] = pick(a, b);
    }
    cnt = count(1, 2, 3);
    a = 0x20;
    b = 0x05;
    mix = (a < b) + b + (b < a) * 0x1F;
    sums(1);
    while (1) ;
}
