// A constant table read at an index that folds to a constant from a variable's range (a byte is
// never 300): the element converts to its target type as its type says, as the same read at run
// time would, where an element at an index written as a constant must lie in the target's range.
// expect x 217
// expect y 200
// expect z:2 0xFFD9
// expect w 0x8A
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef signed int8 s8;
typedef unsigned int8 u8;
typedef signed int16 s16;

const u8 c[4] = {217, 200, 255, 245};
const s8 d[2] = {-39, 5};
u8 t[2] = {30, 5};
u8 k = 0;
s8 x, y, w;
s16 z;


void main() {
   x = c[300 == t[k]];
   y = c[t[k] < 300];
   z = d[t[k] > 255];
   w = (u8)c[(t[k] < 0) + 3] - 107;
   while (1) ;
}
