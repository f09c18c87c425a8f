// Variables in banks above 0x100 and pointers into them: a 16-bit value and a 32-bit value that
// straddle a 256-byte boundary, read, changed and compared through pointers; an array across a
// boundary walked with a pointer; signed arithmetic on a variable in a high bank.
// expect far16:2 0x1325
// expect copy16:2 0x1326
// expect far32:4 0x00010001
// expect copy32:4 0x00010001
// expect walk 84
// expect arr+7 21
// expect s16:2 -1005
// expect negative 1
// expect above 1
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int16 far16;
#locate far16 = 0x1FF
unsigned int32 far32;
#locate far32 = 0x2FE
unsigned int8 arr[8];
#locate arr = 0x3FC
signed int16 s16;
#locate s16 = 0x150

unsigned int16 *p16;
unsigned int32 *p32;
unsigned int8 *p8;
unsigned int16 copy16;
unsigned int32 copy32;
unsigned int8 i, walk, negative, above;

void main() {
   far16 = 0x1234;
   p16 = &far16;
   *p16 += 0x00F0;
   (*p16)++;
   copy16 = *p16 + 1;
   above = 0;
   if (*p16 > 0x1300) above = 1;
   far32 = 0x0000FFFF;
   p32 = &far32;
   *p32 += 1;
   (*p32)++;
   copy32 = *p32;
   for (i = 0; i < 8; i++) arr[i] = i + i + i;
   walk = 0;
   p8 = arr;
   for (i = 0; i < 8; i++) walk += *p8++;
   s16 = -5;
   negative = 0;
   if (s16 < 0) negative = 1;
   s16 -= 1000;
   while (1) ;
}
