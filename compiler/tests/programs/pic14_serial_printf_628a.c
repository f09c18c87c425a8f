// A hardware serial stream on a 16F628A on its internal 4 MHz oscillator (9600 baud: SPBRG 25 with
// the high-speed rate), printf of 8-, 16- and 32-bit values and sprintf into RAM with 8-bit
// pointers, the text echoed through a RAM-string %s.
// expect sp 25
// expect tx 0x26
// expect done 1
// uart [7][-7][  300][-300][00042][100000][-2][7f]<n=300!>\r\n
// cycles 2000000
#include <16F628A.h>
#fuses INTRC_IO,NOWDT,NOLVP,NOMCLR
#use delay(clock=4000000)
#use rs232(baud=9600, xmit=PIN_B2, rcv=PIN_B1)
#byte SPBRG = 0x99
#byte TXSTA = 0x98

unsigned int8 sp, tx, done, b;
signed int8 sb;
unsigned int16 w;
signed int16 sw;
unsigned int32 d;
signed int32 sd;
char text[12];

void main() {
   sp = SPBRG;
   tx = TXSTA;
   b = 7; sb = -7; w = 300; sw = -300; d = 100000; sd = -2;
   printf("[%u][%d][%5lu][%ld][%05lu]", b, sb, w, sw, 42);
   printf("[%lu][%ld][%x]", d, sd, 127);
   sprintf(text, "n=%lu!", w);
   printf("<%s>\r\n", text);
   done = 1;
   while (1);
}
