// A hardware serial stream: the UART's baud-rate set-up read back (20 MHz, 9600 baud: SPBRG 129 and
// TXSTA 0x26 with the high-speed rate), then PUTCHAR, PUTS, printf conversions of every width and
// sprintf into RAM echoed through %s.
// expect sp 129
// expect tx 0x26
// expect buf 0x76
// expect done 1
// uart AHi\r\n[5][  5][005][-5][   5][- 5][65535][-1234][     65535][65535][4294967295][-123456789]\r\n[0a][FF][3A][1234][ffff][z][str]====%[12.500000][1.000000E+03]{v=5,ab}
// cycles 2000000
#device PIC18F452
#define PIN_C6 31766
#define PIN_C7 31767
#use delay(clock=20000000)
#use rs232(baud=9600, xmit=PIN_C6, rcv=PIN_C7)
#byte SPBRG = 0xFAF
#byte TXSTA = 0xFAC

unsigned int8 sp, tx, done;
unsigned int8 b;
signed int8 sb;
unsigned int16 w;
signed int16 sw;
unsigned int32 d;
signed int32 sd;
float f, g;
char buf[20];

void main() {
   sp = SPBRG;
   tx = TXSTA;
   putchar('A');
   puts("Hi");
   b = 5; sb = -5; w = 65535; sw = -1234; d = 4294967295; sd = -123456789;
   f = 12.5; g = 1000.0;
   printf("[%u][%3u][%03u][%d][%4d][%03d]", b, b, b, sb, b, sb);
   printf("[%lu][%ld][%10lu][%3lu][%lu][%ld]\r\n", w, sw, w, w, d, sd);
   printf("[%x][%X][%1X][%2lx][%lx][%c][%s]====%%", 10, 255, 0x3A, 0x1234, w, 'z', "str");
   printf("[%f][%e]", f, g);
   sprintf(buf, "v=%u,%x", b, 171);
   printf("{%s}", buf);
   done = 1;
   while (1);
}
