// The comparators and their reference on a 16F628A (CMCON 0x1F, VRCON 0x9F): SETUP_COMPARATOR with
// two independent comparators makes A0..A3 inputs, SETUP_VREF with the output on A2 makes A2 an
// input, and RESTART_CAUSE after power-up answers NORMAL_POWER_UP (then PCON.POR reads 1).
// expect cause 0x18
// expect v_cmcon 0x04
// expect v_trisa 0x0F
// expect v_vrcon 0xE6
// expect off 0x07
// expect v_trisa2 0x04
// expect por 1
// cycles 20000
// levels 0 9 10
#include <16F628A.h>
#fuses INTRC_IO,NOWDT,NOLVP,NOMCLR
#use delay(clock=4000000)
#byte CMCON = 0x1F
#byte VRCON = 0x9F
#byte TRISA = 0x85
#byte PCON = 0x8E

int cause, v_cmcon, v_trisa, v_vrcon, off, v_trisa2, por;

void main()
{
   cause = restart_cause();
   por = (PCON >> 1) & 1;
   set_tris_a(0);
   setup_comparator(A0_A3_A1_A2);
   v_cmcon = CMCON;
   v_trisa = TRISA & 0x0F;
   set_tris_a(0);
   setup_vref(VREF_HIGH | VREF_A2 | 6);
   v_vrcon = VRCON;
   v_trisa2 = TRISA & 0x04;
   setup_comparator(NC_NC_NC_NC);
   off = CMCON & 0x07;
   while (1);
}
