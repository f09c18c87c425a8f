// Calls with parameters and 8, 16 and 32-bit results; locals of functions never active together share RAM.
// expect r8 6
// expect r16:2 1500
// expect r32:4 0x11213141
// expect o1 33
// expect o2 4
// expect o3 33
// expect once 42
// expect inl 42
// expect nested 64
// levels 0 5 9 10 11
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int r8;
long r16;
int32 r32;
int o1, o2, o3, once, inl, nested;

int add3(int a, int b, int c) { int t; t = a + b; return t + c; }
long sum16(long a, int b) { long s; int i; s = 0; for (i = 0; i < b; i++) s += a; return s; }
int32 big(int32 v) { return v + 0x01010101; }
int leafA(void) { int x = 11; int y = 22; return x + y; }
int leafB(void) { int p = 1; int q = 2; return p + p + q; }
void single(void) { once = 42; }
#inline
int twice(int v) { return v + v; }
int outer(int v) { int keep; keep = v; return add3(keep, leafB(), keep) + keep; }

void main() {
   r8 = add3(1, 2, 3);
   r16 = sum16(300, 5);
   r32 = big(0x10203040);
   o1 = leafA();
   o2 = leafB();
   o3 = leafA();
   single();
   inl = twice(21);
   nested = outer(0x14);
   while (1) ;
}
