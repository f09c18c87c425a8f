// CCP and PWM built-ins in gpsim: SETUP_TIMER_2 and SET_PWM1_DUTY write PR2, T2CON, CCPR1L and
// CCP1CON as computed, and RC2 is sampled high for about the duty fraction (a quarter of the period);
// a 10-bit duty held in a variable is rotated in a copy, the variable keeps its value; a variable CCP
// mode sets the pin's TRIS bit (an output for PWM, an input for capture) and leaves its latch alone,
// and a mode known only at run time sets the direction a constant one does (an output for compare
// toggle 2, set 8, clear 9 and PWM 12; an input for compare 10 and 11, which leave the pin alone, and
// capture 5);
// CCP1 in capture mode takes Timer1's count at a rising edge that gpsim drives onto RC2 (gpsim 0.31's
// CCP2 captures nothing on the 18F452).
// stimulus portc2 60000 1
// expect pr2_v 99
// expect t2con_v 0x04
// expect ccpr1l_a 25
// expect ccp1con_a 0x1C
// expect ccpr1l_b 50
// expect ccp1con_b 0x3C
// expect duty:2 203
// expect fixed_duty:2 0x2FF
// expect ccpr1l_c 0xBF
// expect ccp1con_c 0x3C
// expect byte_duty 0x21
// expect high_share 1
// expect tris_pwm 0
// expect tris_capture 1
// expect lat_kept 1
// expect inputs_var 0x0D
// expect inputs_const 0x0D
// expect tris_c2 1
// expect captured 1
// expect capture_in_time 1
// cycles 400000
// levels 0 9 10
#include <18F452.h>

#byte PR2 = 0xFCB
#byte T2CON = 0xFCA
#byte CCPR1L = 0xFBE
#byte CCP1CON = 0xFBD
#byte PORTC = 0xF82
#byte LATC = 0xF8B
#byte TRISC = 0xF94
#byte PIR1 = 0xF9E
#byte CCPR1H = 0xFBF

long duty, fixed_duty, samples, highs, capture, now;
#locate fixed_duty = 0x120
int pr2_v, t2con_v, ccpr1l_a, ccp1con_a, ccpr1l_b, ccp1con_b, ccpr1l_c, ccp1con_c, byte_duty, small;
int high_share, tris_pwm, tris_capture, lat_kept, mode, tris_c2, captured, capture_in_time, k, inputs_var, inputs_const;
const int modes[7] = {2, 8, 9, 10, 11, 12, 5};

// One bit per mode set up, the first mode's the highest: 1 where the CCP1 pin (RC2) is an input.
void note_direction(int* inputs)
{
   *inputs = (*inputs << 1) | ((TRISC >> 2) & 1);
}

void main()
{
   setup_timer_2(T2_DIV_BY_1, 99, 1);
   pr2_v = PR2;
   t2con_v = T2CON;
   setup_ccp1(CCP_PWM);
   set_pwm1_duty(101);
   ccpr1l_a = CCPR1L;
   ccp1con_a = CCP1CON;

   for (samples = 0; samples < 2000; samples++)
      if (PORTC & 0x04)
         highs++;
   high_share = highs > 400 && highs < 600;

   duty = 203;
   set_pwm1_duty(duty);
   ccpr1l_b = CCPR1L;
   ccp1con_b = CCP1CON;
   fixed_duty = 0x2FF;
   set_pwm1_duty(fixed_duty);
   ccpr1l_c = CCPR1L;
   ccp1con_c = CCP1CON;
   small = 0x21;
   set_pwm1_duty(small);
   byte_duty = CCPR1L;

   LATC = 0x04;
   mode = CCP_CAPTURE_RE;
   setup_ccp1(mode);
   tris_capture = (TRISC >> 2) & 1;
   mode = CCP_PWM;
   setup_ccp1(mode);
   tris_pwm = (TRISC >> 2) & 1;
   lat_kept = (LATC >> 2) & 1;
   for (k = 0; k < 7; k++) {
      mode = modes[k];
      setup_ccp1(mode);
      note_direction(&inputs_var);
   }
   setup_ccp1(2);
   note_direction(&inputs_const);
   setup_ccp1(8);
   note_direction(&inputs_const);
   setup_ccp1(9);
   note_direction(&inputs_const);
   setup_ccp1(10);
   note_direction(&inputs_const);
   setup_ccp1(11);
   note_direction(&inputs_const);
   setup_ccp1(12);
   note_direction(&inputs_const);
   setup_ccp1(5);
   note_direction(&inputs_const);

   setup_ccp1(CCP_OFF);
   setup_timer_2(T2_DISABLED, 0, 1);
   setup_timer_1(T1_INTERNAL | T1_DIV_BY_8);
   setup_ccp1(CCP_CAPTURE_RE);
   tris_c2 = (TRISC >> 2) & 1;
   PIR1 = 0;
   while ((PIR1 & 0x04) == 0) ;
   now = get_timer1();
   capture = make16(CCPR1H, CCPR1L);
   captured = 1;
   capture_in_time = capture != 0 && now >= capture && now - capture < 20;
   while (1) ;
}
