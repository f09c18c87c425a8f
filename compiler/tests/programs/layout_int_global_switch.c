// An #int_global handler with a switch statement (a jump table of its own) and the same statements
// three times: it is generated at the interrupt vector once, and that code fills its range at every
// level; its jump table goes elsewhere in the page.
// expect a 51
// expect b 62
// expect c 13
// expect d 17
// expect n 5
// expect done 1
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0xFF2
#byte T0CON = 0xFD5

int a, b, c, d, n, done;

void work(void) { a += 3; b = a ^ c; d++; }

#int_global
void all(void) {
   INTCON &= 0xFB;
   if (n < 5) {
      a += 3; b = a ^ c; d++;
      n++;
      a += 3; b = a ^ c; d++;
      switch (n) {
         case 1: c = 5; break;
         case 2: c = 7; break;
         case 3: c = 9; break;
         case 4: c = 11; break;
         case 5: c = 13; break;
      }
      a += 3; b = a ^ c; d++;
   }
#asm
   RETFIE 1
#endasm
}

void main() {
   work();
   work();
   T0CON = 0xC8;
   INTCON = 0xA0;
   while (n < 5) ;
   INTCON = 0;
   done = 1;
   while (1) ;
}
