// Under the default one-byte pointers, arrays #located in banks 2 and 3 indexed at run time: each
// element is reached through FSR with STATUS.IRP set for the access, the array's address being a
// constant there. One-, two- and four-byte elements, two dimensions, members of structure elements
// and pointers to bank 0 kept there (followed with IRP clear once read); plain and compound stores,
// increments, reads, a compare (both of its ways reach the store through a bank-0 pointer with IRP
// clear) and sizeof. The bytes at the same FSR values with
// IRP clear (banks 0 and 1) keep theirs.
// expect a+0 1
// expect a+3 0x14
// expect a+5 7
// expect a+6 7
// expect a+15 16
// expect x 0x14
// expect w+0:2 0x1110
// expect w+4:2 0x1102
// expect w+6:2 0x1113
// expect d+0:4 0x01020300
// expect d+4:4 0x01020311
// expect d+8:4 0x01020302
// expect m+0:2 0x0100
// expect m+6:2 0x0110
// expect m+10:2 0x0132
// expect pr+0 0
// expect pr+1 0x80
// expect pr+4 2
// expect pr+5 0x8D
// expect sum 0x99
// expect hits 2
// expect near 0x77
// expect n 16
// expect ptrs+0 0x60
// expect ptrs+1 0x61
// expect n1 0x33
// expect viaPtr 0x22
// expect guardA+0:4 0xC3C3C3C3
// expect guardA+12:4 0xC3C3C3C3
// expect guardW+0:4 0xC3C3C3C3
// expect guardW+4:4 0xC3C3C3C3
// expect guardD+0:4 0xC3C3C3C3
// expect guardD+8:4 0xC3C3C3C3
// expect guardM+0:4 0xC3C3C3C3
// expect guardM+8:4 0xC3C3C3C3
// expect guardP+0:4 0xC3C3C3C3
// expect guardP+4:2 0xC3C3
// expect guardB:2 0xC3C3
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

struct Pair { int8 lo; int8 hi; };
int8 a[16], guardA[16], guardW[8], guardD[12], guardM[12], guardP[6], guardB[2];
int8 *ptrs[2];
int16 w[4];
int32 d[3];
int16 m[2][3];
struct Pair pr[3];
int8 i, j, x, n, sum, hits, near, n0, n1, viaPtr;
#locate a = 0x1A0
#locate w = 0x130
#locate d = 0x140
#locate m = 0x150
#locate pr = 0x1C0
#locate ptrs = 0x1B0
#locate n0 = 0x60
#locate n1 = 0x61
#locate guardA = 0xA0
#locate guardW = 0x30
#locate guardD = 0x40
#locate guardM = 0x50
#locate guardP = 0xC0
#locate guardB = 0xB0

void main() {
   int8 *q;
   for (i = 0; i < 16; i++) guardA[i] = 0xC3;
   for (i = 0; i < 8; i++) guardW[i] = 0xC3;
   for (i = 0; i < 12; i++) { guardD[i] = 0xC3; guardM[i] = 0xC3; }
   for (i = 0; i < 6; i++) guardP[i] = 0xC3;
   guardB[0] = 0xC3;
   guardB[1] = 0xC3;
   for (i = 0; i < 16; i++)
      a[i] = i + 1;
   i = 3;
   a[i] += 0x10;
   j = 5;
   a[j]++;
   x = a[i];
   for (i = 0; i < 4; i++)
      w[i] = 0x1110 + i;
   i = 2;
   w[i] -= 0x10;
   for (i = 0; i < 3; i++)
      d[i] = 0x01020300 + i;
   i = 1;
   d[i] += 0x10;
   for (i = 0; i < 2; i++)
      for (j = 0; j < 3; j++)
         m[i][j] = 0x0100 + i * 16 + j;
   i = 1;
   j = 2;
   m[i][j] += 0x20;
   for (i = 0; i < 3; i++) {
      pr[i].lo = i;
      pr[i].hi = 0x80 + i;
   }
   i = 2;
   pr[i].hi ^= 0x0F;
   sum = 0;
   hits = 0;
   q = &near;
   for (i = 0; i < 16; i++) {
      if (a[i] == 7)
         hits++;
      sum += a[i];
      *q = 0x77;
   }
   n = sizeof(a);
   n1 = 0x20;
   i = 1;
   ptrs[i] = &n1;
   i = 0;
   ptrs[i] = &n0;
   i = 1;
   viaPtr = *ptrs[i] + 2;
   *ptrs[i] = 0x33;
   while (1) ;
}
