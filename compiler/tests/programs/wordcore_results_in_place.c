// Results that go back where their source was read: a 16-bit value shifted and added back into
// itself (the shift goes into a scratch slot first), twice in a row, a byte operation stored back
// into its own byte, and a form that must keep its temporary: the source read again before it is
// stored.
// expect root 31
// expect up:2 0x026F
// expect self:2 0x0159
// expect mix 0x26
// levels 0 9 10 16
// parts PIC12F509 PIC16F505 PIC16F877A
#device PIC16F877A
unsigned int8 root, mix;
unsigned int16 up, self;

unsigned int8 isqrt(unsigned int16 n)
{
    unsigned int16 r = 0;
    unsigned int16 bit = 0x4000;
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return (unsigned int8)r;
}

unsigned int16 grow(unsigned int16 v, unsigned int16 k)
{
    v = (v << 1) + k;
    v = (v << 1) + k;
    return v;
}

unsigned int16 twice(unsigned int16 v)
{
    v = (v >> 1) + v;
    return v;
}

void main()
{
    unsigned int8 b;
    root = isqrt(1000);
    up = grow(0x8F, 0x11);
    self = twice(0xE6);
    b = 0x4C;
    b = (b >> 1) ^ 0;
    b = b + 0;
    mix = b;
    while (1) ;
}
