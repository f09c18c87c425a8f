// ABS of a float clears the sign of a variable's value and folds a constant; a positive float
// stays as it is.
// expect f2:4 0x00002080
// expect h:4 0x00002080
// expect p2:4 0x00002080
// expect same 1
// levels 0 9 10
#device PIC18F452

float f, f2, g, h, p2;
int32 a, b;
char same;

void main()
{
   f = -2.5;
   g = 2.5;
   f2 = abs(f);
   h = abs(-2.5);
   p2 = abs(g);
   memcpy(&a, &f2, 4);
   memcpy(&b, &g, 4);
   same = a == b;
   while (1) ;
}
