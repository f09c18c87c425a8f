// Constant addresses above 0xFF cast to the default one-byte pointers and dereferenced: each reaches
// its own byte in bank 2 or 3 through the bank bits, not the byte at its address mod 256 in bank 0
// or 1, which keep their values.
// expect low 0x77
// expect low1 0x66
// expect high2 5
// expect high3 6
// expect read2 0x33
// expect read3 0x44
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int8 low, low1, high2, high3, read2, read3;
#locate low = 0x20
#locate low1 = 0xA1
#locate high2 = 0x120
#locate high3 = 0x1A1

void main() {
   low = 0x77;
   low1 = 0x66;
   *(int8*)0x120 = 5;
   *(int8*)0x1A1 = 6;
   high2 = high2;
   *(int8*)0x121 = 0x33;
   *(int8*)0x1A2 = 0x44;
   read2 = *(int8*)0x121;
   read3 = *(int8*)0x1A2;
   while (1) ;
}
