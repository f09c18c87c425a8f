// Parameters of every kind: a structure by reference and by pointer, a reference parameter that
// writes the caller's variable, a pointer parameter, a bit parameter and a signed byte widened on the
// way in; values returned straight from behind a pointer.
// expect byteBack 0x4C
// expect orig 0x22
// expect copied 0x22
// expect viaStruct:2 0x1234
// expect refd 0x55
// expect viaPtr:2 0x0A0B
// expect bitres 2
// expect widened:2 -5
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

struct rec { int a; long b; int c; int d; };
struct rec r;
int orig, copied, refd, bitres, target, byteBack;
long viaPtr, viaStruct;
signed long widened;

int bump(struct rec &s) { s.a++; return s.a; }
long second(struct rec *p) { return p->b; }
void setRef(int &x) { x = 0x55; }
void fill(long *p) { *p = 0x0A0B; }
int peek(int *p) { return *p; }
int fromBit(short f) { if (f) return 2; return 1; }
signed long widen(signed long v) { return v; }

void main() {
   signed int small;
   r.a = 0x21; r.b = 0x1234; r.c = 3; r.d = 4;
   copied = bump(r);
   orig = r.a;
   viaStruct = second(&r);
   setRef(refd);
   fill(&viaPtr);
   bitres = fromBit(1);
   target = 0x4C;
   byteBack = peek(&target);
   small = -5;
   widened = widen(small);
   while (1) ;
}
