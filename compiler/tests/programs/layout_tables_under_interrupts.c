// Jump tables and a constant table used by main and by a timer interrupt handler, and one function
// reading the table called from both: the readers hold interrupts off only outside the handler and
// turn them back on, so the handler keeps running while main reads the same tables.
// expect ticks 60
// expect hbad 0
// expect bad 0
// expect done 1
// cycles 800000
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0xFF2
#byte T0CON = 0xFD5

const int squares[10] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81};
const int digits[10] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
int ticks, phase, hbad, bad, done;

int pick(int v)
{
   int r;
   r = 0xFF;
   switch (v) {
      case 0: r = 3; break;
      case 1: r = 1; break;
      case 2: r = 4; break;
      case 3: r = 1; break;
      case 4: r = 5; break;
      case 5: r = 9; break;
      case 6: r = 2; break;
      case 7: r = 6; break;
      case 8: r = 5; break;
      case 9: r = 3; break;
   }
   return r;
}

int square(int v) { return squares[v]; }

#int_timer0
void tick(void)
{
   if (pick(phase) != digits[phase]) hbad++;
   if (square(phase) != squares[phase]) hbad++;
   if (++phase == 10) phase = 0;
   if (ticks < 60) ticks++;
}

void main() {
   int i, odd, sq;
   T0CON = 0xC8;
   INTCON = 0xA0;
   while (ticks < 60) {
      sq = 0;
      odd = 1;
      for (i = 0; i < 10; i++) {
         if (squares[i] != sq) bad++;
         if (square(i) != sq) bad++;
         if (pick(i) != digits[i]) bad++;
         sq += odd;
         odd += 2;
      }
      if (pick(10) != 0xFF) bad++;
   }
   INTCON = 0;
   done = 1;
   while (1) ;
}
