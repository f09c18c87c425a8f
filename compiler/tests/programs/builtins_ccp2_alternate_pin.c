// CCP2 on the pin the CCP2MX fuse chooses: with NOCCP2MX the unit drives RB3, so its set-up changes
// TRISB bit 3 (an output for PWM and compare, an input for capture, also for a mode known only at run
// time) and leaves RC1's direction alone.
// expect trisb_pwm 0xF7
// expect trisc_pwm 0xFF
// expect trisb_capture 0xFF
// expect trisb_variable 0xF7
// expect trisc_variable 0xFF
// cycles 20000
// levels 0 9 10
#include <18F452.h>
#fuses HS,NOWDT,NOCCP2MX

#byte TRISB = 0xF93
#byte TRISC = 0xF94

int trisb_pwm, trisc_pwm, trisb_capture, trisb_variable, trisc_variable, mode;

void main()
{
   setup_ccp2(CCP_PWM);
   trisb_pwm = TRISB;
   trisc_pwm = TRISC;
   setup_ccp2(CCP_CAPTURE_RE);
   trisb_capture = TRISB;
   mode = CCP_PWM;
   setup_ccp2(mode);
   trisb_variable = TRISB;
   trisc_variable = TRISC;
   while (1) ;
}
