// READ_ADC on an 18F4520 (A/D with ADCON2) with 8-bit results: AN0 held at 1.25 V reads 64 and AN1
// at 3.762 V reads 192; the start-up leaves every pin digital until SETUP_ADC_PORTS.
// voltage porta0 1.25
// voltage porta1 3.762
// expect first 64
// expect second 192
// expect startup 0x0F
// expect clock 0x2A
// cycles 20000
// levels 0 9 10
#include <18F4520.h>

#byte ADCON1 = 0xFC1
#byte ADCON2 = 0xFC0

int first, second, startup, clock;

void main()
{
   startup = ADCON1;
   setup_adc_ports(AN0_TO_AN1 | VSS_VDD);
   setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_12);
   clock = ADCON2;
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(1);
   second = read_adc();
   while (1) ;
}
