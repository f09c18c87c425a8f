// A 32-bit compound shift by a variable count.
// expect x:4 0x00123456
// expect y:4 0x23456780
// expect z:4 0x12345678
// levels 0 9 10
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int32 x, y, z;
int n;

void main() {
   n = 4;
   x = 0x01234567;
   x >>= n;
   y = 0x12345678;
   y <<= n;
   z = 0x12345678;
   n = 0;
   z >>= n;
   while (1) ;
}
