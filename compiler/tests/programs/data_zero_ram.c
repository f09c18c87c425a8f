// #zero_ram clears all free RAM at start-up, then the initial values are set; located variables are
// left alone. The first run dirties RAM and jumps back to the reset vector; the second run shows what
// the start-up code rebuilt.
// expect runs 2
// expect kept 0x77
// expect g 5
// expect w:2 0x1234
// expect h 0
// expect junk:4 0
// expect junk+4:4 0
// expect flag 0
// expect neighbour 0x55
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#zero_ram

int runs;
#locate runs = 0x300
int kept;
#locate kept = 0x301
int g = 5;
long w = 0x1234;
int h;
int junk[8];
short flag;
int neighbour;

void main() {
   int i;
   runs++;
   if (runs == 1) {
      for (i = 0; i < 8; i++) junk[i] = 0xAA;
      g = 99; w = 0xBEEF; h = 0xAA; flag = 1; kept = 0x77;
#asm
      GOTO 0
#endasm
   }
   neighbour = 0x55;
   while (1) ;
}
