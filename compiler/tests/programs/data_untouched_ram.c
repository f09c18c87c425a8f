// Without #zero_ram the start-up code writes the initialised globals and nothing else: after a jump to
// the reset vector the other globals keep what the first run left in them.
// expect runs 2
// expect g 5
// expect w:2 0x1234
// expect arr 1
// expect arr+1 0xAA
// expect arr+2 3
// expect h 0xAA
// expect junk:4 0xAAAAAAAA
// expect bits 0x01
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int runs;
#locate runs = 0x300
int g = 5;
long w = 0x1234;
int arr[3] = {1, 0xAA, 3};
int h;
int junk[4];
short flag;
short set = 1;
int bits;

void main() {
   int i;
   runs++;
   if (runs == 1) {
      for (i = 0; i < 4; i++) junk[i] = 0xAA;
      g = 99; w = 0xBEEF; h = 0xAA; flag = 1; set = 0;
      arr[0] = 0; arr[2] = 0;
#asm
      GOTO 0
#endasm
   }
   bits = 0;
   if (flag) bits |= 1;
   if (set) bits |= 0;
   if (!set) bits |= 4;
   while (1) ;
}
