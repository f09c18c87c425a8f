// The comparators, their reference, the serial port in SPI master mode and the parallel slave port
// on a 16F877A (CMCON 0x9C, CVRCON 0x9D, SSPCON 0x14, SSPSTAT 0x94, TRISE 0x89): SETUP_COMPARATOR
// with a mode that drives A4 and A5, SETUP_VREF, SETUP_SPI's pins and registers, SPI_WRITE waiting
// for the byte to go out, SPI_DATA_IS_IN on the byte received, SPI_READ; SETUP_PSP and its flags.
// expect v_cmcon 0x03
// expect v_trisa 0x0F
// expect v_cvrcon 0xA5
// expect v_sspcon 0x20
// expect v_sspstat 0x40
// expect v_trisc 0x10
// expect sent 1
// expect inbefore 1
// expect inafter 0
// expect pspon 0x10
// expect ibf 0
// expect ov 0
// expect pspoff 0
// cycles 40000
// levels 0 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)
#byte CMCON = 0x9C
#byte CVRCON = 0x9D
#byte SSPCON = 0x14
#byte SSPSTAT = 0x94
#byte TRISA = 0x85
#byte TRISC = 0x87
#byte TRISE = 0x89

int v_cmcon, v_trisa, v_cvrcon, v_sspcon, v_sspstat, v_trisc, sent, got, inbefore, inafter, pspon, ibf, ov, pspoff;

void main()
{
   set_tris_a(0);
   setup_comparator(A0_A3_A1_A2_OUT_ON_A4_A5);
   v_cmcon = CMCON;
   v_trisa = TRISA;
   setup_vref(VREF_HIGH | 5);
   v_cvrcon = CVRCON;
   set_tris_c(0xFF);
   setup_spi(SPI_MASTER | SPI_L_TO_H | SPI_CLK_DIV_4);
   v_sspcon = SSPCON;
   v_sspstat = SSPSTAT;
   v_trisc = TRISC & 0x38;
   spi_write(0x5A);
   sent = 1;
   inbefore = spi_data_is_in();
   got = spi_read();
   inafter = spi_data_is_in();
   setup_psp(PSP_ENABLED);
   pspon = TRISE & 0x10;
   ibf = psp_input_full();
   ov = psp_overflow();
   setup_psp(PSP_DISABLED);
   pspoff = TRISE & 0x10;
   while (1);
}
