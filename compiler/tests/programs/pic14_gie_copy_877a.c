// A procedure that both main and a timer interrupt call keeps interrupts off while main runs it: the
// call keeps GIE in the last byte of the save area, clears it and sets it again afterwards only when
// it was set before.
// expect inside 0
// expect after 1
// expect stays_off 0
// expect ticks 5
// expect r_main 7
// expect r_isr 8
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

int ticks, inside, after, stays_off, from_main, r_main, r_isr;

int add3(int v)
{
   int k;
   k = v + 3;
   if (from_main)
      inside = (INTCON & 0x80) != 0;
   return k;
}

#int_timer0
void tick(void)
{
   if (ticks < 5) {
      ticks++;
      r_isr = add3(ticks);
   }
}

void main() {
   inside = 1;
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   from_main = 1;
   r_main = add3(4);
   from_main = 0;
   after = (INTCON & 0x80) != 0;
   while (ticks < 5) ;
   INTCON = 0x20;
   add3(1);
   stays_off = (INTCON & 0x80) != 0;
   while (1) ;
}
