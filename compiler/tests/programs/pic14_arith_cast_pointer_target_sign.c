// A value read through a pointer to an unsigned type and cast to a signed type of the same or a
// smaller size compares with a wider signed value by its sign: (signed int16)*p of 65522 is -14.
// expect m1 1
// expect m2 1
// expect m3 1
// expect m4 1
// expect m5 1
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

unsigned int16 a4 = 65522;
unsigned int16 *p4 = &a4;
unsigned int32 a5 = 0x1234FFF0;
unsigned int32 *p5 = &a5;
unsigned int8 a6 = 0xF0;
unsigned int8 *p6 = &a6;
signed int32 g1 = 14;
signed int16 h1 = 3;
unsigned int8 m1, m2, m3, m4, m5;

void main() {
   m1 = ((signed int16)*p4 <= g1);
   m2 = ((signed int16)*p5 <= g1);
   m3 = ((signed int8)*p6 <= h1);
   m4 = ((signed int8)*p4 <= g1);
   m5 = ((signed int8)*p6 <= g1);
   while (1) ;
}
