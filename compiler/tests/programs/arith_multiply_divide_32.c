// Four-byte multiply, divide and remainder through the run-time routines: signed and unsigned, with
// narrower operands widened, constants, pointers and array elements, a divide by 0 (quotient 0,
// remainder 0), a signed quotient truncated toward zero and a remainder taking the dividend's sign.
// expect m1:4 0x3C3D3420
// expect m2:4 0xFFFE0001
// expect m3:4 0xFFFFF830
// expect m4:4 0x0000E23A
// expect q1:4 0x0035C380
// expect r1:4 0x00000315
// expect q2:4 0
// expect r2:4 0
// expect q3:4 1
// expect r3:4 0x7FFFFFFF
// expect s1:4 0xFFFF5F40
// expect s2:4 0xFFFFFE38
// expect s3:4 0xFFFFFFFD
// expect s4:4 1
// expect s5:4 0x80000000
// expect t+4:4 0x0000004B
// expect t+8:4 0x00000064
// expect e:4 0x0000020E
// levels 0 5 9 10
// The 16F877A has no hardware multiplier: its products come from shift-and-add routines.
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int32 a, b, m1, m2, m3, m4, q1, r1, q2, r2, q3, r3, e;
int32 t[3];
int32 *pa;
int16 w;
int8 i;
signed int32 sa, sb, s1, s2, s3, s4, s5;
signed int16 sw;

void main() {
   a = 0x01020304; b = 0x05060708;
   m1 = a * b;
   a = 0xFFFF;
   m2 = a * a;
   sw = -2000;
   b = 1;
   m3 = sw * b;
   w = 12345;
   m4 = w * 10;
   a = 3523456789; b = 1000;
   q1 = a / b; r1 = a % b;
   b = 0;
   q2 = a / b; r2 = a % b;
   a = 0xFFFFFFFF; b = 0x80000000;
   q3 = a / b; r3 = a % b;
   sa = -123456; sb = 3;
   s1 = sa / sb * 1;
   s2 = sa % 1000;
   sa = -7; sb = 2;
   s3 = sa / sb; s4 = 7 % -sb;
   sa = -2147483647; sa = sa - 1; sb = 1;
   s5 = sa / sb;
   pa = &a;
   a = 1000075;
   i = 1;
   t[i] = *pa % 1000;
   t[i + 1] = *pa / 10000;
   e = t[1] + t[2] % 7 * 100 + (a % 1024) % 400;
   while (1) ;
}
