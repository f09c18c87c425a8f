// A byte shifted by each count from 1 to 7 both ways, unsigned and signed (right shifts are logical
// for every type), into another byte, into W and in place; the bit 1 << (n & k) of a variable count
// for every count, the count read from a variable or from W; compound assignments (|=, ^=, += and
// &=) through an element address on an array within one 256-byte page and on one that crosses a
// page boundary.
// expect sum:2 0x1D02
// expect xr 0x1F
// expect cnt 130
// expect acc:2 0x0545
// expect tot:2 0x363D
// expect bits+0 0x49
// expect bits+9 0x49
// expect page+3 0x05
// levels 0 9 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 src[2] = {0xB5, 0x6B};
unsigned int8 big[300];
unsigned int8 bits[10], page[10];
unsigned int16 sum, acc, tot;
unsigned int8 xr, cnt;
unsigned int8 uv, uo, up;
signed int8 sv, so, sp;

void check(unsigned int8 v) {
   sum += v;
   cnt++;
   xr ^= v + cnt;
}

void main() {
   unsigned int8 n, j, k, m;
   unsigned int16 w;
   k = 0;
   uv = src[k];
   sv = src[k];
   uo = uv >> 1; check(uo);
   acc += uv >> 1;
   up = uv; up >>= 1; check(up);
   uo = uv << 1; check(uo);
   acc += uv << 1;
   up = uv; up <<= 1; check(up);
   uo = uv >> 2; check(uo);
   acc += uv >> 2;
   up = uv; up >>= 2; check(up);
   uo = uv << 2; check(uo);
   acc += uv << 2;
   up = uv; up <<= 2; check(up);
   uo = uv >> 3; check(uo);
   acc += uv >> 3;
   up = uv; up >>= 3; check(up);
   uo = uv << 3; check(uo);
   acc += uv << 3;
   up = uv; up <<= 3; check(up);
   uo = uv >> 4; check(uo);
   acc += uv >> 4;
   up = uv; up >>= 4; check(up);
   uo = uv << 4; check(uo);
   acc += uv << 4;
   up = uv; up <<= 4; check(up);
   uo = uv >> 5; check(uo);
   acc += uv >> 5;
   up = uv; up >>= 5; check(up);
   uo = uv << 5; check(uo);
   acc += uv << 5;
   up = uv; up <<= 5; check(up);
   uo = uv >> 6; check(uo);
   acc += uv >> 6;
   up = uv; up >>= 6; check(up);
   uo = uv << 6; check(uo);
   acc += uv << 6;
   up = uv; up <<= 6; check(up);
   uo = uv >> 7; check(uo);
   acc += uv >> 7;
   up = uv; up >>= 7; check(up);
   uo = uv << 7; check(uo);
   acc += uv << 7;
   up = uv; up <<= 7; check(up);
   so = sv >> 1; check(so);
   check(sv >> 1);
   sp = sv; sp >>= 1; check(sp);
   so = sv << 1; check(so);
   check(sv << 1);
   sp = sv; sp <<= 1; check(sp);
   so = sv >> 2; check(so);
   check(sv >> 2);
   sp = sv; sp >>= 2; check(sp);
   so = sv << 2; check(so);
   check(sv << 2);
   sp = sv; sp <<= 2; check(sp);
   so = sv >> 3; check(so);
   check(sv >> 3);
   sp = sv; sp >>= 3; check(sp);
   so = sv << 3; check(so);
   check(sv << 3);
   sp = sv; sp <<= 3; check(sp);
   so = sv >> 4; check(so);
   check(sv >> 4);
   sp = sv; sp >>= 4; check(sp);
   so = sv << 4; check(so);
   check(sv << 4);
   sp = sv; sp <<= 4; check(sp);
   so = sv >> 5; check(so);
   check(sv >> 5);
   sp = sv; sp >>= 5; check(sp);
   so = sv << 5; check(so);
   check(sv << 5);
   sp = sv; sp <<= 5; check(sp);
   so = sv >> 6; check(so);
   check(sv >> 6);
   sp = sv; sp >>= 6; check(sp);
   so = sv << 6; check(so);
   check(sv << 6);
   sp = sv; sp <<= 6; check(sp);
   so = sv >> 7; check(so);
   check(sv >> 7);
   sp = sv; sp >>= 7; check(sp);
   so = sv << 7; check(so);
   check(sv << 7);
   sp = sv; sp <<= 7; check(sp);
   for (n = 0; n < 8; n++) {
      m = 1 << (n & 7);
      check(m);
      acc += 1 << (n & 7);
      check(1 << ((n + 9) & 7));
      m = 1 << (n & 3);
      check(m);
      m = 1 << (n & 5);
      check(m);
      m = 1 << (n & 6);
      check(m);
   }
   for (j = 0; j < 80; j += 3)
      bits[j >> 3] |= 1 << (j & 7);
   for (n = 0; n < 10; n++)
      check(bits[n]);
   for (j = 0; j < 20; j++) {
      page[j >> 1] |= j;
      page[j >> 1] ^= 0x11;
      page[j >> 1] += j;
      page[j >> 1] &= 0xF7;
   }
   for (n = 0; n < 10; n++)
      check(page[n]);
   for (j = 0; j < 255; j += 5) {
      big[j] |= j;
      big[j] ^= 0x5A;
      big[j] += 3;
      big[j] &= 0xFE;
      big[(j >> 1) + 40] += j;
      big[(j >> 1) + 40] |= 0x81;
   }
   tot = 0;
   for (w = 0; w < 300; w++)
      tot += big[w];
   while (1) ;
}
