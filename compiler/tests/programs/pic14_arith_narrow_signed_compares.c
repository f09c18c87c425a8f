// Signed compares of a one-byte variable with a 16- and a 32-bit one, each operator both ways round,
// over the ends of both ranges (-128, -1, 0, 1, 127 against the smallest, -129, -128, -1, 0, 127,
// 128, 256 and the largest), and against unsigned 16- and 32-bit ones (0 to the largest; their masks
// folded into one sum each, hu16 and hu32); the byte and the wide values in banks 1 to 3, each mask a
// byte of a table.
// expect r16+0:1 58
// expect r16+1:1 58
// expect r16+2:1 44
// expect r16+3:1 5
// expect r16+4:1 5
// expect r16+5:1 5
// expect r16+6:1 5
// expect r16+7:1 5
// expect r16+8:1 5
// expect r16+9:1 5
// expect r16+10:1 58
// expect r16+11:1 58
// expect r16+12:1 58
// expect r16+13:1 44
// expect r16+14:1 5
// expect r16+15:1 5
// expect r16+16:1 5
// expect r16+17:1 5
// expect r16+18:1 5
// expect r16+19:1 5
// expect r16+20:1 58
// expect r16+21:1 58
// expect r16+22:1 58
// expect r16+23:1 58
// expect r16+24:1 44
// expect r16+25:1 5
// expect r16+26:1 5
// expect r16+27:1 5
// expect r16+28:1 5
// expect r16+29:1 5
// expect r16+30:1 58
// expect r16+31:1 58
// expect r16+32:1 58
// expect r16+33:1 58
// expect r16+34:1 58
// expect r16+35:1 44
// expect r16+36:1 5
// expect r16+37:1 5
// expect r16+38:1 5
// expect r16+39:1 5
// expect r16+40:1 58
// expect r16+41:1 58
// expect r16+42:1 58
// expect r16+43:1 58
// expect r16+44:1 58
// expect r16+45:1 58
// expect r16+46:1 44
// expect r16+47:1 5
// expect r16+48:1 5
// expect r16+49:1 5
// expect r32+0:1 58
// expect r32+1:1 58
// expect r32+2:1 44
// expect r32+3:1 5
// expect r32+4:1 5
// expect r32+5:1 5
// expect r32+6:1 5
// expect r32+7:1 5
// expect r32+8:1 5
// expect r32+9:1 58
// expect r32+10:1 58
// expect r32+11:1 58
// expect r32+12:1 44
// expect r32+13:1 5
// expect r32+14:1 5
// expect r32+15:1 5
// expect r32+16:1 5
// expect r32+17:1 5
// expect r32+18:1 58
// expect r32+19:1 58
// expect r32+20:1 58
// expect r32+21:1 58
// expect r32+22:1 44
// expect r32+23:1 5
// expect r32+24:1 5
// expect r32+25:1 5
// expect r32+26:1 5
// expect r32+27:1 58
// expect r32+28:1 58
// expect r32+29:1 58
// expect r32+30:1 58
// expect r32+31:1 58
// expect r32+32:1 5
// expect r32+33:1 5
// expect r32+34:1 5
// expect r32+35:1 5
// expect r32+36:1 58
// expect r32+37:1 58
// expect r32+38:1 58
// expect r32+39:1 58
// expect r32+40:1 58
// expect r32+41:1 44
// expect r32+42:1 5
// expect r32+43:1 5
// expect r32+44:1 5
// expect v16+0:1 6
// expect v16+1:1 6
// expect v16+2:1 2
// expect v16+3:1 1
// expect v16+4:1 1
// expect v16+5:1 1
// expect v16+6:1 1
// expect v16+7:1 1
// expect v16+8:1 1
// expect v16+9:1 1
// expect v16+10:1 6
// expect v16+11:1 6
// expect v16+12:1 6
// expect v16+13:1 2
// expect v16+14:1 1
// expect v16+15:1 1
// expect v16+16:1 1
// expect v16+17:1 1
// expect v16+18:1 1
// expect v16+19:1 1
// expect v16+20:1 6
// expect v16+21:1 6
// expect v16+22:1 6
// expect v16+23:1 6
// expect v16+24:1 2
// expect v16+25:1 1
// expect v16+26:1 1
// expect v16+27:1 1
// expect v16+28:1 1
// expect v16+29:1 1
// expect v16+30:1 6
// expect v16+31:1 6
// expect v16+32:1 6
// expect v16+33:1 6
// expect v16+34:1 6
// expect v16+35:1 2
// expect v16+36:1 1
// expect v16+37:1 1
// expect v16+38:1 1
// expect v16+39:1 1
// expect v16+40:1 6
// expect v16+41:1 6
// expect v16+42:1 6
// expect v16+43:1 6
// expect v16+44:1 6
// expect v16+45:1 6
// expect v16+46:1 2
// expect v16+47:1 1
// expect v16+48:1 1
// expect v16+49:1 1
// expect hu16:2 57885
// expect hu32:2 58245
// levels 0 9 10 16
#device PIC16F877A

signed int8 nb;
#locate nb = 0xA0
signed int16 w16;
#locate w16 = 0x110
signed int32 w32;
#locate w32 = 0x190
unsigned int16 u16v;
#locate u16v = 0x114
unsigned int32 u32v;
#locate u32v = 0x198
unsigned int16 hu16, hu32;
unsigned int8 r16[50], r32[45], v16[50];
#locate r16 = 0x120
#locate v16 = 0x1A0
const signed int8 narrow[5] = {-128, -1, 0, 1, 127};
const signed int16 wide16[10] = {-32768, -129, -128, -1, 0, 1, 127, 128, 256, 32767};
const unsigned int16 wideu16[7] = {0, 1, 127, 128, 255, 256, 65535};
const unsigned int32 wideu32[5] = {0, 127, 128, 65536, 4294967295};
const signed int32 wide32[9] = {-2147483647 - 1, -129, -128, -1, 0, 127, 128, 65535, 2147483647};

unsigned int8 mask16(void)
{
    unsigned int8 r = 0;
    if (nb < w16) r |= 1;
    if (w16 < nb) r |= 2;
    if (nb <= w16) r |= 4;
    if (w16 <= nb) r |= 8;
    if (nb > w16) r |= 16;
    if (nb >= w16) r |= 32;
    return r;
}

unsigned int8 mask32(void)
{
    unsigned int8 r = 0;
    if (nb < w32) r |= 1;
    if (w32 < nb) r |= 2;
    if (nb <= w32) r |= 4;
    if (w32 <= nb) r |= 8;
    if (nb > w32) r |= 16;
    if (nb >= w32) r |= 32;
    return r;
}

unsigned int8 masku16(void)
{
    unsigned int8 r = 0;
    if (nb < u16v) r |= 1;
    if (u16v < nb) r |= 2;
    if (nb <= u16v) r |= 4;
    if (u16v <= nb) r |= 8;
    if (nb > u16v) r |= 16;
    if (nb >= u16v) r |= 32;
    return r;
}

unsigned int8 masku32(void)
{
    unsigned int8 r = 0;
    if (nb < u32v) r |= 1;
    if (u32v < nb) r |= 2;
    if (nb <= u32v) r |= 4;
    if (u32v <= nb) r |= 8;
    if (nb > u32v) r |= 16;
    if (nb >= u32v) r |= 32;
    return r;
}

void main()
{
    unsigned int8 i, j, k;
    k = 0;
    for (i = 0; i < 5; i++) {
        for (j = 0; j < 10; j++) {
            nb = narrow[i];
            w16 = wide16[j];
            r16[k] = mask16();
            v16[k] = (nb < w16) + ((nb >= w16) << 1) + ((w16 < nb) << 2);
            k++;
        }
    }
    k = 0;
    for (i = 0; i < 5; i++) {
        for (j = 0; j < 9; j++) {
            nb = narrow[i];
            w32 = wide32[j];
            r32[k] = mask32();
            k++;
        }
    }
    for (i = 0; i < 5; i++) {
        nb = narrow[i];
        for (j = 0; j < 7; j++) {
            u16v = wideu16[j];
            hu16 = hu16 * 7 + masku16();
        }
        for (j = 0; j < 5; j++) {
            u32v = wideu32[j];
            hu32 = hu32 * 7 + masku32();
        }
    }
    while (1) ;
}
