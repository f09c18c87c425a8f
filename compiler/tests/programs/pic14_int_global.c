// A #int_global routine of the program's own at the interrupt vector of a 16F877A: no context save of
// the compiler's, RETFIE at its end, W kept by in-line assembly.
// expect ticks 5
// cycles 100000
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#byte INTCON = 0x0B
#byte OPTION_REG = 0x81
int ticks, saveW;
#int_global
void isr(void) {
   #asm
   MOVWF saveW
   #endasm
   if (ticks < 5) ticks++;
   INTCON &= 0xFB;
   #asm
   MOVF saveW,W
   #endasm
}
void main() {
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   while (ticks < 5) ;
   INTCON = 0;
   while (1) ;
}
