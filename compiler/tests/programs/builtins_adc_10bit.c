// READ_ADC on an 18F452 with 10-bit results: AN0 held at 1.25 V reads 256 and AN1 at 3.762 V reads
// 770 (Vdd 5 V); SET_ADC_CHANNEL with a constant and with a variable picks the pin; READ_ADC's modes
// start, wait and read apart (a start alone leaves the conversion running, a wait alone ends it, a
// read alone takes the result); a variable port configuration gets the right-justify bit too.
// voltage porta0 1.25
// voltage porta1 3.762
// expect first:2 256
// expect second:2 770
// expect third:2 256
// expect fourth:2 770
// expect ports 0x80
// expect variable_ports 0x8E
// expect going 1
// expect done 0
// expect fifth:2 256
// cycles 20000
// levels 0 9 10
#include <18F452.h>
#device ADC=10

#byte ADCON0 = 0xFC2
#byte ADCON1 = 0xFC1

long first, second, third, fourth, fifth;
int ch, ports, variable_ports, going, done;

void main()
{
   setup_adc_ports(ALL_ANALOG);
   ports = ADCON1;
   setup_adc(ADC_CLOCK_DIV_32);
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
   set_adc_channel(0);
   read_adc(ADC_START_ONLY);
   going = (ADCON0 >> 2) & 1;
   read_adc(2);
   done = (ADCON0 >> 2) & 1;
   fifth = read_adc(4);
   ch = AN0;
   setup_adc_ports(ch);
   variable_ports = ADCON1;
   while (1) ;
}
