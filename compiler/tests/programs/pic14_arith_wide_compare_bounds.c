// Multi-byte compares on the 14-bit core: every relational operator over unsigned 16- and 32-bit
// values at the ends of their ranges (0, 1, the largest, the top bit alone, equal values), between
// variables, with constants on either side and between values of unequal sizes; each result a bit
// of a mask (1 <, 2 <=, 4 >, 8 >=, 16 ==, 32 !=; the constant masks bit by bit).
// expect m16u+0:1 26
// expect m16u+1:1 35
// expect m16u+2:1 35
// expect m16u+3:1 35
// expect m16u+4:1 35
// expect m16u+5:1 44
// expect m16u+6:1 26
// expect m16u+7:1 35
// expect m16u+8:1 35
// expect m16u+9:1 35
// expect m16u+10:1 44
// expect m16u+11:1 44
// expect m16u+12:1 26
// expect m16u+13:1 44
// expect m16u+14:1 44
// expect m16u+15:1 44
// expect m16u+16:1 44
// expect m16u+17:1 35
// expect m16u+18:1 26
// expect m16u+19:1 35
// expect m16u+20:1 44
// expect m16u+21:1 44
// expect m16u+22:1 35
// expect m16u+23:1 44
// expect m16u+24:1 26
// expect m32u+0:1 26
// expect m32u+1:1 35
// expect m32u+2:1 35
// expect m32u+3:1 35
// expect m32u+4:1 35
// expect m32u+5:1 44
// expect m32u+6:1 26
// expect m32u+7:1 35
// expect m32u+8:1 35
// expect m32u+9:1 35
// expect m32u+10:1 44
// expect m32u+11:1 44
// expect m32u+12:1 26
// expect m32u+13:1 44
// expect m32u+14:1 44
// expect m32u+15:1 44
// expect m32u+16:1 44
// expect m32u+17:1 35
// expect m32u+18:1 26
// expect m32u+19:1 35
// expect m32u+20:1 44
// expect m32u+21:1 44
// expect m32u+22:1 35
// expect m32u+23:1 44
// expect m32u+24:1 26
// expect k16u+0:1 195
// expect k16u+1:1 194
// expect k16u+2:1 60
// expect k16u+3:1 50
// expect k16u+4:1 56
// expect k32u+0:1 195
// expect k32u+1:1 194
// expect k32u+2:1 60
// expect k32u+3:1 50
// expect k32u+4:1 56
// expect mix+0:1 26
// expect mix+1:1 35
// expect mix+2:1 35
// expect mix+3:1 35
// expect mix+4:1 44
// expect mix+5:1 26
// expect mix+6:1 35
// expect mix+7:1 35
// expect mix+8:1 44
// expect mix+9:1 44
// expect mix+10:1 26
// expect mix+11:1 35
// expect mix+12:1 44
// expect mix+13:1 44
// expect mix+14:1 44
// expect mix+15:1 26
// expect mix+16:1 44
// expect mix+17:1 44
// expect mix+18:1 44
// expect mix+19:1 44
// expect vals 3
// levels 0 1 9 16
#device PIC16F877A
unsigned int16 u16[5] = {0, 1, 0xFFFF, 0x7FFF, 0x8000};
unsigned int32 u32[5] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000};
unsigned int32 mu32[5] = {0, 0xFF, 0x100, 0xFFFF, 0x10000};
unsigned int16 mu16[4] = {0, 0xFF, 0x100, 0xFFFF};
unsigned int8 m16u[25], m32u[25], k16u[5], k32u[5], mix[20];
unsigned int8 vals;

unsigned int8 rel16u(unsigned int16 a, unsigned int16 b)
{
   unsigned int8 m;
   m = a < b;
   m |= (a <= b) << 1;
   m |= (a > b) << 2;
   m |= (a >= b) << 3;
   m |= (a == b) << 4;
   m |= (a != b) << 5;
   return m;
}

unsigned int8 rel32u(unsigned int32 a, unsigned int32 b)
{
   unsigned int8 m;
   m = a < b;
   m |= (a <= b) << 1;
   m |= (a > b) << 2;
   m |= (a >= b) << 3;
   m |= (a == b) << 4;
   m |= (a != b) << 5;
   return m;
}

unsigned int8 mixed(unsigned int32 a, unsigned int16 b)
{
   unsigned int8 m = 0;
   if (a < b) m |= 1;
   if (a <= b) m |= 2;
   if (a > b) m |= 4;
   if (a >= b) m |= 8;
   if (a == b) m |= 16;
   if (a != b) m |= 32;
   return m;
}

void main()
{
   unsigned int8 i, j, k;
   signed int16 v, b;
   unsigned int16 uv;
   unsigned int32 luv;
   k = 0;
   for (i = 0; i < 5; i++)
      for (j = 0; j < 5; j++) {
         m16u[k] = rel16u(u16[i], u16[j]);
         m32u[k] = rel32u(u32[i], u32[j]);
         k++;
      }
   for (i = 0; i < 5; i++) {
      uv = u16[i];
      k16u[i] = (uv < 1) | ((uv <= 0x7FFF) << 1) | ((uv > 0xFFFE) << 2) | ((uv >= 0x8000) << 3) | ((0x1234 < uv) << 4) | ((0x100 <= uv) << 5) | ((0xFF >= uv) << 6) | ((uv < 0x1200) << 7);
      luv = u32[i];
      k32u[i] = (luv < 1) | ((luv <= 0x7FFFFFFF) << 1) | ((luv > 0xFFFFFFFE) << 2) | ((luv >= 0x80000000) << 3) | ((0xFFFF < luv) << 4) | ((0x10000 <= luv) << 5) | ((0xFF >= luv) << 6) | ((luv < 0x12345678) << 7);
   }
   k = 0;
   for (i = 0; i < 5; i++)
      for (j = 0; j < 4; j++)
         mix[k++] = mixed(mu32[i], mu16[j]);
   v = 1;
   uv = 0x8000;
   b = -32768;
   vals = (-1 < v) + (uv > 0x7FFF) + (b < 0x7FFF);
   while (1) ;
}
