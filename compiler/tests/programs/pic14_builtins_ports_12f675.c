// Port built-ins on a 12F675 (port A is GPIO): pins written and read, the weak pull-ups of
// PORT_A_PULLUPS through WPU and OPTION_REG, and the port-change interrupt enabled and disabled
// through INTCON and the IOC register while gpsim drives GP5.
// stimulus gpio5 5000 0 30000 1 60000 0
// expect v_gpio 0x11
// expect v_trisio 0x38
// expect v_wpu 0x30
// expect v_option 0x7F
// expect v_ioc_on 0x3F
// expect v_ioc_off 0x00
// expect v_intcon_off 0xC0
// expect changes 2
// expect level 0
// cycles 100000
// levels 0 5 9 10
#include <12F675.h>
#fuses INTRC_IO,NOWDT,NOMCLR
#rom 0x3FF = {0x3488}

#byte GPIO = 5
#byte TRISIO = 0x85
#byte ANSEL = 0x9F
#byte WPU = 0x95
#byte IOC = 0x96
#byte OPTION_REG = 0x81
#byte INTCON = 0x0B

int v_gpio, v_trisio, v_wpu, v_option, v_ioc_on, v_ioc_off, v_intcon_off, changes, level, x;

#int_ra
void change(void)
{
   changes++;
   level = GPIO & 0x20;
}

void main()
{
   ANSEL = 0;
   output_high(PIN_A0);
   output_low(PIN_A1);
   output_high(PIN_A2);
   output_toggle(PIN_A2);
   output_float(PIN_A4);
   port_a_pullups(0x30);
   v_gpio = GPIO & 0x17;
   v_trisio = TRISIO;
   v_wpu = WPU;
   v_option = OPTION_REG;
   while (input(PIN_A5)) ;
   x = GPIO;
   INTCON &= 0xFE;
   enable_interrupts(INT_RA);
   enable_interrupts(GLOBAL);
   v_ioc_on = IOC;
   while (changes < 2) ;
   disable_interrupts(INT_RA);
   v_ioc_off = IOC;
   v_intcon_off = INTCON & 0xF8;
   while (1) ;
}
