// Constant tables read from program memory: bytes, 16-bit elements, a string, a table of more than 256
// elements and two equal tables that share one copy.
// expect b0 10
// expect b5 60
// expect w3:2 0x4004
// expect s2 0x6C
// expect slen 5
// expect big0 0
// expect big300:2 300
// expect bigsum:2 0xC760
// expect same 0x33
// levels 0 5 9 10 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

const int bytes[6] = {10, 20, 30, 40, 50, 60};
const long words[4] = {0x1001, 0x2002, 0x3003, 0x4004};
const char text[] = "hello";
const long big[320] = {
#define R8(n) (n), (n)+1, (n)+2, (n)+3, (n)+4, (n)+5, (n)+6, (n)+7
#define R40(n) R8(n), R8((n)+8), R8((n)+16), R8((n)+24), R8((n)+32)
   R40(0), R40(40), R40(80), R40(120), R40(160), R40(200), R40(240), R40(280)
};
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
   big0 = big[0];
   k = 300;
   big300 = big[k];
   bigsum = 0;
   for (k = 0; k < 320; k++)
      bigsum += big[k];
   i = 2;
   same = first[i] & second[i];
   while (1) ;
}
