// SETUP_SPI's pin directions on an 18F4520: a master makes the clock C3 and data out C5 outputs and
// data in C4 an input; a slave makes C3 and the slave select A5 inputs (C5 still an output). With
// the parallel slave port on, PSP_OVERFLOW answers a set overflow flag and clears it.
// expect master 0x10
// expect slave 0x18
// expect select 0x20
// expect overflow 1
// expect after 0
// cycles 20000
// levels 0 9 10
#include <18F4520.h>

#byte TRISC_REG = 0xF94
#byte TRISA_REG = 0xF92
#byte TRISE_REG = 0xF96

int master, slave, select, overflow, after;

void main()
{
   set_tris_c(0x28);
   setup_spi(SPI_MASTER | SPI_L_TO_H | SPI_CLK_DIV_4);
   master = TRISC_REG & 0x38;
   set_tris_c(0);
   set_tris_a(0);
   setup_spi(SPI_SLAVE | SPI_L_TO_H);
   slave = TRISC_REG & 0x38;
   select = TRISA_REG & 0x20;

   setup_psp(PSP_ENABLED);
   TRISE_REG |= 0x20;
   overflow = psp_overflow();
   after = TRISE_REG & 0x20;
   while (1) ;
}
