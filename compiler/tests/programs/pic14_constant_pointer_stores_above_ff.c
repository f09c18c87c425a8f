// Under the default one-byte pointers, stores through a constant address in bank 2 or 3 plus a
// run-time index: the sum is kept as its low byte while the value is made, and loading FSR with it
// sets STATUS.IRP for the store. Plain stores, stores of a call's value and of a value read through
// another such sum, compound assignments, and two-byte elements, read back at once and through
// variables placed there. The bytes at the same FSR values with IRP clear (banks 0 and 1) keep
// theirs, as does a byte of the other bank.
// expect h0 10
// expect h1 11
// expect h2 12
// expect h3 13
// expect g0 0x35
// expect g1 0x36
// expect c0 0x47
// expect w0:2 0x1234
// expect w1:2 0x1235
// expect w2:2 0x2236
// expect sum 46
// expect back:2 0x1235
// expect twice 0x94
// expect s20 0x5A
// expect sA0 0x5B
// expect sA1 0x5C
// expect s30 0x5D
// expect s32 0x5E
// expect s120 0x5F
// expect sB0 0x60
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int8 h0, h1, h2, h3, g0, g1, c0, s20, sA0, sA1, s30, s32, s120, sB0, sum, twice, i, j, k;
int16 w0, w1, w2, back;
#locate h0 = 0x1A0
#locate h1 = 0x1A1
#locate h2 = 0x1A2
#locate h3 = 0x1A3
#locate g0 = 0x128
#locate g1 = 0x129
#locate c0 = 0x1A8
#locate w0 = 0x130
#locate w1 = 0x132
#locate w2 = 0x134
#locate s20 = 0x20
#locate sA0 = 0xA0
#locate sA1 = 0xA1
#locate s30 = 0x30
#locate s32 = 0x32
#locate s120 = 0x120
#locate sB0 = 0xB0

// Goes through FSR in bank 0 with IRP clear.
int8 plus(int8 *p, int8 v) { return *p + v; }

void main() {
   s20 = 0x5A; sA0 = 0x5B; sA1 = 0x5C; s30 = 0x5D; s32 = 0x5E; s120 = 0x5F; sB0 = 0x60;
   for (i = 0; i < 4; i++)
      *((int8*)0x1A0 + i) = i + 10;
   k = 0x30;
   for (i = 0; i < 2; i++)
      *((int8*)0x128 + i) = plus(&k, i + 5);
   j = 2;
   i = 8;
   *((int8*)0x1A0 + i) = *((int8*)0x1A0 + j) + 0x3B;
   *((int8*)0x1A0 + i) -= 2;
   i = 0;
   *((int8*)0x1A8 + i) += 2;
   sum = 0;
   for (i = 0; i < 4; i++)
      sum += *((int8*)0x1A0 + i);
   for (i = 0; i < 3; i++)
      *((int16*)0x130 + i) = 0x1234 + i;
   i = 2;
   *((int16*)0x130 + i) += 0x1000;
   i = 1;
   back = *((int16*)0x130 + i);
   twice = *((int8*)0x1A0 + i) + 0x89;
   while (1) ;
}
