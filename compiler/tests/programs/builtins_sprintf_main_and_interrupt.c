// sprintf in main-line code and in a timer 0 interrupt handler: the handler's sprintf sets the one
// string pointer the output routine writes through, so a main-line sprintf keeps interrupts off from
// its store into that pointer to its last character, and no interrupt lands between two of its output
// calls. Every text of main is whole in main's buffer and none of it runs past the handler's. Main
// writes through a function of its own, the text ending in a RAM string; the handler prints %u only,
// so main's %X routine calls the output routine as main's statement does; interrupts come back on
// after each statement (main waits for a tick before the next).
// expect bad 0
// expect done 1
// expect guard:2 0x5555
// expect ibuf:2 0x0037
// expect buf:4 0x32316261
// expect buf+8:3 0x002135
// cycles 400000
// levels 0 9 10 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#ifdef __QOE__
#byte INTCON = 0x0B
#byte OPTION_REG = 0x81
#else
#byte INTCON = 0xFF2
#byte T0CON = 0xFD5
#endif

const char want[11] = "ab123 xA5!";
char buf[12];
char ibuf[2];
char guard[2];
char name[2];
int ticks, bad, done;

#int_timer0
void tick(void)
{
   sprintf(ibuf, "%u", 7);
   if (ticks < 255)
      ticks++;
}

void put(void)
{
   sprintf(buf, "ab%u x%X%s", 123, 0xA5, name);
}

void main() {
   int k, i, seen;
   guard[0] = 0x55;
   guard[1] = 0x55;
   name[0] = '!';
   name[1] = 0;
#ifdef __QOE__
   OPTION_REG = 0x88;
#else
   T0CON = 0xC8;
#endif
   INTCON = 0xA0;
   for (k = 0; k < 40; k++) {
      seen = ticks;
      put();
      for (i = 0; i < 11; i++) {
         if (buf[i] != want[i]) {
            bad++;
            break;
         }
      }
      while (ticks == seen) ;
   }
   INTCON = 0;
   done = 1;
   while (1) ;
}
