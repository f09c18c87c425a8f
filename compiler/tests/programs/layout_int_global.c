// An #int_global handler is placed at the interrupt vector itself and runs with no context saving of
// the compiler's: here it clears the timer flag and counts in assembler.
// expect reached 1
// expect done 1
// levels 0 9
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0xFF2
#byte T0CON = 0xFD5

int a, reached, done;

#int_global
void all(void) {
#asm
   BCF 0xFF2, 2
   INCF a, F
   RETFIE 1
#endasm
}

void main() {
   T0CON = 0xC8;
   INTCON = 0xA0;
   while (a < 5) ;
   INTCON = 0;
   if (a >= 5 && a < 8) reached = 1;
   done = 1;
   while (1) ;
}
