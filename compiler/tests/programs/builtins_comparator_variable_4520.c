// SETUP_COMPARATOR and SETUP_VREF of a run-time value on an 18F4520: the comparator mode goes into
// CMCON and leaves TRISA as it was (a constant A0_A3_NC_NC_OUT_ON_A4 would make A4 an output), the
// output follows the pins (A3 above A0), the call waits at least 10 us (50 cycles at 20 MHz, timed
// with Timer1) and clears a pending comparator interrupt flag; the reference value goes into CVRCON
// and leaves pin A2 an output even with its output bit set.
// voltage porta0 1.0
// voltage porta3 2.0
// expect cmcon 0x41
// expect trisa 0x1F
// expect cmif 0
// expect waited 1
// expect cvrcon 0xEC
// expect trisa2 0
// cycles 20000
// levels 0 9 10
#include <18F4520.h>
#use delay(clock=20000000)

#byte CMCON_REG = 0xFB4
#byte CVRCON_REG = 0xFB5
#byte TRISA_REG = 0xF92
#bit CMIF_BIT = 0xFA1.6

int mode, cmcon, trisa, cmif, waited, cvrcon, trisa2, value;
long took;

void main()
{
   setup_timer_1(T1_INTERNAL | T1_DIV_BY_1);
   set_tris_a(0x1F);
   CMIF_BIT = 1;
   mode = A0_A3_NC_NC_OUT_ON_A4 & 0xFF;
   set_timer1(0);
   setup_comparator(mode);
   took = get_timer1();
   waited = took >= 50;
   cmcon = CMCON_REG;
   trisa = TRISA_REG & 0x1F;
   cmif = CMIF_BIT;

   set_tris_a(0x1B);
   value = VREF_HIGH | VREF_A2 | 12;
   setup_vref(value);
   cvrcon = CVRCON_REG;
   trisa2 = (TRISA_REG >> 2) & 1;
   while (1) ;
}
