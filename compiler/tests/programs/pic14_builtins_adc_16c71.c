// The A/D constants of the 16C71 (ADCON0 at 0x08, ADCON1 at 0x88 with PCFG1:0, the result in
// ADRES 0x09): AN1 held at 1.25 V reads 64 (Vdd 5 V) with AN0 and AN1 analog; ADIF tells the
// conversion is done.
// voltage porta1 1.25
// expect v_adcon1 0x02
// expect v_adcon0 0x4B
// expect value 64
// cycles 20000
// levels 0 9 10
#include <16C71.h>
#fuses HS,NOWDT
#device ADC=8
#use delay(clock=4000000)
#byte ADCON1 = 0x88
#byte ADCON0 = 0x08

int v_adcon1, v_adcon0, value;

void main()
{
   setup_adc_ports(AN0_AN1);
   setup_adc(ADC_CLOCK_DIV_8);
   v_adcon1 = ADCON1;
   set_adc_channel(1);
   delay_us(20);
   value = read_adc();
   v_adcon0 = ADCON0;
   while (1);
}
