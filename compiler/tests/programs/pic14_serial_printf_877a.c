// A hardware serial stream on a 16F877A (20 MHz, 9600 baud: SPBRG 129 and TXSTA 0x26 read back):
// PUTCHAR, PUTS, printf conversions of every integer width, and sprintf into a buffer in bank 2
// (16-bit pointers) printed again through %s, between delays.
// expect sp 129
// expect tx 0x26
// expect buf 0x76
// expect done 1
// uart AHi\r\n[5][  5][005][-5][   5][- 5][65535][-1234][     65535][65535][4294967295][-123456789]\r\n[0a][FF][3A][1234][ffff][z][str]====%{v=5,ab}[-32768][0][255]
// cycles 3000000
#include <16F877A.h>
#device *=16
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)
#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)
#byte SPBRG = 0x99
#byte TXSTA = 0x98

unsigned int8 sp, tx, done;
unsigned int8 b;
signed int8 sb;
unsigned int16 w;
signed int16 sw;
unsigned int32 d;
signed int32 sd;
char buf[20];
#locate buf = 0x110

void main() {
   sp = SPBRG;
   tx = TXSTA;
   putchar('A');
   puts("Hi");
   b = 5; sb = -5; w = 65535; sw = -1234; d = 4294967295; sd = -123456789;
   printf("[%u][%3u][%03u][%d][%4d][%03d]", b, b, b, sb, b, sb);
   delay_ms(1);
   printf("[%lu][%ld][%10lu][%3lu][%lu][%ld]\r\n", w, sw, w, w, d, sd);
   delay_us(b);
   printf("[%x][%X][%1X][%2lx][%lx][%c][%s]====%%", 10, 255, 0x3A, 0x1234, w, 'z', "str");
   sprintf(buf, "v=%u,%x", b, 171);
   printf("{%s}", buf);
   sw = -32768; w = 0; b = 255;
   printf("[%ld][%lu][%u]", sw, w, b);
   done = 1;
   while (1);
}
