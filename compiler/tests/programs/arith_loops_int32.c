// Loops over 32-bit values, signed and unsigned: bit counting with shifts, a signed count through
// zero, sums carrying through all four bytes and compares decided in the high bytes.
// expect ones 20
// expect acc:4 0x00FFFFE6
// expect back:4 -3
// expect rounds 8
// expect top:4 0x80000000
// expect lowbits:4 0x00FF0F0F
// levels 0 5 9 10
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 value, acc, top, lowbits;
signed int32 back;
unsigned int8 ones, rounds;

void main() {
   value = 0x8421FFFF;
   ones = 0;
   while (value != 0) {
      if (value & 1) ones++;
      value >>= 1;
   }
   acc = 0xFFFFF0;
   rounds = 0;
   for (back = 5; back > -3; back--) { acc += 0x10; rounds++; }
   acc -= 0x8A;
   top = 1;
   while (top < 0x80000000) top <<= 1;
   lowbits = 0x12FFFFFF;
   lowbits = (lowbits ^ 0xF0F0F0F0) & 0x000F0F0F | 0x00F00000;
   while (1) ;
}
