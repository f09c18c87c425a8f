// The timer, CCP and PWM built-ins on the 18F26K22, whose Timer2, Timer4 and CCP2 registers lie
// elsewhere than on the 18F452 (T2CON 0xFBA, PR2 0xFBB, TMR2 0xFBC; T4CON 0xF51, PR4 0xF52, TMR4
// 0xF53; CCP2CON 0xF66, CCPR2L 0xF67) and whose CCP timer choice is not in T3CON (CCPTMRS): the
// built-ins write the part's own registers, SETUP_CCPx leaves T3CON's clock-source and oscillator
// bits alone, and SETUP_TIMER_3 writes the mode whole.
// expect t2con_v 0x7D
// expect pr2_v 0xC0
// expect tmr2_v 0x5A
// expect t4con_v 0x0E
// expect pr4_v 0x40
// expect tmr4_v 0x33
// expect ccp1con_v 0x1C
// expect ccpr1l_v 0x19
// expect ccp2con_v 0x0C
// expect ccpr2l_v 0x80
// expect t3con_kept 0x40
// expect t3con_set 0x30
// expect t3_set:2 0x1234
// cycles 20000
// levels 0 9 10
#include <18F26K22.h>

#byte T2CON = 0xFBA
#byte PR2 = 0xFBB
#byte T4CON = 0xF51
#byte PR4 = 0xF52
#byte CCP1CON = 0xFBD
#byte CCPR1L = 0xFBE
#byte CCP2CON = 0xF66
#byte CCPR2L = 0xF67
#byte T3CON = 0xFB1

int t2con_v, pr2_v, tmr2_v, t4con_v, pr4_v, tmr4_v, ccp1con_v, ccpr1l_v, ccp2con_v, ccpr2l_v;
int t3con_kept, t3con_set;
long t3_set;

void main()
{
   setup_timer_2(T2_DISABLED, 0xFF, 1);
   set_timer2(0x5A);
   tmr2_v = get_timer2();
   setup_timer_2(T2_DIV_BY_4, 0xC0, 16);
   t2con_v = T2CON;
   pr2_v = PR2;
   setup_timer_4(T4_DISABLED, 0xFF, 1);
   set_timer4(0x33);
   tmr4_v = get_timer4();
   setup_timer_4(T4_DIV_BY_16, 0x40, 2);
   t4con_v = T4CON;
   pr4_v = PR4;

   T3CON = 0x40;
   setup_ccp1(CCP_PWM);
   set_pwm1_duty(101);
   ccp1con_v = CCP1CON;
   ccpr1l_v = CCPR1L;
   setup_ccp2(CCP_PWM);
   set_pwm2_duty(512);
   ccp2con_v = CCP2CON;
   ccpr2l_v = CCPR2L;
   t3con_kept = T3CON;

   T3CON = 0x48;
   setup_timer_3(T3_DIV_BY_8);
   t3con_set = T3CON;
   set_timer3(0x1234);
   t3_set = get_timer3();
   while (1) ;
}
