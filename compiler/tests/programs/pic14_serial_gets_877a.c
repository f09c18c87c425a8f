// GETCH and GETS on the 16F877A's hardware UART (9600 baud at 20 MHz) with ERRORS, so that the get
// routine is called: GETS stores each character through INDF and steps FSR (the core has no
// auto-increment), keeps FSR around the call and leaves PORTA alone.
// stimulus portc7 1 1 20000 0 22083 1 23125 0 23646 1 24167 0 24688 1 25508 0 26029 1 26550 0 28633 1 29675 0 30196 1 31017 0 32058 1 32579 0 34142 1 35183 0 35704 1 36525 0 37046 1 37567 0 38088 1 39129 0 41213 1 42033 0 42554 1 43075 0 44117 1 45158 0 45679 1 46200 0 46721 1
// expect c1 0x58
// expect line:4 0x00006261
// expect guard 0x55
// expect c2 0x59
// expect pa 0x05
// expect done 1
// cycles 200000
// levels 0 5 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)
#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7, errors)
#byte RA = 5

unsigned int8 c1, c2, pa, done;
char line[4];
char guard;

void main() {
   set_tris_a(0);
   RA = 5;
   guard = 0x55;
   c1 = getch();
   gets(line);
   c2 = getch();
   pa = RA;
   done = 1;
   while (1);
}
