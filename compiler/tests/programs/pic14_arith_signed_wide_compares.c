// Multi-byte compares on the 14-bit core, signed and through a pointer: every relational operator over
// signed 16- and 32-bit values at the ends of their ranges (0, 1, -1, the largest and the smallest, equal
// values) between variables and with constants on either side, and with one side read through a pointer
// (signed and unsigned, 16 and 32 bits, the pointer on either side); each result a bit of a mask.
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
// expect p16s+0:1 42
// expect p16s+1:1 35
// expect p16s+2:1 28
// expect p16s+3:1 35
// expect p16s+4:1 28
// expect p16s+5:1 28
// expect p16s+6:1 28
// expect p16s+7:1 42
// expect p16s+8:1 28
// expect p16s+9:1 35
// expect p16s+10:1 28
// expect p16s+11:1 28
// expect p16s+12:1 35
// expect p16s+13:1 35
// expect p16s+14:1 42
// expect p16s+15:1 35
// expect p16s+16:1 28
// expect p16s+17:1 28
// expect p16s+18:1 28
// expect p16s+19:1 28
// expect p16s+20:1 28
// expect p16s+21:1 42
// expect p16s+22:1 28
// expect p16s+23:1 28
// expect p16s+24:1 35
// expect p16s+25:1 35
// expect p16s+26:1 35
// expect p16s+27:1 35
// expect p16s+28:1 42
// expect p16s+29:1 35
// expect p16s+30:1 35
// expect p16s+31:1 35
// expect p16s+32:1 35
// expect p16s+33:1 35
// expect p16s+34:1 28
// expect p16s+35:1 42
// expect pq+0:1 170
// expect pq+1:1 51
// expect pq+2:1 195
// expect pq+3:1 51
// expect pq+4:1 195
// expect pq+5:1 51
// expect pq+6:1 204
// expect pq+7:1 170
// expect pq+8:1 195
// expect pq+9:1 51
// expect pq+10:1 195
// expect pq+11:1 51
// expect pq+12:1 60
// expect pq+13:1 60
// expect pq+14:1 170
// expect pq+15:1 60
// expect pq+16:1 204
// expect pq+17:1 60
// expect pq+18:1 204
// expect pq+19:1 204
// expect pq+20:1 195
// expect pq+21:1 170
// expect pq+22:1 195
// expect pq+23:1 204
// expect pq+24:1 60
// expect pq+25:1 60
// expect pq+26:1 51
// expect pq+27:1 60
// expect pq+28:1 170
// expect pq+29:1 60
// expect pq+30:1 204
// expect pq+31:1 204
// expect pq+32:1 195
// expect pq+33:1 51
// expect pq+34:1 195
// expect pq+35:1 170
// expect k16s+0:1 16
// expect k16s+1:1 16
// expect k16s+2:1 3
// expect k16s+3:1 92
// expect k16s+4:1 163
// expect k16s+5:1 3
// expect k32s+0:1 16
// expect k32s+1:1 16
// expect k32s+2:1 3
// expect k32s+3:1 92
// expect k32s+4:1 163
// expect k32s+5:1 84
// expect kp16s+0:1 48
// expect kp16s+1:1 48
// expect kp16s+2:1 33
// expect kp16s+3:1 92
// expect kp16s+4:1 163
// expect kp16s+5:1 35
// expect kpu16+0:1 195
// expect kpu16+1:1 194
// expect kpu16+2:1 60
// expect kpu16+3:1 50
// expect kpu16+4:1 56
// expect kpu16+5:1 34
// levels 0 1 9 16
#device PIC16F877A *=16
signed int16 s16[6] = {0, 1, -1, 0x7FFF, -32768, -2};
unsigned int16 u16[6] = {0, 1, 0xFFFF, 0x7FFF, 0x8000, 0x1234};
signed int32 s32[6] = {0, 1, -1, 0x7FFFFFFF, -2147483648, 0x10000};
unsigned int8 m16s[36], m32s[36], p16s[36], pq[36], k16s[6], k32s[6], kp16s[6], kpu16[6];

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

unsigned int8 rel32s(signed int32 a, signed int32 b)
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

unsigned int8 pointed16s(signed int16 *p, signed int16 b)
{
   unsigned int8 m = 0;
   if (*p < b) m |= 1;
   if (*p <= b) m |= 2;
   if (b < *p) m |= 4;
   if (b <= *p) m |= 8;
   if (*p > b) m |= 16;
   if (b >= *p) m |= 32;
   return m;
}

unsigned int8 pointed16u32s(unsigned int16 *q, unsigned int16 ub, signed int32 *r, signed int32 lb)
{
   unsigned int8 m = 0;
   if (*q < ub) m |= 1;
   if (*q <= ub) m |= 2;
   if (ub < *q) m |= 4;
   if (ub <= *q) m |= 8;
   if (*r < lb) m |= 16;
   if (*r <= lb) m |= 32;
   if (lb < *r) m |= 64;
   if (lb <= *r) m |= 128;
   return m;
}

void constants(unsigned int8 i)
{
   signed int16 v;
   signed int16 *p;
   unsigned int16 *q;
   signed int32 lv;
   v = s16[i];
   k16s[i] = (v < 0) | ((v <= -1) << 1) | ((v > 1) << 2) | ((v >= 0x7FFF) << 3) | ((-1 < v) << 4) | ((-32768 >= v) << 5) | ((0x100 <= v) << 6) | ((v < -0x100) << 7);
   lv = s32[i];
   k32s[i] = (lv < 0) | ((lv <= -1) << 1) | ((lv > 0xFFFF) << 2) | ((lv >= 0x7FFFFFFF) << 3) | ((-1 < lv) << 4) | ((-2147483648 >= lv) << 5) | ((0x10000 <= lv) << 6) | ((lv < -0x10000) << 7);
   p = &s16[i];
   kp16s[i] = (*p < 0) | ((*p <= -2) << 1) | ((*p > 1) << 2) | ((*p >= 0x7FFF) << 3) | ((-1 < *p) << 4) | ((0x1234 >= *p) << 5) | ((0x100 <= *p) << 6) | ((*p < -0x100) << 7);
   q = &u16[i];
   kpu16[i] = (*q < 1) | ((*q <= 0x7FFF) << 1) | ((*q > 0xFFFE) << 2) | ((*q >= 0x8000) << 3) | ((0x1234 < *q) << 4) | ((0x100 <= *q) << 5) | ((0xFF >= *q) << 6) | ((*q < 0x1200) << 7);
}

void main()
{
   unsigned int8 i, j, k;
   k = 0;
   for (i = 0; i < 6; i++)
      for (j = 0; j < 6; j++) {
         m16s[k] = rel16s(s16[i], s16[j]);
         m32s[k] = rel32s(s32[i], s32[j]);
         p16s[k] = pointed16s(&s16[i], s16[j]);
         pq[k] = pointed16u32s(&u16[i], u16[j], &s32[i], s32[j]);
         k++;
      }
   for (i = 0; i < 6; i++)
      constants(i);
   while (1) ;
}
