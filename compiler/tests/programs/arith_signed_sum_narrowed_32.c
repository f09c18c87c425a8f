// A 16-bit signed sum whose right operand narrows a 32-bit operation, stored into a 32-bit variable.
// expect g:4 0xFFFFFFA4
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed long l;
int32 t, g;

void main() {
   l = 5;
   t = 0xFFFFFF9F;
   g = l + (signed long)(t | 1);
   while (1) ;
}
