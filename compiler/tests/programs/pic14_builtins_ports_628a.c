// Port built-ins on a 16F628A: comparators off at start-up so port A reads digital, whole ports
// through the TRIS instruction, PORT_B_PULLUPS(FALSE) setting OPTION_REG's RBPU, EXT_INT_EDGE on
// RB0, and READ_BANK/WRITE_BANK on bank 2 (file 0x120 on).
// stimulus porta0 2000 1
// expect v_porta0 1
// expect v_cmcon 0x07
// expect v_portb 0x5A
// expect v_trisb 0x00
// expect v_trisa 0xF1
// expect v_option 0xBF
// expect v_option2 0x7F
// expect bank2 0x77
// expect bank2b 0x99
// expect via 0x99
// expect back 0x77
// cycles 20000
// levels 0 5 9 10
#include <16F628A.h>
#fuses HS,NOWDT,NOLVP

#byte PORTB = 6
#byte TRISB = 0x86
#byte TRISA = 0x85
#byte CMCON = 0x1F
#byte OPTION_REG = 0x81
#byte BANK2_6 = 0x126

int v_porta0, v_cmcon, v_portb, v_trisb, v_trisa, v_option, v_option2, bank2, bank2b, via, back, i;

void main()
{
   v_cmcon = CMCON;
   output_b(0x5A);
   set_tris_a(0xF0);
   while (!input(PIN_A0)) ;
   v_porta0 = 1;
   v_portb = PORTB;
   v_trisb = TRISB;
   v_trisa = TRISA;
   port_b_pullups(FALSE);
   ext_int_edge(0, H_TO_L);
   v_option = OPTION_REG;
   port_b_pullups(TRUE);
   ext_int_edge(L_TO_H);
   v_option2 = OPTION_REG;
   write_bank(2, 5, 0x77);
   i = 6;
   write_bank(2, i, 0x99);
   bank2 = read_bank(2, 5);
   bank2b = read_bank(2, i);
   via = BANK2_6;
   i = 5;
   back = read_bank(2, i);
   while (1) ;
}
