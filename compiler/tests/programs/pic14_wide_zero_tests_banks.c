// Wide values tested against 0 by ORing their bytes into W, on a 16F877A: 16- and 32-bit variables
// in banks 1, 2 and 3 (the bank chosen before the bytes), array elements, a routine's 16-bit result,
// and values read through a 16-bit pointer (FSR and INDF with STATUS.IRP, tested a byte at a time);
// byte ANDs, ORs and XORs of bytes in different banks and of bytes read through the pointer tested
// against 0 by the Z the operation set; each result a set of bits.
// expect zw 90
// expect zl 85
// expect zp 223
// expect zs 34
// expect zr 173
// expect za 105
// expect zb 193
// expect zc 251
// expect zi 4
// expect nz 1
// levels 0 9 16
#device PIC16F877A *=16
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;
typedef unsigned int32 u32;
u16 w1, w2, w3;
u32 l1, l2, l3;
u8 b1, b2, b3;
u8 arr[4];
u16 warr[3];
u8 zw, zl, zr, zp, za, zb, zc, zs, zi, nz;
#locate w1 = 0xA0
#locate w2 = 0x120
#locate w3 = 0x1A0
#locate l1 = 0xB0
#locate l2 = 0x130
#locate l3 = 0x1B0
#locate b1 = 0xC0
#locate b2 = 0x140
#locate b3 = 0x1C0
#locate arr = 0x1D0
#locate warr = 0x150

u8 wide(u16 v, u32 l)
{
   u8 r = 0;
   if (v) r |= 1;
   if (v == 0) r |= 2;
   if (l != 0) r |= 4;
   if (!l) r |= 8;
   return r;
}

u8 placed()
{
   u8 r = 0;
   if (w1 != 0) r |= 1;
   if (w2 == 0) r |= 2;
   if (w3) r |= 4;
   if (l1 == 0) r |= 8;
   if (l2 != 0) r |= 16;
   if (!l3) r |= 32;
   if (warr[1] != 0) r |= 64;
   if (warr[2] == 0) r |= 128;
   return r;
}

u16 twice(u16 v) { return v + v; }

u8 results(u16 v)
{
   u8 r = 0;
   if (twice(v) == 0) r |= 1;
   if (twice(v) != 0) r |= 2;
   if ((u16)(v & 0xFF00) == 0) r |= 4;
   if ((u16)(v | w1) != 0) r |= 8;
   return r;
}

u8 pointed(u16 *p, u32 *q)
{
   u8 r = 0;
   if (*p == 0) r |= 1;
   if (*p) r |= 2;
   if (*q != 0) r |= 4;
   if (*q == 0) r |= 8;
   return r;
}

u8 masked(u8 a, u8 *p)
{
   u8 r = 0;
   if ((a & b1) == 0) r |= 1;
   if (b2 & b3) r |= 2;
   if ((b1 | b3) == 0) r |= 4;
   if (a ^ b2) r |= 8;
   if ((*p & 0x0F) != 0) r |= 16;
   if ((*p ^ a) == 0) r |= 32;
   if ((b3 | *p) != 0) r |= 64;
   if ((arr[2] & a) == 0) r |= 128;
   return r;
}

void run()
{
   u8 i;
   zw = wide(0, 0) + 16 * wide(0x0100, 0x01000000);
   zl = wide(1, 0x80000000) + 16 * wide(0x8000, 0x00000100);
   w1 = 0x0100; w2 = 0; w3 = 0x0001;
   l1 = 0; l2 = 0x00010000; l3 = 0x80000000;
   warr[0] = 0; warr[1] = 0x0200; warr[2] = 0;
   zp = placed();
   w1 = 0; w3 = 0; l1 = 0x01000000; l2 = 0; l3 = 0; warr[1] = 0; warr[2] = 0x0004;
   zs = placed();
   w1 = 0x0040;
   zr = results(0) + 16 * results(0x1200);
   za = pointed(&w2, &l2) + 16 * pointed(&warr[2], &l1);
   b1 = 0x18; b2 = 0x81; b3 = 0;
   arr[0] = 0x30; arr[1] = 0x05; arr[2] = 0x40; arr[3] = 0;
   zb = masked(0x81, &arr[0]);
   b3 = 0x80;
   zc = masked(0x05, &arr[1]);
   zi = 0;
   for (i = 0; i < 4; i++)
      if ((arr[i] & 0x70) == 0) zi += i;
   nz = 0;
   if (zw != 0) nz++;
}

void main()
{
   run();
   while (1);
}
