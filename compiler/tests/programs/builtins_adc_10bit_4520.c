// An 18F4520 (A/D with ADCON2) with 10-bit results: SETUP_ADC of a constant writes ADCON0 from its
// second byte and ADCON2 from its low byte with the right-justify bit; AN0 at 1.25 V reads 256, and
// SET_ADC_CHANNEL(3) writes (ADCON0 AND 0xC3) OR 0x0C; with every pin analog, channel 12 (RB0 at
// 3.762 V), a constant or a run-time value, reads 770.
// voltage portb0 3.762
// voltage porta0 1.25
// expect first:2 256
// expect clock 0x92
// expect power 0x01
// expect channel3 0x0D
// expect v12:2 770
// expect c12:2 770
// cycles 20000
// levels 0 9 10
#include <18F4520.h>
#device ADC=10

#byte ADCON0_REG = 0xFC2
#byte ADCON2_REG = 0xFC0

long first, v12, c12;
int clock, power, channel3, ch;

void main()
{
   setup_adc_ports(AN0_TO_AN3 | VSS_VDD);
   setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_4);
   clock = ADCON2_REG;
   power = ADCON0_REG;
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(3);
   channel3 = ADCON0_REG;
   setup_adc_ports(ALL_ANALOG | VSS_VDD);
   ch = 12;
   set_adc_channel(ch);
   v12 = read_adc();
   set_adc_channel(0);
   set_adc_channel(12);
   c12 = read_adc();
   while (1) ;
}
