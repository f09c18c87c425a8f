// The comparators of an 18F4520: with inputs A0/A3 and A1/A2 each output follows its two pin
// voltages (C1OUT high for A3 above A0, C2OUT low for A2 below A1), an inverted output flips, and
// against the voltage reference (SETUP_VREF writes CVRCON; 12/24 of 5 V) A0 below it and A1 above
// it give the outputs the other way round. SETUP_COMPARATOR makes the input pins inputs, SETUP_VREF
// with VREF_A2 makes A2 one.
// voltage porta0 1.0
// voltage porta3 2.0
// voltage porta1 3.0
// voltage porta2 1.5
// expect c1 1
// expect c2 0
// expect c1_inverted 0
// expect trisa 0x0F
// expect cvrcon 0xAC
// expect vr1 1
// expect vr2 0
// expect a2_input 1
// cycles 20000
// levels 0 9 10
#include <18F4520.h>
#use delay(clock=20000000)

#byte CMCON_REG = 0xFB4
#byte CVRCON_REG = 0xFB5
#byte TRISA_REG = 0xF92

int c1, c2, c1_inverted, trisa, cvrcon, vr1, vr2, a2_input;

void main()
{
   set_tris_a(0);
   setup_comparator(A0_A3_A1_A2);
   trisa = TRISA_REG & 0x0F;
   c1 = (CMCON_REG >> 6) & 1;
   c2 = (CMCON_REG >> 7) & 1;
   setup_comparator(A0_A3_A1_A2 | CP1_INVERT);
   c1_inverted = (CMCON_REG >> 6) & 1;
   setup_vref(VREF_HIGH | 12);
   cvrcon = CVRCON_REG;
   setup_comparator(A0_VR_A1_VR);
   vr1 = (CMCON_REG >> 6) & 1;
   vr2 = (CMCON_REG >> 7) & 1;
   set_tris_a(0);
   setup_vref(VREF_LOW | VREF_A2 | 3);
   a2_input = (TRISA_REG >> 2) & 1;
   while (1) ;
}
