// Functions placed by #org, beside #rom data and a segment kept empty, are called and return right.
// expect a 5
// expect b 12
// expect c 0x33
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#rom 0x2000 = {0x1234, 0x5678}

int a, b, c;

#org 0x1000, 0x10FF
int placed(int v) { return v + 1; }

#org 0x1100, 0x11FF {}

#org 0x1200, 0x12FF
int second(int v) { int k; k = v + placed(v); return k + 1; }

int plain(int v) { return v ^ 0x30; }

void main() {
   a = placed(4);
   b = second(5);
   c = plain(3);
   while (1) ;
}
