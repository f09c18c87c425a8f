// Elements read and written at run-time indices (the address's high byte cleared in a scratch
// byte and not read), a two-byte value returned in the scratch bytes, a sum kept in a scratch byte
// across a branch, and a swap through two element addresses.
// expect v 3
// expect v+1 7
// expect v+2 9
// expect v+3 12
// expect w:2 0x0203
// expect s 32
// expect m 12
// levels 0 7 9 16
// parts PIC16F877A PIC16F505
#device PIC16F877A
unsigned int8 v[4] = {12, 7, 9, 3};
unsigned int16 w;
unsigned int8 s, m;

unsigned int16 pair(unsigned int8 i)
{
    return ((unsigned int16)v[i] << 8) | v[i + 1];
}

void main()
{
    unsigned int8 i, t;
    for (i = 0; i < 3; i++)
        if (v[i] > v[i + 1]) {
            t = v[i];
            v[i] = v[i + 1];
            v[i + 1] = t;
        }
    for (i = 0; i < 3; i++)
        if (v[i] > v[i + 1]) {
            t = v[i];
            v[i] = v[i + 1];
            v[i + 1] = t;
        }
    for (i = 0; i < 3; i++)
        if (v[i] > v[i + 1]) {
            t = v[i];
            v[i] = v[i + 1];
            v[i + 1] = t;
        }
    w = pair(0) - 0x0104;
    s = 0;
    m = 0;
    for (i = 0; i < 4; i++) {
        s += v[i] + (i == 2);
        if (v[i] > m) m = v[i];
    }
    while (1) ;
}
