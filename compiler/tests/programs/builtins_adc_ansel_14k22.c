// An 18F14K22, whose A/D inputs are made analog by ANSEL and ANSELH: the start-up makes every pin
// digital; SETUP_ADC_PORTS writes ANSEL, ANSELH and ADCON1's references from its constant; READ_ADC
// reads AN0 at 1.25 V as 256, AN5 (RC1) at 3.762 V as 770 and AN10 (RB4, an ANSELH input) at 1.0 V
// as 205 with 10-bit results (Vdd 5 V).
// voltage porta0 1.25
// voltage portc1 3.762
// voltage portb4 1.0
// expect start_ansel 0x00
// expect start_anselh 0x00
// expect ansel 0x21
// expect anselh 0x04
// expect adcon1 0x00
// expect first:2 256
// expect second:2 770
// expect third:2 205
// expect fourth:2 256
// cycles 30000
// levels 0 9 10
#include <18F14K22.h>
#device ADC=10

#byte ANSEL_REG = 0xF7E
#byte ANSELH_REG = 0xF7F
#byte ADCON1_REG = 0xFC1

long first, second, third, fourth;
int start_ansel, start_anselh, ansel, anselh, adcon1, ch;

void main()
{
   start_ansel = ANSEL_REG;
   start_anselh = ANSELH_REG;
   setup_adc_ports(sAN0 | sAN5 | sAN10 | VSS_VDD);
   ansel = ANSEL_REG;
   anselh = ANSELH_REG;
   adcon1 = ADCON1_REG;
   setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_4);
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(5);
   second = read_adc();
   ch = 10;
   set_adc_channel(ch);
   third = read_adc();
   set_adc_channel(0);
   fourth = read_adc();
   while (1) ;
}
