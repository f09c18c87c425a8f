// An 18F1220 ("18F1x20": a PCFG bit of ADCON1 per pin, set for a digital pin): SETUP_ADC_PORTS
// clears the bits of the analog pins and puts the references into ADCON0; SETUP_ADC writes ADCON2
// with the right-justify bit and turns ADON on; READ_ADC reads AN0 at 1.25 V as 256 and AN5 (RB1)
// at 3.762 V as 770 with 10-bit results (Vdd 5 V).
// voltage porta0 1.25
// voltage portb1 3.762
// expect adcon1 0x5E
// expect adcon2 0x92
// expect first:2 256
// expect second:2 770
// cycles 20000
// levels 0 9 10
#include <18F1220.h>
#device ADC=10

#byte ADCON1_REG = 0xFC1
#byte ADCON2_REG = 0xFC0

long first, second;
int adcon1, adcon2;

void main()
{
   setup_adc_ports(sAN0 | sAN5 | VSS_VDD);
   adcon1 = ADCON1_REG & 0x7F;  // bit 7 is not implemented
   setup_adc(ADC_CLOCK_DIV_32 | ADC_TAD_MUL_4);
   adcon2 = ADCON2_REG;
   set_adc_channel(0);
   first = read_adc();
   set_adc_channel(5);
   second = read_adc();
   while (1) ;
}
