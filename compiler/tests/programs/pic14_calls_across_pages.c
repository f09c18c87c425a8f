// Calls between the four 2048-word pages of a 16F877A: functions placed in pages 1, 2 and 3 call
// each other and back, one is entered by a jump from its only call site, one owns a jump table
// and one reads a constant table whose RETLW list crosses a 256-word block; a timer interrupt
// handler placed in page 3 runs while main waits in page 0.
// expect a 5
// expect b 12
// expect c 0x33
// expect r 21
// expect s 23
// expect once 0x73
// expect wsum:2 2200
// expect ticks 5
// expect rsum:2 19900
// cycles 300000
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

int a, b, c, r, s, once, ticks;
long wsum;
const int tab[4] = {5, 6, 7, 8};
#define R10(n) (n), (n)+1, (n)+2, (n)+3, (n)+4, (n)+5, (n)+6, (n)+7, (n)+8, (n)+9
#define R50(n) R10(n), R10((n)+10), R10((n)+20), R10((n)+30), R10((n)+40)
const int ramp[200] = {R50(0), R50(50), R50(100), R50(150)};
long rsum;

#org 0x0800, 0x08FF
int placed(int v) { return v + 1; }

#org 0x1000, 0x10FF
int second(int v) { int k; k = v + placed(v); return k + 1; }

#org 0x18F8, 0x19FF
int table_user(int i)
{
   const int wide[40] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100,
                         10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
   return wide[i];
}

int plain(int v) { return v ^ 0x30; }

#org 0x1200, 0x12FF
int pick(int v)
{
   int out;
   out = 0xFF;
   switch (v) {
      case 0: out = 10; break; case 1: out = 11; break; case 2: out = 12; break; case 3: out = 13; break;
      case 4: out = 14; break; case 5: out = 15; break; case 6: out = 16; break;
   }
   return out + tab[v & 3];
}

#org 0x1A00, 0x1AFF
void just_once(void) { once = second(0x30) + 0x11; }

#org 0x1C00, 0x1CFF
#int_timer0
void tick(void)
{
   if (ticks < 5)
      ticks++;
}

void main() {
   int i;
   a = placed(4);
   b = second(5);
   c = plain(3);
   r = pick(3);
   s = pick(6);
   just_once();
   wsum = 0;
   for (i = 0; i < 40; i++)
      wsum += table_user(i);
   rsum = 0;
   for (i = 0; i < 200; i++)
      rsum += ramp[i];
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   while (ticks < 5) ;
   INTCON = 0;
   while (1) ;
}
