// Element addresses of arrays that lie within one 256-byte page: the sum of the array's address
// and a byte index carries nothing into FSR0H, which is cleared (bank 0) or loaded with the page
// (bank 1). Arrays that reach the end of their page keep the carry: one placed across 0x200, and
// one ending right at 0x100 (a pointer just past it lies in the next page). Reads in a loop,
// stores at an index made in W, two-byte elements, a pointer just past an array, and the carry of
// a sum of the index read again after the address is made.
// expect total:2 0x020D
// expect q+5 0x35
// expect q+9 0x39
// expect hb+0 0x10
// expect hb+3 0x13
// expect hb+7 0x17
// expect cross+6 0x66
// expect cross+9 0x69
// expect cross+15 0x6F
// expect edge+15 0x7F
// expect edge+0 0x70
// expect pastEdge 1
// expect pastQ 1
// expect wide+4:2 0x1234
// expect wide+6:2 0xABCD
// expect seen 0x6E
// expect carried 1
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 q[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
unsigned int8 hb[8];
#locate hb=0x120
unsigned int8 cross[16];
#locate cross=0x1F8
unsigned int8 edge[16];
#locate edge=0xF0
unsigned int16 wide[4];
unsigned int16 total;
unsigned int8 i, k, seen, pastEdge, pastQ, carried;
unsigned int8 *p;

void main()
{
   total = 0;
   for (i = 0; i < 10; i++)
      total += q[i];
   for (i = 0; i < 8; i++)
      hb[i] = i + 0x10;
   for (i = 0; i < 16; i++) {
      cross[i] = i + 0x60;
      edge[i] = i + 0x70;
   }
   i = 2; k = 3;
   q[i + k] = 0x35;
   q[k * 3] = 0x39;
   seen = cross[i + 12];
   wide[k - 2 + 1] = 0x1234;
   wide[k] = 0xABCD;
   i = 16;
   p = &edge[i];
   pastEdge = p == (unsigned int8 *)0x100;
   i = 10;
   p = q + i;
   pastQ = p == &q[0] + 10;
   // The carry of q's address and the index stays clear; the sum of 0xF0 and 0x20 after it sets it.
   i = 0xF0;
   k = q[i - 0xEF];
   carried = 0;
   if ((unsigned int16)i + 0x20 > 0xFF)
      carried = 1;
   while (1) ;
}
