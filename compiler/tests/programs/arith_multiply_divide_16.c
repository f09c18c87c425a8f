// Two-byte multiply, divide and remainder through the run-time routines: signed and unsigned, with
// a byte operand widened, constants, a pointer, a divide by 0 (quotient 0, remainder 0), a signed
// quotient truncated toward zero and a remainder taking the dividend's sign; two routines per
// width serve several statements and a function.
// expect p1:2 0xFD01
// expect p2:2 0x732A
// expect p3:2 0x1E27
// expect p4:2 0xFF9C
// expect q1:2 406
// expect r1:2 62
// expect q2:2 0x1111
// expect r2:2 0
// expect q3:2 0
// expect r3:2 0
// expect q4:2 9362
// expect r4:2 1
// expect q5:2 1
// expect r5:2 0x7000
// expect s1:2 0xFFFD
// expect s2:2 0xFFFF
// expect s3:2 0xFFFD
// expect s4:2 1
// expect s5:2 0xFF9C
// expect s6:2 0xFFFF
// expect s7:2 0xD8F0
// expect s8:2 0x8000
// expect f1:2 0x2F07
// levels 0 5 9 10
// The 16F877A has no hardware multiplier: its products come from shift-and-add routines.
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int16 a, b, p1, p2, p3, p4, q1, r1, q2, r2, q3, r3, q4, r4, q5, r5, f1;
int16 *pa;
int8 k;
signed int16 sa, sb, s1, s2, s3, s4, s5, s6, s7, s8;
signed int8 c;

int16 scaled(int16 v, int16 m, int16 d) { return v * m / d + v % d; }

void main() {
   a = 0x00FF; b = 0x01FF;
   p1 = a * b;
   a = 1234; b = 77;
   p2 = a * b;
   k = 99;
   p3 = k * 32 + k * b;
   c = -4;
   b = 25;
   p4 = c * b;
   a = 50000; b = 123;
   q1 = a / b; r1 = a % b;
   pa = &a;
   *pa = 0xFFFF;
   q2 = *pa / 15; r2 = *pa % 15;
   b = 0;
   q3 = a / b; r3 = a % b;
   a = 65535; k = 7;
   q4 = a / k; r4 = a % (k + 0);
   a = 0xF000; b = 0x8000;
   q5 = a / b; r5 = a % b;
   sa = -7; sb = 2;
   s1 = sa / sb; s2 = sa % sb;
   sa = 7; sb = -2;
   s3 = sa / sb; s4 = sa % sb;
   sa = -10000; sb = 100;
   s5 = sa / sb; s6 = sa % 1000 / 5 * 2 + (sa % 3);
   s7 = sa * 1;
   sa = -32768; sb = 1;
   s8 = sa / sb;
   f1 = scaled(12000, 3, 4) + 3039;
   while (1) ;
}
