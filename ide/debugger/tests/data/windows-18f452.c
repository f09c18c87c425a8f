// The program of the ROM, Breaks and Peripherals windows' session test: timer 0 and the USART set up,
// then a loop.
#device PIC18F452 ICD=TRUE
#fuses HS,NOWDT,NOLVP,NOPROTECT
#use delay(clock=20000000)
#byte T0CON = 0xFD5
#byte TXSTA = 0xFAC
#byte RCSTA = 0xFAB
#byte SPBRG = 0xFAF

int8 total;

void main() {
   SPBRG = 31;
   TXSTA = 0x24;
   RCSTA = 0x90;
   T0CON = 0xC7;
   total = 0;
   while (1) {
      total = total + 1;
   }
}
