// The common-reference comparator modes of an 18F4520: A3 is both comparators' + input, so with A3
// between A0 and A1 C1OUT is high and C2OUT low whatever A2 holds; SETUP_COMPARATOR makes A0, A1 and
// A3 inputs, and the mode with outputs drives C1OUT on A4 (an output) too.
// voltage porta0 1.0
// voltage porta1 3.0
// voltage porta2 4.0
// voltage porta3 2.0
// expect cmcon 0x44
// expect trisa 0x0B
// expect cmcon_out 0x45
// expect trisa_out 0x0F
// expect a4 1
// cycles 20000
// levels 0 9 10
#include <18F4520.h>
#use delay(clock=20000000)

#byte CMCON_REG = 0xFB4
#byte TRISA_REG = 0xF92
#byte PORTA_REG = 0xF80

int cmcon, trisa, cmcon_out, trisa_out, a4;

void main()
{
   set_tris_a(0);
   setup_comparator(A0_A3_A1_A3);
   cmcon = CMCON_REG;
   trisa = TRISA_REG & 0x3F;
   set_tris_a(0x3F);
   setup_comparator(A0_A3_A1_A3_OUT_ON_A4_A5);
   cmcon_out = CMCON_REG;
   trisa_out = TRISA_REG & 0x3F;
   a4 = (PORTA_REG >> 4) & 1;
   while (1) ;
}
