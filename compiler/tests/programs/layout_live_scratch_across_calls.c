// A value held in the caller's scratch bytes while it calls again survives the callee's locals.
// expect first 0x2A
// expect second 0x2A
// expect wide:2 0x2464
// levels 0 5 9 10 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int first, second;
long wide;

int leaf(int v) { int t; t = v + 1; return t; }
int mid(int v) { int keep; keep = v; return keep + leaf(v); }
long widen(long v) { long w; w = v; return w + v; }

void main() {
   int m;
   m = 10;
   first = leaf(9) + mid(m) + leaf(10);
   second = mid(m) + leaf(9) + leaf(10);
   wide = widen(0x0A0A) + widen(0x0828);
   while (1) ;
}
