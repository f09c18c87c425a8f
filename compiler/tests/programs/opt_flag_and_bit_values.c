// Values of one flag or one bit: compare results stored, summed and passed on (0 or 1 cleared and
// incremented in place), a bit counted or merged into another byte by a skip, the CRC shift whose
// polynomial load goes ahead of the carry test, counters tested right after their step, and odd
// doubles made by rotating in a set carry, at the byte edges 0, 127/128 and 255.
// expect lt 0
// expect lt+1 1
// expect lt+2 0
// expect lt+3 0
// expect lt+4 0
// expect lt+5 0
// expect ge 1
// expect ge+1 0
// expect ge+2 1
// expect ge+3 1
// expect ge+4 1
// expect ge+5 1
// expect ne 0
// expect ne+1 1
// expect ne+2 1
// expect ne+3 0
// expect ne+4 1
// expect ne+5 0
// expect sums 1
// expect sums+1 3
// expect sums+2 1
// expect sums+3 2
// expect sums+4 2
// expect sums+5 2
// expect got 2
// expect got+1 2
// expect got+2 0
// expect got+3 2
// expect got+4 0
// expect got+5 2
// expect crcs 0
// expect crcs+1 137
// expect crcs+2 243
// expect crcs+3 151
// expect bits 0
// expect bits+1 1
// expect bits+2 1
// expect bits+3 8
// expect par 0
// expect par+1 1
// expect par+2 1
// expect par+3 0
// expect high 16
// expect high+1 16
// expect high+2 144
// expect high+3 144
// expect odd 1
// expect odd+1 255
// expect odd+2 1
// expect odd+3 255
// expect cnt 0
// expect down 0
// expect loops:2 259
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u8 xs[6] = {0, 0, 255, 255, 128, 7};
u8 ys[6] = {0, 255, 0, 255, 127, 7};
u8 lt[6];
u8 ge[6];
u8 ne[6];
u8 sums[6];
u8 got[6];
u8 crcs[4] = {0x00, 0x80, 0xFF, 0x31};
u8 ones[4] = {0x00, 0x01, 0x80, 0xFF};
u8 bits[4];
u8 par[4];
u8 high[4];
u8 odd[4] = {0, 127, 128, 255};
u8 cnt, down;
u16 loops;

u8 twice(u8 b)
{
    return b + b;
}

u8 crc_byte(u8 c)
{
    u8 k;
    for (k = 0; k < 8; k++) {
        if (c & 0x80)
            c = (c << 1) ^ 0x07;
        else
            c <<= 1;
    }
    return c;
}

u8 count_ones(u8 x)
{
    u8 n = 0;
    while (x) {
        n += x & 1;
        x >>= 1;
    }
    return n;
}

void main()
{
    u8 i, x, y, p, h;
    for (i = 0; i < 6; i++) {
        x = xs[i];
        y = ys[i];
        lt[i] = x < y;
        ge[i] = x >= y;
        ne[i] = x != y;
        sums[i] = (x < y) + (y > 5) + (x != y) + (x == y);
        got[i] = twice(x <= y);
    }
    for (i = 0; i < 4; i++) {
        crcs[i] = crc_byte(crcs[i]);
        bits[i] = count_ones(ones[i]);
        x = ones[i];
        p = 0;
        h = 0x10;
        while (x) {
            p ^= x & 1;
            h |= x & 0x80;
            x >>= 1;
        }
        par[i] = p;
        high[i] = h;
        odd[i] = odd[i] * 2 + 1;
    }
    cnt = 0;
    loops = 0;
    do {
        loops++;
        cnt++;
    } while (cnt != 0);
    down = 3;
    do {
        loops++;
        down--;
    } while (down != 0);
    while (1) ;
}
