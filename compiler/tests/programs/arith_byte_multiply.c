// Byte products from the hardware multiplier, kept to 8 bits (operands in other banks too), and the
// element offsets of an array of 7-byte structures indexed by a variable.
// expect p1 21
// expect p2 0x31
// expect p3 0xC4
// expect p4 0
// expect recs+21 4
// expect recs+22:2 0x0303
// expect recs+24:4 0x030300
// expect total:4 0x060600
// expect w:2 0x0202
// expect hits 5
// expect s 5
// expect hp 99
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

struct rec { int8 id; int16 val; int32 big; } recs[4];
int32 total;
int16 w;
signed int8 s;
int8 n, hits, a, b, p1, p2, p3, p4;
int8 *pa;
int8 hb1, hb2, hp;
#locate hb1 = 0x150
#locate hb2 = 0x251
#locate hp = 0x352

int16 scale(int16 v, int8 k) { int8 j; int16 r = 0; for (j = 0; j < k; j++) r += v; return r; }

void fill(void) {
   int8 i;
   for (i = 0; i < 4; i++) {
      recs[i].id = i + 1;
      recs[i].val = scale(0x0101, i);
      recs[i].big = (int32)recs[i].val << 8;
   }
}

void main() {
   a = 7; b = 3;
   p1 = a * b;
   p2 = a * a;
   pa = &a;
   p3 = 28 * *pa;
   p4 = (a + 1) * 32;
   hb1 = 9; hb2 = 11;
   hp = hb1 * hb2;
   fill();
   total = 0;
   for (n = 0; n < 4; n++) total += recs[n].big;
   w = recs[3].val - recs[1].val;
   s = -5;
   hits = 0;
   while (s < 5) { if (s & 1) hits++; s += 2; }
   while (1) ;
}
