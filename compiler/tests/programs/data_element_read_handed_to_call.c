// Element reads of arrays within one page whose address sum is followed straight by a call: the
// read handed to a function called once (jumped to and jumped back from) and to one called from
// several places, the same read repeated (a sequence the factoring may share), and reads whose
// sign or zero the code after the call tests. The high byte of the address is 0 and the carry of
// the sum stays clear; what the sum leaves in the flags is read by nothing.
// expect acc 0x06
// expect total 0x51
// expect negatives 3
// expect zeros 1
// expect twice 0xB2
// expect picks+0 0xB6
// expect picks+1 0x88
// expect picks+2 0xB6
// expect picks+3 0xFC
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 q[9] = {0x31, 0x32, 0xB3, 0x34, 0x85, 0x36, 0x00, 0x38, 0xF9};
unsigned int8 acc, total, negatives, zeros, twice;
unsigned int8 picks[4];
unsigned int8 i, k;

unsigned int8 mix(unsigned int8 c, unsigned int8 b)
{
   unsigned int8 n;
   c ^= b;
   for (n = 0; n < 8; n++) {
      if (c & 0x80)
         c = (c << 1) ^ 0x07;
      else
         c <<= 1;
   }
   return c;
}

unsigned int8 plus3(unsigned int8 a)
{
   return a + 3;
}

void main()
{
   acc = 0;
   for (i = 0; i < 9; i++)
      acc = mix(acc, q[i]);
   total = 0;
   negatives = 0;
   zeros = 0;
   for (i = 0; i < 9; i++) {
      total += plus3(q[i]);
      if ((signed int8)plus3(q[i]) < 0)
         negatives++;
      if (plus3(q[i]) == 3)
         zeros++;
   }
   k = 2;
   picks[0] = plus3(q[k]);
   picks[1] = plus3(q[k + 2]);
   picks[2] = plus3(q[k]);
   picks[3] = plus3(q[k + 6]);
   twice = plus3(q[k]) + plus3(q[k + 6]);
   while (1) ;
}
