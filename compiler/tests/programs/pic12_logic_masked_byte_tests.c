// Tests of a 16- or 32-bit value ANDed with a constant: single bits and masks within one byte
// test only that byte, masks across bytes the whole value; as if, ==0, !=0, !, && and ||,
// on a parameter, each result a bit of a word.
// expect rw+0:2 0x12D5
// expect rw+2:2 0x3EAA
// expect rd+0:2 0x0193
// expect rd+2:2 0x005C
// levels 0 9 16
#device PIC12F509

unsigned int16 rw[2], rd[2];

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
   rw[0] = testw(0x8101);
   rw[1] = testw(0x7EFE);
   rd[0] = testd(0x80818001);
   rd[1] = testd(0x7F7E7FFE);
   while (1) ;
}
