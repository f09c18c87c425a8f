// A structure result is returned by its address (of a local, or of an element reached through a
// pointer). A signed 16-bit left operand widened to meet an unsigned 32-bit member of a structure a
// call returns keeps its value across the call, whose frame lies above the operand's temporary.
// expect a:2 0x0106
// expect b:2 0x0107
// expect c:2 0xFF05
// expect d:4 0xFFFFFF10
// expect e:2 0x0304
// expect f:4 0x00050006
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

struct wide { unsigned int32 w; unsigned int16 h; unsigned int8 k; };

signed int16 a, b, c;
signed int32 d;
signed int16 m16, e;
int32 f;
struct wide tab[2];
signed int32 g4;

struct wide make(signed int16 x, signed int32 y)
{
   struct wide r;
   r.w = x + y;
   r.h = x + 1;
   r.k = 9;
   return r;
}

struct wide pick(int k)
{
   struct wide *p;
   if (k == 0)
      return tab[k];
   p = &tab[1];
   return *p;
}

void main() {
   g4 = 0;
   a = 0x100;
   a |= make(6, g4).w;
   b = 0x100;
   b = b | make(6, g4).h;
   c = -256;
   c = c + make(5, g4).w;
   m16 = -256;
   d = m16 + make(16, g4).w;
   tab[0].h = 0x0304;
   tab[1].w = 0x00050006;
   e = pick(0).h;
   f = pick(1).w;
   while (1) ;
}
