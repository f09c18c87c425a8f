// A 16F88's WDTCON (0x105, where 0x18 is RCSTA) and its serial port's pins on port B: SETUP_WDT
// turns the software watchdog enable on and off, SETUP_SPI makes B2 (data out) and B4 (clock)
// outputs and B1 (data in) an input.
// expect on 0x01
// expect off 0x00
// expect v_rcsta 0x00
// expect v_trisb 0x02
// expect v_sspcon 0x21
// cycles 20000
// levels 0 9 10
#include <16F88.h>
#fuses INTRC_IO,NOWDT,NOLVP,NOMCLR
#use delay(clock=4000000)
#byte WDTCON = 0x105
#byte RCSTA = 0x18
#byte TRISB = 0x86
#byte SSPCON = 0x14

int on, off, v_rcsta, v_trisb, v_sspcon;

void main()
{
   setup_wdt(WDT_ON);
   on = WDTCON & 1;
   v_rcsta = RCSTA;
   setup_wdt(WDT_OFF);
   off = WDTCON & 1;
   set_tris_b(0xFF);
   setup_spi(SPI_MASTER | SPI_CLK_DIV_16);
   v_trisb = TRISB & 0x16;
   v_sspcon = SSPCON;
   while (1);
}
