// The A/D converter of a 16F684 ("676 type": ANSEL one bit per analog pin, ADCON1 the clock in
// ADCS2:0, ADCON0 ADFM, the channel in bits 4:2 and ADON) with 10-bit results: SETUP_ADC_PORTS
// writes ANSEL, SETUP_ADC merges the clock into ADCON1 and sets ADFM and ADON; AN0 at 1.25 V reads
// 256 and AN4 (RC0) at 3.762 V 770, a constant and a run-time channel alike.
// voltage porta0 1.25
// voltage portc0 3.762
// expect v_ansel 0x11
// expect v_adcon1 0x10
// expect v_adcon0 0x81
// expect first:2 256
// expect second:2 770
// expect third:2 256
// cycles 20000
// levels 0 9 10
#include <16F684.h>
#fuses INTRC_IO,NOWDT,NOMCLR
#device ADC=10
#byte ANSEL = 0x91
#byte ADCON1 = 0x9F
#byte ADCON0 = 0x1F

int v_ansel, v_adcon1, v_adcon0, ch;
long first, second, third;

void main()
{
   setup_adc_ports(sAN0 | sAN4);
   setup_adc(ADC_CLOCK_DIV_8);
   v_ansel = ANSEL;
   v_adcon1 = ADCON1;
   set_adc_channel(0);
   v_adcon0 = ADCON0;
   first = read_adc();
   ch = 4;
   set_adc_channel(ch);
   second = read_adc();
   ch = 0;
   set_adc_channel(ch);
   third = read_adc();
   while (1);
}
