// An 18F26K22, whose A/D inputs are made analog by one ANSEL register per port: the start-up makes
// every pin digital; SETUP_ADC_PORTS sets the pins' bits in ANSELA, ANSELB and ANSELC and ADCON1's
// references from its constant; SET_ADC_CHANNEL writes the five channel bits of ADCON0, so AN19
// (RC7) and then AN0 again read their own pins. With 10-bit results (Vdd 5 V): AN0 at 1.25 V reads
// 256, AN19 at 3.762 V 770 and AN12 (RB0, a variable channel) at 1.0 V 205.
// voltage porta0 1.25
// voltage portc7 3.762
// voltage portb0 1.0
// expect start_a 0x00
// expect start_b 0x00
// expect start_c 0x00
// expect ansela 0x01
// expect anselb 0x01
// expect anselc 0x80
// expect refs 0x05
// expect adcon1 0x00
// expect first:2 256
// expect second:2 770
// expect third:2 205
// expect fourth:2 256
// cycles 30000
// levels 0 9 10
#include <18F26K22.h>
#device ADC=10

#byte ANSELA_REG = 0xF38
#byte ANSELB_REG = 0xF39
#byte ANSELC_REG = 0xF3A
#byte ADCON1_REG = 0xFC1

long first, second, third, fourth;
int start_a, start_b, start_c, ansela, anselb, anselc, refs, adcon1, ch;

void main()
{
   start_a = ANSELA_REG;
   start_b = ANSELB_REG;
   start_c = ANSELC_REG;
   setup_adc_ports(sAN0 | sAN19 | VREF_VREF);
   refs = ADCON1_REG;
   setup_adc_ports(sAN0 | sAN12 | sAN19 | VSS_VDD);
   ansela = ANSELA_REG;
   anselb = ANSELB_REG;
   anselc = ANSELC_REG;
   adcon1 = ADCON1_REG;
   setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_4);
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(19);
   second = read_adc();
   ch = 12;
   set_adc_channel(ch);
   third = read_adc();
   set_adc_channel(0);
   fourth = read_adc();
   while (1) ;
}
