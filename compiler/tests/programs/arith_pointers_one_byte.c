// One-byte pointers: an initialised table walked with a pointer and a 16-bit value changed
// through one; the pointer register's high byte stays 0.
// expect sum 10
// expect got:2 0x1235
// expect w:2 0x1235
// levels 0 5 9 10
#device PIC18F452 *=8
#fuses HS,NOWDT,NOLVP

unsigned int8 table[4] = {1, 2, 3, 4};
unsigned int16 w = 0x1234;
unsigned int8 *p;
unsigned int16 *q;
unsigned int8 sum, i;
unsigned int16 got;

void main() {
   sum = 0;
   p = table;
   for (i = 0; i < 4; i++) sum += *p++;
   q = &w;
   *q += 1;
   got = *q;
   while (1) ;
}
