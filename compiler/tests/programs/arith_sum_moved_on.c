// Steps of a Fibonacci-like sequence, T = X + Y; X = Y; Y = T, on 8, 16 and 32 bits: the sum goes
// into Y in place while X takes Y's old bytes when T is read nowhere after; T kept when it is read
// after the loop or its address is taken; in main and in a function called twice.
// expect r8a 144
// expect r8b 233
// expect r16a:2 46368
// expect r16b:2 9489
// expect r32a:4 102334155
// expect r32b:4 165580141
// expect ka:2 377
// expect kb:2 610
// expect kt:2 610
// expect ga:4 5702887
// expect gb:4 9227465
// expect pa:2 377
// expect pb:2 610
// expect pt:2 610
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 r8a, r8b;
unsigned int16 r16a, r16b, ka, kb, kt, pa, pb, pt;
unsigned int32 r32a, r32b, ga, gb;

void step32() {
   unsigned int32 t;
   unsigned int8 n;
   for (n = 0; n < 16; n++) {
      t = ga + gb;
      ga = gb;
      gb = t;
   }
}

void pointed() {
   unsigned int16 a, b, t, *p;
   unsigned int8 n;
   a = 3;
   b = 5;
   p = &t;
   for (n = 0; n < 10; n++) {
      t = b + a;
      a = b;
      b = t;
   }
   pa = a;
   pb = b;
   pt = *p;
}

void main() {
   unsigned int8 a8, b8, t8, i;
   unsigned int16 a, b, t;
   unsigned int32 x, y, z;
   a8 = 0; b8 = 1;
   for (i = 0; i < 12; i++) { t8 = a8 + b8; a8 = b8; b8 = t8; }
   r8a = a8; r8b = b8;
   a = 0; b = 1;
   for (i = 0; i < 24; i++) { t = a + b; a = b; b = t; }
   r16a = a; r16b = b;
   x = 0; y = 1;
   for (i = 0; i < 40; i++) { z = y + x; x = y; y = z; }
   r32a = x; r32b = y;
   a = 3; b = 5;
   for (i = 0; i < 10; i++) { t = b + a; a = b; b = t; }
   ka = a; kb = b; kt = t;
   ga = 1; gb = 2;
   step32();
   step32();
   pointed();
   while (1) ;
}
