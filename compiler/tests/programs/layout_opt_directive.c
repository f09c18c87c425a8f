// #opt sets the optimization level of code generation whatever level zulc was given: at 15 the
// three copies of the same statements become one subroutine, and the program runs as at level 0.
// expect x 0x42
// expect y 0x88
// expect z 6
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#opt 15

int x, y, z;

void main() {
   x = 1; y = 2; z = 0;
   x = x * 2 + y; y += x; z++;
   x = x * 2 + y; y += x; z++;
   x = x * 2 + y; y += x; z++;
   y = y - x; z = z + z;
   x = x * 2 + y; y += x;
   x = x - 0x32;
}
