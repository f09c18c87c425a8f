// Two-word instructions of an assembler block (MOVFF, LFSR) take exactly two program words.
// expect x 5
// expect y 5
// expect z 0x2A
// expect far 0x77
// expect after 1
// levels 0 9
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int x, y, z, after;
int far;
#locate far = 0x123

void main() {
   x = 5;
#asm
   MOVFF x, y
   LFSR 0, 0x123
   MOVLW 0x77
   MOVWF 0xFEF
   MOVLW 0x2A
   MOVWF z
#endasm
   after = 1;
   while (1) ;
}
