// Timer 2 on a 10F320, which keeps PR2 at 0x12 and T2CON at 0x13: SETUP_TIMER_2 starts it, the
// count moves and wraps at the period (over some 1,000 cycles it never passes 0x31: gpsim, on the
// 16F877A too, shows the count one past PR2 in the cycle of the match), SET_TIMER2 and GET_TIMER2
// reach TMR2 (0x11).
// expect v_t2con 0x04
// expect v_pr2 0x30
// expect moved 1
// expect bounded 1
// expect set 0x20
// cycles 20000
// levels 0 9 10
#include <10F320.h>
#fuses NOWDT
#byte T2CON = 0x13
#byte PR2 = 0x12

int v_t2con, v_pr2, moved, bounded, set, a, b, i;

void main()
{
   setup_timer_2(T2_DIV_BY_1, 0x30, 1);
   v_t2con = T2CON;
   v_pr2 = PR2;
   a = get_timer2();
   delay_cycles(20);
   b = get_timer2();
   moved = a != b;
   bounded = 1;
   for (i = 0; i < 100; i++)
      if (get_timer2() > 0x31)
         bounded = 0;
   setup_timer_2(T2_DISABLED, 0x30, 1);
   set_timer2(0x20);
   set = get_timer2();
   while (1);
}
