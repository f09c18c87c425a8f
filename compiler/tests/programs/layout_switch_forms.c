// A switch of 200 byte cases becomes a jump table; a switch with default, and one on a 16-bit value,
// become compare chains. Each case stores a value only it gives.
// expect t0 7
// expect t1 8
// expect t99 106
// expect t199 206
// expect tout 0xEE
// expect tlate 0xEE
// expect hits 6
// expect c1 10
// expect c4 40
// expect cd 99
// expect w1 1
// expect w2 2
// expect wn 0
// levels 0 5 9 10 11
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#define C(n) case n: r = (n) + 7; hits++; break;
#define C10(b) C((b)*10+0) C((b)*10+1) C((b)*10+2) C((b)*10+3) C((b)*10+4) \
               C((b)*10+5) C((b)*10+6) C((b)*10+7) C((b)*10+8) C((b)*10+9)

int r, hits;
int t0, t1, t99, t199, tout, tlate;
int c1, c4, cd;
int w1, w2, wn;

int table200(int v)
{
   r = 0xEE;
   switch (v) {
      C10(0) C10(1) C10(2) C10(3) C10(4) C10(5) C10(6) C10(7) C10(8) C10(9)
      C10(10) C10(11) C10(12) C10(13) C10(14) C10(15) C10(16) C10(17) C10(18) C10(19)
   }
   return r;
}

int chain(int v)
{
   int out;
   switch (v) {
      case 1: out = 10; break;
      case 2: out = 20; break;
      case 4: out = 40; break;
      default: out = 99;
   }
   return out;
}

int wide(long v)
{
   switch (v) {
      case 0x1234: return 1;
      case 0x3412: return 2;
      case 0x12: return 3;
   }
   return 0;
}

void main() {
   hits = 0;
   t0 = table200(0);
   t1 = table200(1);
   t99 = table200(99);
   t199 = table200(199);
   tout = table200(200);
   tlate = table200(250);
   table200(150);
   table200(42);
   c1 = chain(1);
   c4 = chain(4);
   cd = chain(3);
   w1 = wide(0x1234);
   w2 = wide(0x3412);
   wn = wide(0x1212);
   while (1) ;
}
