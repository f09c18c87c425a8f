// With one-byte pointers (the 14-bit default) arrays, structures and every variable whose address
// is taken stay in banks 0 and 1, where the pointers reach; the other variables, parameters and
// temporaries that find no room there go to banks 2 and 3 and are reached directly. Here arrays
// fill most of banks 0 and 1, so f's parameters and main's 32-bit temporaries lie beyond 0x100,
// while g's local array, the structure and the variable written through a pointer stay below it.
// expect fill0+71 71
// expect fill1+59 159
// expect target 12
// expect pr 9
// expect pr+1:2 0xBEEF
// expect k 60
// expect r1:4 1013881781
// expect r2:4 477217987
// expect r3 230
// expect r4 2
// expect r5:4 954360065
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

struct pair { unsigned int8 lo; unsigned int16 hi; };

unsigned int8 fill0[72];
unsigned int8 fill1[60];
unsigned int32 s1 = 0x12345678, s2 = 3;
unsigned int16 w = 1000;
struct pair pr;
unsigned int8 target = 5;
unsigned int8 *p;
unsigned int32 r1, r2, r5;
unsigned int8 k, r3, r4;
int1 flag;

unsigned int32 f(unsigned int32 a, unsigned int32 b) {
   unsigned int32 t;
   t = a * b + (a >> 3) - (b << 2);
   return t ^ (a / (b + 1));
}

unsigned int8 g(unsigned int8 n) {
   unsigned int8 buf[4];
   unsigned int8 j, sum;
   for (j = 0; j < 4; j++) buf[j] = n + j;
   sum = 0;
   for (j = 0; j < 4; j++) sum += buf[(j + n) & 3];
   return sum;
}

void main() {
   for (k = 0; k < 72; k++) fill0[k] = k;
   for (k = 0; k < 60; k++) fill1[k] = k + 100;
   p = &target;
   *p += 7;
   pr.lo = 9;
   pr.hi = 0xBEEF;
   r1 = f(s1, s2);
   r2 = s1 * w + s2;
   r3 = fill0[71] + fill1[59];
   r4 = target + g(k);
   flag = r1 > r2;
   r5 = (s1 % 1000) * (r2 / 7) + flag;
   while (1);
}
