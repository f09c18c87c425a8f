// LCD_LOAD on a 16F917 copies the buffer through FSR with IRP set into the registers from the
// segment data on; with an offset of 16 it reaches the general-purpose RAM at 0x120, which gpsim
// keeps (it takes no write to the segment data themselves). A length of 0, constant or run-time,
// copies nothing: the RAM after the segment data keeps its bytes.
// expect zero0 0x5A
// expect zero1 0x5A
// expect kept 0x5A
// expect got0 1
// expect got1 2
// expect got2 3
// expect beyond 0x5A
// cycles 20000
// levels 0 9 10
#include <16F917.h>
#fuses INTRC_IO,NOWDT,NOMCLR

int guard[8];
#locate guard = 0x120
int buf[3];
int n, i, zero0, zero1, kept, got0, got1, got2, beyond;

void main()
{
   for (i = 0; i < 8; i++)
      guard[i] = 0x5A;
   buf[0] = 1; buf[1] = 2; buf[2] = 3;
   n = 0;
   lcd_load(buf, 16, n);
   zero0 = guard[0];
   lcd_load(buf, 16, 0);
   zero1 = guard[0];
   n = 3;
   lcd_load(buf, 17, n);
   kept = guard[0];
   got0 = guard[1];
   got1 = guard[2];
   got2 = guard[3];
   beyond = guard[4];
   while (1);
}
