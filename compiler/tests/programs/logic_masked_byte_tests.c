// Tests of a 16- or 32-bit value ANDed with a constant: single bits and masks within one byte
// test only that byte, masks across bytes the whole value; as if, ==0, !=0, !, && and ||,
// on a parameter, a global, a structure member and a signed value, each result a bit of a word.
// expect rw+0:2 0x1558
// expect rw+2:2 0x3AA7
// expect rw+4:2 0x12D5
// expect rw+6:2 0x3EAA
// expect rw+8:2 0x2CB8
// expect rd+0:2 0x012C
// expect rd+2:2 0x00D3
// expect rd+4:2 0x0193
// expect rd+6:2 0x005C
// expect rd+8:2 0x035C
// expect g 0x07
// expect s 0x09
// expect t 0x05
// levels 0 9 16
// parts PIC18F452 PIC16F877A
#device PIC18F452

unsigned int16 wv[5] = {0x0000, 0xFFFF, 0x8101, 0x7EFE, 0x2A54};
unsigned int32 dv[5] = {0x00000000, 0xFFFFFFFF, 0x80818001, 0x7F7E7FFE, 0x0C400200};
unsigned int16 rw[5], rd[5];
unsigned int16 gw;
unsigned int32 gd;
signed int16 sw;
struct pair { unsigned int8 tag; unsigned int16 f; } st;
unsigned int8 g, s, t, i;

unsigned int16 testw(unsigned int16 w)
{
   unsigned int16 r, bit;
   r = 0;
   bit = 1;
   if (w & 0x0001) r |= bit;
   bit <<= 1;
   if (w & 0x0080) r |= bit;
   bit <<= 1;
   if ((w & 0x0100) != 0) r |= bit;
   bit <<= 1;
   if ((w & 0x8000) == 0) r |= bit;
   bit <<= 1;
   if (!(w & 0x4000)) r |= bit;
   bit <<= 1;
   if (w & 0x0030) r |= bit;
   bit <<= 1;
   if ((w & 0x3000) == 0) r |= bit;
   bit <<= 1;
   if ((0xFF00 & w) != 0) r |= bit;
   bit <<= 1;
   if (!(w & 0x00FF)) r |= bit;
   bit <<= 1;
   if (w & 0x0180) r |= bit;
   bit <<= 1;
   if ((w & 0x8001) == 0) r |= bit;
   bit <<= 1;
   if ((w & 0x0004) && (w & 0x0800)) r |= bit;
   bit <<= 1;
   if ((w & 0x0002) || !(w & 0x2000)) r |= bit;
   bit <<= 1;
   if (0x0200 & w) r |= bit;
   bit <<= 1;
   return r;
}

unsigned int16 testd(unsigned int32 d)
{
   unsigned int16 r, bit;
   r = 0;
   bit = 1;
   if (d & 0x00000001) r |= bit;
   bit <<= 1;
   if ((d & 0x00008000) != 0) r |= bit;
   bit <<= 1;
   if ((d & 0x00800000) == 0) r |= bit;
   bit <<= 1;
   if (!(d & 0x80000000)) r |= bit;
   bit <<= 1;
   if (d & 0x00F00000) r |= bit;
   bit <<= 1;
   if ((d & 0x0000FF00) == 0) r |= bit;
   bit <<= 1;
   if (d & 0x3C000000) r |= bit;
   bit <<= 1;
   if (d & 0x00018000) r |= bit;
   bit <<= 1;
   if ((d & 0x01000080) == 0) r |= bit;
   bit <<= 1;
   if ((d & 0x00000200) && !(d & 0x02000000)) r |= bit;
   bit <<= 1;
   return r;
}

void main()
{
   for (i = 0; i < 5; i++) rw[i] = testw(wv[i]);
   for (i = 0; i < 5; i++) rd[i] = testd(dv[i]);
   gw = 0x0150;
   gd = 0x00440000;
   sw = -32704;
   st.tag = 1;
   st.f = 0x0210;
   g = 0;
   if (gw & 0x0100) g |= 1;
   if ((gw & 0x0004) == 0) g |= 2;
   if (gd & 0x00040000) g |= 4;
   if (!(gd & 0x00400000)) g |= 8;
   s = 0;
   if (sw & 0x8000) s |= 1;
   if ((sw & 0x0040) == 0) s |= 2;
   if (sw & 0x4000) s |= 4;
   if (!(sw & 0x0100)) s |= 8;
   t = 0;
   if (st.f & 0x0200) t |= 1;
   if ((st.f & 0x0010) == 0) t |= 2;
   if (st.f & 0x0300) t |= 4;
   if (st.f & 0x0001) t |= 8;
   while (1) ;
}
