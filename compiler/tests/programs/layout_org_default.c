// An #org DEFAULT block takes every function up to #org DEFAULT; a segment with auto= starts the locals
// of its functions further up. The functions are called and return right.
// expect a 5
// expect b 8
// expect c 10
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int a, b, c;

#org 0x3000, 0x30FF DEFAULT
int f1(int v) { return v + 1; }
int f2(int v) { return v + 2; }
#org DEFAULT

int f3(int v) { return v + 3; }

#org 0x3100, 0x31FF auto=0x40
int f4(int v) { int x; x = v; return x + 4; }

void main() {
   a = f1(1) + f2(1);
   b = f3(1) + f2(2);
   c = f4(5) + f1(0);
   while (1) ;
}
