// Zero minus a narrower unsigned value is worked out in the width of the result: the value is
// widened before it is negated ((int32)0 - 171 is 0xFFFFFF55), into variables, a local and array
// elements alike.
// expect r:4 0xFFFFFF55
// expect s:2 0xFF55
// expect t:4 0xFFFFFC18
// expect ar+0:4 0xFFFFFF55
// expect ar+4:4 0xFFFFFC18
// expect sb:4 0xFFFFFF56
// expect z 0x55
// expect uw:2 0xFF55
// expect ud:4 0xFFFFFC18
// expect lw:2 0xFFFF
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
typedef unsigned int16 u16;
typedef signed int16 s16;
typedef signed int32 s32;
u8 g;
u16 w;
s32 r, t, sb;
s16 s;
s32 ar[2];
u8 z, k;
u16 uw, lw;
unsigned int32 ud;
void main() {
   g = 171;
   w = 1000;
   k = 1;
   r = (s32)0 - g;
   s = (s16)0 - g;
   t = (s32)0 - w;
   ar[k - 1] = (s32)0 - g;
   ar[k] = (s32)0 - w;
   sb = (s32)1 - g;
   z = 0 - g;
   uw = (u16)0 - g;
   ud = (unsigned int32)0 - w;
   {
      s32 loc;
      loc = (s32)0 - w;
      lw = loc >> 16;
   }
   while (1) ;
}
