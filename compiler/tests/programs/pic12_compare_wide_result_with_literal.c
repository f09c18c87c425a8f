// On a 12F509: a 2-byte remainder or sum compared with a constant straight from where the routine or
// the sum leaves it. The core has no SUBLW or ADDLW, so each byte's compare passes W through a
// scratch byte; the low byte of the value waits in scratch meanwhile and must come through whole.
// expect lt1 1
// expect lt2 1
// expect ge1 1
// expect lt3 0
// expect gt1 0
// expect lt4 1
// levels 0 5 9 10 15 16
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR

signed int16 g1, g2;
int8 lt1, lt2, ge1, lt3, gt1, lt4;

void main() {
   g1 = -1;
   g2 = 1000;
   // -1 % -2 is -1: above -128 only when its low byte is read back as 0xFF.
   lt1 = ((signed int8)(-128) < (g1 % ((g1 | 3) ^ 1)));
   lt2 = (-300 < (g1 % g2));
   // 1000 % 0x200 is 0x1E8: equal high bytes, the low bytes decide.
   ge1 = (0x01E8 >= (g2 % 0x200));
   lt3 = (0x0300 < ((g2 % 0x200) + 0x0118));
   gt1 = (0x0300 > ((g2 % 0x200) + 0x0118));
   lt4 = (0x01E7 < (g2 % 0x200));
   while (1) ;
}
