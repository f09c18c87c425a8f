// Bit, value, shift and interrupt built-ins on a 16F877A: shifts and rotates of variables and
// through FSR/INDF (a condition or a constant entering through the carry), the Timer0 interrupt
// enabled, disabled and cleared, EXT_INT_EDGE choosing the falling edge of RB0 (the rising one does
// not interrupt), a global disable, and RESET_CPU restarting the program twice.
// stimulus portb0 20000 1 40000 0
// expect a:3 0x922140
// expect r1 0
// expect r2 1
// expect rl:3 0x488502
// expect b:4 0x00000001
// expect r3 1
// expect r4 1
// expect c:2 0x8000
// expect c1 0x03
// expect d 0x80
// expect flags 0x8A
// expect t9 1
// expect vb:4 0x00028001
// expect vt 0x05
// expect pw:2 0x0400
// expect a1 5
// expect up 0x51
// expect m32:4 0x01020304
// expect same 1
// expect enough 1
// expect tflag 0
// expect gie 0
// expect edges 1
// expect level_at_edge 0
// expect before_fall 0
// expect boots 3
// cycles 150000
// levels 0 5 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP

#byte OPTION_REG = 0x81
#byte INTCON = 0x0B
#byte PORTB = 6

int a[3], rl[3], b[4], c[2], c1, d, r1, r2, r3, r4, flags, t9, a1, up, x, y, cc, n;
int same, enough, tflag, gie, edges, level_at_edge, before_fall, ticks, snap, i, j;
int marker, boots;
int32 m32, vb;
long wide, wait, pw;
long *pl;
int vt, k;
signed int sa;
int *p;

#int_timer0
void tick(void)
{
   ticks++;
}

#int_ext
void falling(void)
{
   edges++;
   level_at_edge = PORTB & 1;
}

void main()
{
   if (marker != 0xA5) {
      marker = 0xA5;
      boots = 0;
   }
   boots++;
   if (boots < 3)
      reset_cpu();

   a[0] = 0x81; a[1] = 0x42; a[2] = 0x24;
   r1 = shift_left(a, 3, 1);
   r2 = shift_right(a, 3, 0);
   rl[0] = 0x81; rl[1] = 0x42; rl[2] = 0x24;
   rotate_left(rl, 3);
   rotate_right(a, 3);
   rotate_left(a, 3);
   rotate_right(a, 3);
   b[0] = 0x01; b[1] = 0; b[2] = 0; b[3] = 0x80;
   p = b;
   x = 5; y = 3;
   r3 = shift_right(p, 4, x > y);
   r4 = shift_left(p, 4, 0);
   rotate_left(p, 4);
   c[0] = 0x01; c[1] = 0;
   p = c;
   rotate_right(p, 2);
   c1 = 0x81;
   rotate_left(&c1, 1);
   d = 0x01;
   p = &d;
   rotate_right(p, 1);

   flags = 0x0F;
   bit_set(flags, 7);
   bit_clear(flags, 0);
   bit_clear(flags, 2);
   wide = 1;
   bit_set(wide, 9);
   if (bit_test(wide, 9)) t9 = 1;
   vb = 1;
   k = 15;
   bit_set(vb, k);
   k = 17;
   bit_set(vb, k);
   k = 3;
   bit_clear(vb, k);
   vt = 0;
   for (k = 0; k < 32; k++)
      if (bit_test(vb, k)) vt++;
   k = 17;
   vt = vt + (bit_test(vb, k) << 1);
   pl = &pw;
   bit_set(*pl, 10);
   sa = -5;
   a1 = abs(sa);
   cc = 'q';
   up = toupper(cc);
   cc = 3; n = 4;
   m32 = make32(1, 2, cc, n);

   OPTION_REG = 0x81;  // Timer0 on the instruction clock, prescaler 1:4
   enable_interrupts(INT_TIMER0);
   enable_interrupts(GLOBAL);
   while (ticks < 2) ;
   disable_interrupts(INT_TIMER0);
   snap = ticks;
   for (i = 0; i < 40; i++)
      for (j = 0; j < 40; j++) ;
   same = snap == ticks;
   enough = ticks >= 2;
   clear_interrupt(INT_TIMER0);
   tflag = INTCON & 0x04;

   output_float(PIN_B0);
   ext_int_edge(H_TO_L);
   clear_interrupt(INT_EXT);
   enable_interrupts(INT_EXT);
   while (!input(PIN_B0)) ;
   for (wait = 0; wait < 300; wait++) ;
   before_fall = edges;
   while (edges == 0) ;
   disable_interrupts(GLOBAL);
   gie = INTCON & 0x80;
   while (1) ;
}
