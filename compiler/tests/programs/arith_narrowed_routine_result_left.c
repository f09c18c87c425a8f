// A byte or 2-byte cast of a run-time routine's product, quotient or remainder holds when it is the
// left operand of a wider operation: the operation reads only the narrowed bytes of the result.
// expect r1:2 0x91AC
// expect r2:2 0x91AC
// expect r3:2 0x910D
// expect r4:2 0x91C9
// expect r5:2 0x6FAC
// expect r6:2 0x91AC
// expect r7:2 0x91AC
// expect r8:2 0x9106
// expect r9:2 0x916A
// expect r10:2 0x919C
// expect r11:2 0x90B5
// expect e1:2 0xED06
// expect e2:2 0x936A
// expect e3:2 0x949C
// expect d1:4 0x00105C06
// expect d2:4 0x0010026A
// expect d3:4 0x0010039C
// expect d4:4 0x00105C06
// levels 0 9 10 15 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long a, b, w, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, e1, e2, e3;
signed long sa;
int32 p, q, d, d1, d2, d3, d4;

void main() {
   a = 0x1234;
   b = 0x157;
   w = 0x9100;
   sa = -301;
   p = 0x123456;
   q = 0x789;
   d = 0x100000;
   r1 = (int)(a * b) + w;
   r2 = w + (int)(a * b);
   r3 = (int)(a / b) + w;
   r4 = (int)(a % b) + w;
   r5 = (int)(a * b) - w;
   r6 = (int)(a * b) ^ w;
   r7 = (int)(a * b) | w;
   r8 = (int)(p * q) + w;
   r9 = (int)(p / q) + w;
   r10 = (int)(p % q) + w;
   r11 = (signed int)(sa * b) + w;
   e1 = (long)(p * q) + w;
   e2 = (long)(p / q) + w;
   e3 = (long)(p % q) + w;
   d1 = (long)(p * q) + d;
   d2 = (long)(p / q) + d;
   d3 = (long)(p % q) + d;
   d4 = d + (long)(p * q);
   while (1) ;
}
