// An operation folded from typed constants (casts, constant table elements read at a constant
// index) has the value it has in its own type, as the code for variables of those types gives:
// (unsigned int16)13673 << 9 is 0xD200, not 7000576, so it is passed to a 16-bit parameter or
// stored into a 16-bit variable as that, never refused as out of range. An operation of a typed
// constant with a plain number keeps its whole value and converts to a narrower type as a value of
// its type does.
// expect w+0 0xD200
// expect w+2 0x8000
// expect w+4 37856
// expect w+6 14464
// expect w+8 0xFFFE
// expect r+0 44
// expect r+1 0xC8
// expect r+2 255
// expect r+3 0xB8
// expect r+4 0xA0
// expect r+5 44
// expect r+6 0x2C
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef unsigned int16 u16;
const u8 ct[4] = {1, 2, 9, 15};
const u16 cw[2] = {7, 1000};
u16 w[5];
u8 r[7];
u8 i;
void put16(u16 x) { w[i] = x; i++; }
void put8(u8 x) { r[i] = x; i++; }
void puts8(s8 x) { r[i] = (u8)x; i++; }
void main() {
   i = 0;
   put16((u16)13673 << (ct[2] & 15));
   put16((u16)13673 << ct[3]);
   put16(cw[1] * (u16)300);
   w[3] = (u16)40000 + (u16)40000;
   w[4] = (u16)1 - (u16)3;
   i = 0;
   put8((u8)200 + (u8)100);
   puts8((s8)100 + (s8)100);
   put8((u8)1 - (u8)2);
   put8(ct[3] * (u8)200);
   r[4] = (u8)ct[2] << (u8)ct[3] | (u8)160;
   i = 5;
   put8((u8)200 + 100);
   r[6] = ct[1] * 150;
   while (1) ;
}
