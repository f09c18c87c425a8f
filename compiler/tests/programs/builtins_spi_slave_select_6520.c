// SETUP_SPI in slave mode on an 18F6520, whose slave select is F7: TRISF bit 7 is set and TRISA
// bit 5 (the select of the 28/40-pin parts) keeps its direction; C3 (clock) and C4 (data in) become
// inputs, C5 (data out) an output.
// expect trisf 0x80
// expect trisa 0
// expect trisc 0x18
// cycles 20000
// levels 0 9 10
#include <18F6520.h>

#byte TRISA_REG = 0xF92
#byte TRISC_REG = 0xF94
#byte TRISF_REG = 0xF97

int trisf, trisa, trisc;

void main()
{
   set_tris_a(0);
   set_tris_c(0x20);
   set_tris_f(0);
   setup_spi(SPI_SLAVE | SPI_L_TO_H);
   trisf = TRISF_REG & 0x80;
   trisa = TRISA_REG & 0x20;
   trisc = TRISC_REG & 0x38;
   while (1) ;
}
