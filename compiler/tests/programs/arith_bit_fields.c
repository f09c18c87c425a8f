// Bit fields and one-bit variables: stores, reads, increments that wrap inside the field, compares
// and loops on fields, and bits set from compares.
// expect f 0xD1
// expect sum 13
// expect same 1
// expect turns 3
// expect bigs 1
// expect smalls 0
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

struct flags {
   unsigned int8 low : 3;
   unsigned int8 mid : 2;
   unsigned int8 top : 3;
} f;
unsigned int8 sum, same, turns, x, bigs, smalls;
int1 big, small;

void main() {
   f.low = 5;
   f.mid = 2;
   f.top = 6;
   f.low++;
   f.top += 1;
   f.mid = f.low & 3;
   sum = f.top + f.low;
   same = 0;
   if (f.mid == 2) same = 1;
   turns = 0;
   while (f.low != 1) { f.low++; turns++; }
   f.top--;
   x = 200;
   big = x > 100;
   small = x < 100;
   bigs = big;
   smalls = small;
   while (1) ;
}
