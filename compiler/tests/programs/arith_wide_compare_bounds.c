// Multi-byte compares, signed and unsigned, of 16 and 32 bits: every relational operator over the
// values at the ends of the ranges (0, 1, -1, the largest and the smallest, equal values) between
// variables, with constants on either side, through a pointer and between values of unequal sizes;
// each result a bit of a mask (1 <, 2 <=, 4 >, 8 >=, 16 ==, 32 !=; the constant masks bit by bit).
// expect m16s+0:1 26
// expect m16s+1:1 35
// expect m16s+2:1 44
// expect m16s+3:1 35
// expect m16s+4:1 44
// expect m16s+5:1 44
// expect m16s+6:1 44
// expect m16s+7:1 26
// expect m16s+8:1 44
// expect m16s+9:1 35
// expect m16s+10:1 44
// expect m16s+11:1 44
// expect m16s+12:1 35
// expect m16s+13:1 35
// expect m16s+14:1 26
// expect m16s+15:1 35
// expect m16s+16:1 44
// expect m16s+17:1 44
// expect m16s+18:1 44
// expect m16s+19:1 44
// expect m16s+20:1 44
// expect m16s+21:1 26
// expect m16s+22:1 44
// expect m16s+23:1 44
// expect m16s+24:1 35
// expect m16s+25:1 35
// expect m16s+26:1 35
// expect m16s+27:1 35
// expect m16s+28:1 26
// expect m16s+29:1 35
// expect m16s+30:1 35
// expect m16s+31:1 35
// expect m16s+32:1 35
// expect m16s+33:1 35
// expect m16s+34:1 44
// expect m16s+35:1 26
// expect m16u+0:1 26
// expect m16u+1:1 35
// expect m16u+2:1 35
// expect m16u+3:1 35
// expect m16u+4:1 35
// expect m16u+5:1 35
// expect m16u+6:1 44
// expect m16u+7:1 26
// expect m16u+8:1 35
// expect m16u+9:1 35
// expect m16u+10:1 35
// expect m16u+11:1 35
// expect m16u+12:1 44
// expect m16u+13:1 44
// expect m16u+14:1 26
// expect m16u+15:1 44
// expect m16u+16:1 44
// expect m16u+17:1 44
// expect m16u+18:1 44
// expect m16u+19:1 44
// expect m16u+20:1 35
// expect m16u+21:1 26
// expect m16u+22:1 35
// expect m16u+23:1 44
// expect m16u+24:1 44
// expect m16u+25:1 44
// expect m16u+26:1 35
// expect m16u+27:1 44
// expect m16u+28:1 26
// expect m16u+29:1 44
// expect m16u+30:1 44
// expect m16u+31:1 44
// expect m16u+32:1 35
// expect m16u+33:1 35
// expect m16u+34:1 35
// expect m16u+35:1 26
// expect m32s+0:1 26
// expect m32s+1:1 35
// expect m32s+2:1 44
// expect m32s+3:1 35
// expect m32s+4:1 44
// expect m32s+5:1 35
// expect m32s+6:1 44
// expect m32s+7:1 26
// expect m32s+8:1 44
// expect m32s+9:1 35
// expect m32s+10:1 44
// expect m32s+11:1 35
// expect m32s+12:1 35
// expect m32s+13:1 35
// expect m32s+14:1 26
// expect m32s+15:1 35
// expect m32s+16:1 44
// expect m32s+17:1 35
// expect m32s+18:1 44
// expect m32s+19:1 44
// expect m32s+20:1 44
// expect m32s+21:1 26
// expect m32s+22:1 44
// expect m32s+23:1 44
// expect m32s+24:1 35
// expect m32s+25:1 35
// expect m32s+26:1 35
// expect m32s+27:1 35
// expect m32s+28:1 26
// expect m32s+29:1 35
// expect m32s+30:1 44
// expect m32s+31:1 44
// expect m32s+32:1 44
// expect m32s+33:1 35
// expect m32s+34:1 44
// expect m32s+35:1 26
// expect m32u+0:1 26
// expect m32u+1:1 35
// expect m32u+2:1 35
// expect m32u+3:1 35
// expect m32u+4:1 35
// expect m32u+5:1 35
// expect m32u+6:1 44
// expect m32u+7:1 26
// expect m32u+8:1 35
// expect m32u+9:1 35
// expect m32u+10:1 35
// expect m32u+11:1 35
// expect m32u+12:1 44
// expect m32u+13:1 44
// expect m32u+14:1 26
// expect m32u+15:1 44
// expect m32u+16:1 44
// expect m32u+17:1 44
// expect m32u+18:1 44
// expect m32u+19:1 44
// expect m32u+20:1 35
// expect m32u+21:1 26
// expect m32u+22:1 35
// expect m32u+23:1 44
// expect m32u+24:1 44
// expect m32u+25:1 44
// expect m32u+26:1 35
// expect m32u+27:1 44
// expect m32u+28:1 26
// expect m32u+29:1 44
// expect m32u+30:1 44
// expect m32u+31:1 44
// expect m32u+32:1 35
// expect m32u+33:1 35
// expect m32u+34:1 35
// expect m32u+35:1 26
// expect k16s+0:1 16
// expect k16s+1:1 16
// expect k16s+2:1 3
// expect k16s+3:1 92
// expect k16s+4:1 163
// expect k16s+5:1 3
// expect k16u+0:1 195
// expect k16u+1:1 194
// expect k16u+2:1 60
// expect k16u+3:1 50
// expect k16u+4:1 56
// expect k16u+5:1 34
// expect k32s+0:1 16
// expect k32s+1:1 16
// expect k32s+2:1 3
// expect k32s+3:1 92
// expect k32s+4:1 163
// expect k32s+5:1 84
// expect k32u+0:1 195
// expect k32u+1:1 194
// expect k32u+2:1 60
// expect k32u+3:1 50
// expect k32u+4:1 56
// expect k32u+5:1 130
// expect p16s+0:1 26
// expect p16s+1:1 35
// expect p16s+2:1 44
// expect p16s+3:1 35
// expect p16s+4:1 44
// expect p16s+5:1 44
// expect p16s+6:1 44
// expect p16s+7:1 26
// expect p16s+8:1 44
// expect p16s+9:1 35
// expect p16s+10:1 44
// expect p16s+11:1 44
// expect p16s+12:1 35
// expect p16s+13:1 35
// expect p16s+14:1 26
// expect p16s+15:1 35
// expect p16s+16:1 44
// expect p16s+17:1 44
// expect p16s+18:1 44
// expect p16s+19:1 44
// expect p16s+20:1 44
// expect p16s+21:1 26
// expect p16s+22:1 44
// expect p16s+23:1 44
// expect p16s+24:1 35
// expect p16s+25:1 35
// expect p16s+26:1 35
// expect p16s+27:1 35
// expect p16s+28:1 26
// expect p16s+29:1 35
// expect p16s+30:1 35
// expect p16s+31:1 35
// expect p16s+32:1 35
// expect p16s+33:1 35
// expect p16s+34:1 44
// expect p16s+35:1 26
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
// expect mix8+0:1 26
// expect mix8+1:1 35
// expect mix8+2:1 35
// expect mix8+3:1 44
// expect mix8+4:1 26
// expect mix8+5:1 44
// expect mix8+6:1 44
// expect mix8+7:1 44
// expect mix8+8:1 44
// expect mix8+9:1 44
// expect mix8+10:1 44
// expect mix8+11:1 44
// expect vals 3
// levels 0 1 9 16
#device PIC18F452
signed int16 s16[6] = {0, 1, -1, 0x7FFF, -32768, -2};
unsigned int16 u16[6] = {0, 1, 0xFFFF, 0x7FFF, 0x8000, 0x1234};
signed int32 s32[6] = {0, 1, -1, 0x7FFFFFFF, -2147483648, 0x10000};
unsigned int32 u32[6] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF};
unsigned int32 mu32[5] = {0, 0xFF, 0x100, 0xFFFF, 0x10000};
unsigned int16 mu16[4] = {0, 0xFF, 0x100, 0xFFFF};
unsigned int8 mu8[3] = {0, 0xFF, 1};
unsigned int8 m16s[36], m16u[36], m32s[36], m32u[36], k16s[6], k16u[6], k32s[6], k32u[6], p16s[36], mix[20], mix8[12];
unsigned int8 vals;

unsigned int8 rel16s(signed int16 a, signed int16 b)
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

unsigned int8 rel32s(signed int32 a, signed int32 b)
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

unsigned int8 mixed8(unsigned int16 a, unsigned int8 b)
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
   signed int16 *p;
   signed int32 lv;
   unsigned int16 uv;
   unsigned int32 luv;
   k = 0;
   for (i = 0; i < 6; i++)
      for (j = 0; j < 6; j++) {
         m16s[k] = rel16s(s16[i], s16[j]);
         m16u[k] = rel16u(u16[i], u16[j]);
         m32s[k] = rel32s(s32[i], s32[j]);
         m32u[k] = rel32u(u32[i], u32[j]);
         p = &s16[i];
         b = s16[j];
         p16s[k] = 0;
         if (*p < b) p16s[k] |= 1;
         if (*p <= b) p16s[k] |= 2;
         if (*p > b) p16s[k] |= 4;
         if (*p >= b) p16s[k] |= 8;
         if (*p == b) p16s[k] |= 16;
         if (*p != b) p16s[k] |= 32;
         k++;
      }
   for (i = 0; i < 6; i++) {
      v = s16[i];
      k16s[i] = (v < 0) | ((v <= -1) << 1) | ((v > 1) << 2) | ((v >= 0x7FFF) << 3) | ((-1 < v) << 4) | ((-32768 >= v) << 5) | ((0x100 <= v) << 6) | ((v < -0x100) << 7);
      uv = u16[i];
      k16u[i] = (uv < 1) | ((uv <= 0x7FFF) << 1) | ((uv > 0xFFFE) << 2) | ((uv >= 0x8000) << 3) | ((0x1234 < uv) << 4) | ((0x100 <= uv) << 5) | ((0xFF >= uv) << 6) | ((uv < 0x1200) << 7);
      lv = s32[i];
      k32s[i] = (lv < 0) | ((lv <= -1) << 1) | ((lv > 0xFFFF) << 2) | ((lv >= 0x7FFFFFFF) << 3) | ((-1 < lv) << 4) | ((-2147483648 >= lv) << 5) | ((0x10000 <= lv) << 6) | ((lv < -0x10000) << 7);
      luv = u32[i];
      k32u[i] = (luv < 1) | ((luv <= 0x7FFFFFFF) << 1) | ((luv > 0xFFFFFFFE) << 2) | ((luv >= 0x80000000) << 3) | ((0xFFFF < luv) << 4) | ((0x10000 <= luv) << 5) | ((0xFF >= luv) << 6) | ((luv < 0x12345678) << 7);
   }
   k = 0;
   for (i = 0; i < 5; i++)
      for (j = 0; j < 4; j++)
         mix[k++] = mixed(mu32[i], mu16[j]);
   k = 0;
   for (i = 0; i < 4; i++)
      for (j = 0; j < 3; j++)
         mix8[k++] = mixed8(mu16[i], mu8[j]);
   v = 1;
   uv = 0x8000;
   b = -32768;
   vals = (-1 < v) + (uv > 0x7FFF) + (b < 0x7FFF);
   while (1) ;
}
