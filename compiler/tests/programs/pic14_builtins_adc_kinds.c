// The A/D constants of the part headers for converters other than "10 Bit": a 12F675 ("8 Pin
// Flash": ANSEL holds the channels and ADCS2:0, ADCON0 the right justification and ADON) reads AN0
// held at 1.25 V as 256 with 10-bit results.
// voltage gpio0 1.25
// expect v_ansel 0x11
// expect v_adcon0 0x81
// expect value:2 256
// cycles 20000
// levels 0 9 10
#include <12F675.h>
#fuses INTRC_IO,NOWDT,NOMCLR
#rom 0x3FF = {0x3480}  // the factory calibration RETLW, which gpsim leaves blank
#device ADC=10
#byte ANSEL = 0x9F
#byte ADCON0 = 0x1F

int v_ansel, v_adcon0;
long value;

void main()
{
   setup_adc_ports(sAN0 | VSS_VDD);
   setup_adc(ADC_CLOCK_DIV_8);
   v_ansel = ANSEL;
   set_adc_channel(0);
   value = read_adc();
   v_adcon0 = ADCON0;
   while (1);
}
