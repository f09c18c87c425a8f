// Functions placed by #org, beside #rom data and a segment kept empty, are called and return right; one
// of them owns a jump table and reads a constant table.
// expect a 5
// expect b 12
// expect c 0x33
// expect r 21
// expect s 23
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#rom 0x2000 = {0x1234, 0x5678}

int a, b, c, r, s;
const int tab[4] = {5, 6, 7, 8};

#org 0x1000, 0x10FF
int placed(int v) { return v + 1; }

#org 0x1100, 0x11FF {}

#org 0x1200, 0x12FF
int second(int v) { int k; k = v + placed(v); return k + 1; }

int plain(int v) { return v ^ 0x30; }

#org 0x2100, 0x21FF
int pick(int v)
{
   int out;
   out = 0xFF;
   switch (v) {
      case 0: out = 10; break; case 1: out = 11; break; case 2: out = 12; break; case 3: out = 13; break;
      case 4: out = 14; break; case 5: out = 15; break; case 6: out = 16; break;
   }
   return out + tab[v & 3];
}

void main() {
   a = placed(4);
   b = second(5);
   c = plain(3);
   r = pick(3);
   s = pick(6);
   while (1) ;
}
