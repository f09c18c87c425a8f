// The A/D constants of a 16F88 ("F87/F88": ANSEL one bit per channel, ADCON1 the references and
// ADCS2, ADCON0 ADCS1:0 and ADON): AN1 held at 3.762 V reads 770 with 10-bit results.
// voltage porta1 3.762
// expect v_ansel 0x02
// expect v_adcon1 0xC0
// expect v_adcon0 0x09
// expect value:2 770
// cycles 20000
// levels 0 9 10
#include <16F88.h>
#fuses INTRC_IO,NOWDT,NOLVP,NOMCLR
#device ADC=10
#use delay(clock=4000000)
#byte ANSEL = 0x9B
#byte ADCON1 = 0x9F
#byte ADCON0 = 0x1F

int v_ansel, v_adcon1, v_adcon0;
long value;

void main()
{
   setup_adc_ports(sAN1 | VSS_VDD);
   setup_adc(ADC_CLOCK_DIV_4);
   v_ansel = ANSEL;
   v_adcon1 = ADCON1;
   set_adc_channel(1);
   delay_us(20);
   value = read_adc();
   v_adcon0 = ADCON0;
   while (1);
}
