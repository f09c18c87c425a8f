// READ_ADC on a 16F877A with 10-bit results: AN0 held at 1.25 V reads 256 and AN1 at 3.762 V
// reads 770 (Vdd 5 V); SET_ADC_CHANNEL with a constant and with a variable (shifted with RLF) picks
// the pin; READ_ADC's modes start, wait and read apart; a variable port configuration is right-justified too.
// voltage porta0 1.25
// voltage porta1 3.762
// expect first:2 256
// expect second:2 770
// expect third:2 256
// expect fourth:2 770
// expect ports 0x80
// expect variable_ports 0x8E
// expect v_adcon0 0x81
// cycles 20000
// levels 0 5 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#device ADC=10

#byte ADCON1 = 0x9F
#byte ADCON0 = 0x1F

long first, second, third, fourth;
int ch, ports, variable_ports, v_adcon0;

void main()
{
   setup_adc_ports(ALL_ANALOG);
   ports = ADCON1;
   setup_adc(ADC_CLOCK_DIV_32);
   v_adcon0 = ADCON0;
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(1);
   second = read_adc();
   ch = 0;
   set_adc_channel(ch);
   third = read_adc();
   ch = 1;
   set_adc_channel(ch);
   read_adc(ADC_START_ONLY);
   fourth = read_adc(ADC_READ_ONLY);
   ch = AN0;
   setup_adc_ports(ch);
   variable_ports = ADCON1;
   while (1) ;
}
