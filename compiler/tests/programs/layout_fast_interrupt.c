// A FAST handler at the high-priority vector (timer 0) and a normal one at the low-priority entry
// (timer 1) both run beside main, whose 32-bit work is not disturbed.
// expect t0 50
// expect t1 20
// expect helper 20
// expect bad 0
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
int32 work;

void note(void) { helper++; }

#int_timer0 FAST
void timer0(void) { if (t0 < 50) t0++; }

#int_timer1
void timer1(void) { TMR1H = 0xF0; if (t1 < 20) { t1++; note(); } }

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
