// SPRINTF and the delays on a 12F509 with 8-bit pointers: 16-bit values, signed and unsigned,
// formatted into RAM (the 16-bit decimal routines without ADDLW); RESTART_CAUSE compiles (gpsim
// starts a HEX image with STATUS 0, so its value is checked from a .cod run elsewhere); a variable
// count passed to the delay routines.
// expect text:4 0x34333231
// expect text+4:4 0x30332D2C
// expect text+8:2 0x0030
// expect done 1
// cycles 200000
// levels 0 5 9 10
#include <12F509.h>
#device *=8
#fuses INTRC,NOWDT,NOMCLR
#use delay(clock=4000000)

unsigned int8 cause, done, n;
unsigned int16 w;
signed int16 sw;
char text[10];

void main()
{
   cause = restart_cause();
   w = 1234; sw = -300;
   sprintf(text, "%lu,%ld", w, sw);
   n = 40;
   delay_us(n);
   delay_ms(n);
   done = 1;
   while (1);
}
