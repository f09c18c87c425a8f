// SPI master on an 18F4520 with SDO and SDI wired together: each byte sent comes back; SPI_READ
// with a value sends it first. SETUP_OSCILLATOR writes the IRCF bits of OSCCON and answers
// its value; SETUP_PSP turns PSPMODE on and off, and PSP_OVERFLOW clears the flag it reads.
// join portc5 portc4
// expect echo1 0xA5
// expect echo2 0x3C
// expect inflag 1
// expect ircf 0x70
// expect answer 0x70
// expect psp_on 0x10
// expect psp_off 0
// expect overflow 0
// cycles 20000
// levels 0 9 10
#include <18F4520.h>

#byte SSPBUF = 0xFC9
#byte OSCCON = 0xFD3
#byte TRISE = 0xF96

int echo1, echo2, inflag, ircf, answer, psp_on, psp_off, overflow;

void main()
{
   setup_spi(SPI_MASTER | SPI_L_TO_H | SPI_CLK_DIV_4);
   spi_write(0xA5);
   inflag = spi_data_is_in();
   echo1 = spi_read();
   echo2 = spi_read(0x3C);

   answer = setup_oscillator(OSC_8MHZ | OSC_INTRC);
   ircf = OSCCON & 0x70;
   answer &= 0x70;

   setup_psp(PSP_ENABLED);
   psp_on = TRISE & 0x10;
   overflow = psp_overflow();
   setup_psp(PSP_DISABLED);
   psp_off = TRISE & 0x10;
   while (1) ;
}
