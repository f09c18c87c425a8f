// The A/D constants of the 16F74's "8 Bit" converter (ADCON1 PCFG2:0, ADCON0 ADCS1:0 and ADON):
// AN1 held at 1.25 V reads 64 (Vdd 5 V); AN0_AN1_AN3 leaves AN2 digital.
// voltage porta1 1.25
// expect v_adcon1 0x04
// expect v_adcon0 0x89
// expect value 64
// cycles 20000
// levels 0 9 10
#include <16F74.h>
#fuses HS,NOWDT
#device ADC=8
#use delay(clock=20000000)
#byte ADCON1 = 0x9F
#byte ADCON0 = 0x1F

int v_adcon1, v_adcon0, value;

void main()
{
   setup_adc_ports(AN0_AN1_AN3);
   setup_adc(ADC_CLOCK_DIV_32);
   v_adcon1 = ADCON1;
   set_adc_channel(1);
   delay_us(20);
   value = read_adc();
   v_adcon0 = ADCON0;
   while (1);
}
