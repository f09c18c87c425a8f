// Stores through a pointer (array elements at computed indices) of a value left in W or in the
// scratch bytes: the value goes straight to INDF0, so these statements fit the 32 bytes of
// temporaries an expression has.
// expect v1 113
// expect v1+1 124
// expect a1:4 4
// expect a1+4:4 24577
// expect done 1
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int32 u32;
typedef signed int32 s32;
struct st0 { u32 m0; };
struct st1 { signed int8 m0; };
struct st1 v1[2] = {{-1}, {0x7C}};
struct st0 v8 = {0x80000001};
struct st0 *p6 = &v8;
u32 a2[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
unsigned int16 g4 = 3;
unsigned int8 k = 1;
unsigned int8 *p4 = &k;
s32 a1[2] = {4, 7};
s32 *p2 = &a1[1];
unsigned int16 g2 = 6;
unsigned int8 done;

void main(void)
{
   v1[((unsigned int8)255 + v8.m0) & 1].m0 = (p6->m0 | a2[((u32)g4 << (unsigned int8)(*p4 & 31)) & 7]);
   a1[k & 1] = (((u32)(*p2 & g4) << (unsigned int8)((*p2 + g2) & 31)) + ((signed int16)(*p2 - 6655) < (a1[1] >= g2)));
   done = 1;
}
