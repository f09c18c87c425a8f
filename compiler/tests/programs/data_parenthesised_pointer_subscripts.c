// A parenthesised pointer takes a subscript as the pointer itself does: (p)[i], (p + 1)[i] and a
// constant address cast to a pointer, ((int16*)0x300)[i], read and written, also as the first
// word of a statement.
// expect b+0:4 0x04090201
// expect w0:2 0x1111
// expect w1:2 0x2223
// expect r 9
// expect r2 4
// expect rw:2 0x2223
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int b[4];
long w0, w1;
int i, r, r2;
long rw;
int *p;
#locate w0 = 0x300
#locate w1 = 0x302

void main() {
   p = b;
   for (i = 0; i < 4; i++)
      (p)[i] = i + 1;
   i = 1;
   (p + 1)[i] = 9;
   r = (p)[2];
   r2 = (p + 2)[i];
   for (i = 0; i < 2; i++)
      ((long*)0x300)[i] = 0x1111 * (i + 1);
   i = 1;
   ((long*)0x300)[i] += 1;
   rw = ((long*)0x300)[i];
   while (1) ;
}
