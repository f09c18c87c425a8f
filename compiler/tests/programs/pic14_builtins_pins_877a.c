// Pin and port built-ins on a 16F877A: outputs written to the PORT registers, directions through
// the TRIS registers in bank 1 (the TRIS instruction for ports A to C under fixed_io), INPUT of a
// pin, the pull-ups (the input pins RB4..RB7 then read 1) and the edge bit of OPTION_REG.
// expect v_portb 0xFD
// expect v_trisb 0xF0
// expect v_portc 0xA5
// expect v_trisc 0x00
// expect v_portd 0x81
// expect v_trisd 0x3C
// expect hi 1
// expect lo 0
// expect v_trise 0x05
// expect v_option 0x3F
// expect v_trisa 0xFA
// expect toggled 0x08
// levels 0 5 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use fast_io(D)
#use fixed_io(a_outputs=PIN_A0, PIN_A2)

#byte PORTB = 6
#byte TRISB = 0x86
#byte PORTC = 7
#byte TRISC = 0x87
#byte PORTD = 8
#byte TRISD = 0x88
#byte TRISE = 0x89
#byte TRISA = 0x85
#byte OPTION_REG = 0x81

int v_portb, v_trisb, v_portc, v_trisc, v_portd, v_trisd, hi, lo, v_trise, v_option, v_trisa, toggled;
int a, b;

void main()
{
   output_high(PIN_B0);
   output_low(PIN_B1);
   output_high(PIN_B2);
   output_toggle(PIN_B3);
   toggled = PORTB & 0x08;
   output_float(PIN_B2);
   a = 3; b = 4;
   output_bit(PIN_B2, a < b);
   output_bit(PIN_B1, 0);
   output_float(PIN_B4);
   output_c(0xA5);
   set_tris_d(0x3C);
   output_high(PIN_D0);
   output_high(PIN_D7);
   hi = 0;
   if (input(PIN_D0))
      hi = 1;
   lo = 1;
   if (!input(PIN_D1))
      lo = 0;
   set_tris_e(0x05);
   port_b_pullups(1);
   ext_int_edge(H_TO_L);
   output_high(PIN_A0);
   v_portb = PORTB; v_trisb = TRISB; v_portc = PORTC; v_trisc = TRISC; v_portd = PORTD; v_trisd = TRISD;
   v_trise = TRISE; v_option = OPTION_REG; v_trisa = TRISA;
   while (1) ;
}
