// The LCD driver's registers of a 16F917 (LCDCON 0x107, LCDPS 0x108, LCDSE0 0x11C) set by
// SETUP_LCD. (gpsim 0.31 takes no write to the 16F917's segment data, so LCD_LOAD and LCD_SYMBOL
// are checked by their listed sequences.)
// expect v_lcdcon 0x13
// expect v_lcdps 0x05
// expect v_lcdse 0x3C
// cycles 20000
// levels 0 9 10
#include <16F917.h>
#fuses INTRC_IO,NOWDT,NOMCLR
#byte LCDCON = 0x107
#byte LCDPS = 0x108
#byte LCDSE0 = 0x11C

int v_lcdcon, v_lcdps, v_lcdse, ps;

void main()
{
   ps = 5;
   setup_lcd(0x13, ps, 0x3C);
   v_lcdcon = LCDCON;
   v_lcdps = LCDPS;
   v_lcdse = LCDSE0;
   while (1);
}
