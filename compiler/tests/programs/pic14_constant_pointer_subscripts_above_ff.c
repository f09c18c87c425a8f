// Under the default one-byte pointers, a constant address in bank 2 or 3 subscripted by a run-time
// index (((int8*)0x1A0)[i]), and parenthesised store targets through such an address, are read and
// written through FSR with STATUS.IRP set for the access, as *((int8*)0x1A0 + i) is: plain and
// compound stores, increments, two-byte elements, two reads in one expression and a compare (both
// of its ways reach the store through a bank-0 pointer with IRP clear). The bytes at the same FSR
// values with IRP clear (banks 0 and 1) keep theirs.
// expect h0 21
// expect h1 26
// expect h2 0x44
// expect h3 0x55
// expect w0:2 0x1110
// expect w1:2 0x1211
// expect w2:2 0x1102
// expect back:2 0x1211
// expect sum 200
// expect pair 94
// expect hits 1
// expect near 0x77
// expect gA0 0x5A
// expect gA1 0x5B
// expect gA2 0x5C
// expect gA3 0x5D
// expect g30 0x61
// expect g31 0x62
// expect g32 0x63
// expect g33 0x64
// expect g34 0x65
// expect g35 0x66
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int8 h0, h1, h2, h3, gA0, gA1, gA2, gA3, g30, g31, g32, g33, g34, g35;
int8 sum, pair, hits, near, i, j;
int16 w0, w1, w2, back;
#locate h0 = 0x1A0
#locate h1 = 0x1A1
#locate h2 = 0x1A2
#locate h3 = 0x1A3
#locate w0 = 0x130
#locate w1 = 0x132
#locate w2 = 0x134
#locate gA0 = 0xA0
#locate gA1 = 0xA1
#locate gA2 = 0xA2
#locate gA3 = 0xA3
#locate g30 = 0x30
#locate g31 = 0x31
#locate g32 = 0x32
#locate g33 = 0x33
#locate g34 = 0x34
#locate g35 = 0x35

void main() {
   int8 *q;
   gA0 = 0x5A; gA1 = 0x5B; gA2 = 0x5C; gA3 = 0x5D;
   g30 = 0x61; g31 = 0x62; g32 = 0x63; g33 = 0x64; g34 = 0x65; g35 = 0x66;
   for (i = 0; i < 4; i++)
      ((int8*)0x1A0)[i] = i + 20;
   i = 1;
   ((int8*)0x1A0)[i] += 5;
   i = 2;
   (*((int8*)0x1A0 + i)) = 0x44;
   i = 3;
   (((int8*)0x1A0)[i]) = 0x55;
   j = 0;
   (((int8*)0x1A0)[j])++;
   sum = 0;
   for (i = 0; i < 4; i++)
      sum += ((int8*)0x1A0)[i];
   for (i = 0; i < 3; i++)
      ((int16*)0x130)[i] = 0x1110 + i;
   i = 2;
   (((int16*)0x130)[i]) -= 0x10;
   j = 1;
   (*((int16*)0x130 + j)) += 0x100;
   i = 1;
   back = ((int16*)0x130)[i];
   pair = ((int8*)0x1A0)[i] + ((int8*)0x1A0)[i + 1];
   q = &near;
   for (i = 0; i < 4; i++) {
      if (((int8*)0x1A0)[i] == 0x44)
         hits++;
      *q = 0x77;
   }
   while (1) ;
}
