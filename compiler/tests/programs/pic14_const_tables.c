// Constant tables read by computed jumps into RETLW lists: bytes, 16-bit elements, a string and two
// equal tables that share one copy.
// expect b0 10
// expect b5 60
// expect w3:2 0x4004
// expect s2 0x6C
// expect slen 5
// expect same 0x33
// levels 0 5 9 10 11
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

const int bytes[6] = {10, 20, 30, 40, 50, 60};
const long words[4] = {0x1001, 0x2002, 0x3003, 0x4004};
const char text[] = "hello";
const int first[3] = {0x11, 0x22, 0x33};
const int second[3] = {0x11, 0x22, 0x33};

int b0, b5, s2, slen, same;
long w3, big0, big300, bigsum;

void main() {
   int i;
   long k;
   i = 5;
   b0 = bytes[0];
   b5 = bytes[i];
   i = 3;
   w3 = words[i];
   i = 2;
   s2 = text[i];
   slen = 0;
   while (text[slen] != 0)
      slen++;
   i = 2;
   same = first[i] & second[i];
   while (1) ;
}
