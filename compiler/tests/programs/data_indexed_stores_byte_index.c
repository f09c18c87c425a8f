// Stores at a byte index, the element's address made in FSR0L/FSR0H: sums of indexes, a lone
// index, the first and the last element, an array placed across the 0x100 boundary (the sum's
// carry reaches FSR0H), two-byte elements, a value read through the pointer, compound stores,
// an index read from the array itself, locals and parameters of a routine, and a loop.
// expect r+0 0xFF
// expect r+3 0x11
// expect r+7 0x5A
// expect r+5 0x0B
// expect r+6 0x80
// expect b+0 0
// expect b+15 0x0F
// expect b+16 0x10
// expect b+17 0x22
// expect b+31 0x1F
// expect w+0:2 0x8001
// expect w+6:2 0x7FFE
// expect s+1 0x81
// expect s+2 0x7F
// expect t+1 0xF8
// expect t+2 0x45
// expect g+0 3
// expect g+4 0x80
// expect seen 0x5A
// expect last 0xFF
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int r[8];
int b[32];
#locate b=0xF0
long w[4];
signed int s[4];
int t[4];
int g[5];
int i, k, v, seen, last;

void put(int at, int by, int value)
{
   int j;
   j = at + by;
   t[j] = value;
   t[at] += value;
}

void main()
{
   i = 3; k = 4; v = 0x5A;
   r[i + k] = v;
   r[i] = 0x11;
   k = 0;
   r[k] = 0xFF;
   r[i + 2] = i + 8;
   r[i + k + 3] = 0x80;
   seen = r[i + 4];
   for (i = 0; i < 32; i++)
      b[i] = i;
   i = 16; k = 1;
   b[i + k] = 0x22;
   w[k - 1] = 0x8001;
   k = 3;
   w[k] = 0x7FFE;
   i = 1;
   s[i] = -127;
   s[i + 1] = 127;
   t[i] = 0;
   put(i, 1, 0x45);
   t[i] -= 0x4D;
   for (i = 0; i < 5; i++)
      g[i] = i * 2 + 1;
   i = 4;
   g[g[1] - 3] = 3;
   g[i] |= 0x80;
   g[i] &= 0x84;
   last = r[0];
   while (1) ;
}
