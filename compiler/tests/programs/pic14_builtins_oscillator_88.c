// The internal oscillator of a 16F88 ("SCS/IRCF"): #use delay at 4 MHz under INTRC_IO sets OSCCON's
// IRCF bits at start-up, SETUP_OSCILLATOR(OSC_8MHZ) moves them on, and a second argument goes to
// OSCTUNE.
// expect start 0x60
// expect after 0x70
// expect tune 0x05
// cycles 20000
// levels 0 5 9 10
#include <16F88.h>
#fuses INTRC_IO,NOWDT,NOLVP,NOMCLR
#use delay(clock=4000000)
#byte OSCCON = 0x8F
#byte OSCTUNE = 0x90

int start, after, tune;

void main()
{
   start = OSCCON & 0x70;
   setup_oscillator(OSC_8MHZ, 5);
   after = OSCCON & 0x70;
   tune = OSCTUNE;
   while (1);
}
