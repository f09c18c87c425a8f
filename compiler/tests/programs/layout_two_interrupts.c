// Two interrupt handlers (timers 0 and 1) beside main: the dispatch finds each by its flag, a handler
// may call a function of its own, and 32-bit work in a handler and in main does not disturb the other.
// expect t0 50
// expect t1 20
// expect helper 70
// expect bad 0
// expect hacc:4 0x00140014
// expect done 1
// cycles 600000
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0xFF2
#byte PIE1 = 0xF9D
#byte T0CON = 0xFD5
#byte T1CON = 0xFCD
#byte TMR1H = 0xFCF

int t0, t1, helper, bad, done;
int32 hacc;

void note(void) { helper++; }

#int_timer0
void timer0(void) { if (t0 < 50) { t0++; note(); } }

#int_timer1
void timer1(void)
{
   int32 step;
   TMR1H = 0xF0;
   step = 0x00010001;
   if (t1 < 20) { t1++; note(); hacc = hacc + step; }
}

void main() {
   int32 sum;
   int i;
   T0CON = 0xC8;
   T1CON = 0x01;
   PIE1 = 0x01;
   INTCON = 0xE0;
   while (t0 < 50 || t1 < 20) {
      sum = 0;
      for (i = 0; i < 10; i++)
         sum += 0x01020304;
      if (sum != 0x0A141E28)
         bad++;
   }
   INTCON = 0;
   done = 1;
   while (1) ;
}
