// Initialisers with addresses, nested aggregates, partial lists and static locals (set once at
// start-up) beside automatic locals (set again on every call).
// expect viaPointer 3
// expect gridSum 21
// expect grid+4 5
// expect calls1 32
// expect calls2 33
// expect partial:2 0x0809
// expect partialTail 0
// expect nest:2 0x1111
// expect nest+2 7
// expect nest+3 8
// expect nest+4 9
// expect word:4 0x00636261
// levels 0 9 11
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int x = 3;
int *px = &x;
int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
int partial[4] = {9, 8};
struct inner { int a; int b[2]; };
struct outer { long w; struct inner in; } nest = {0x1111, {7, {8, 9}}};
char word[6] = "abc";
int viaPointer, gridSum, calls1, calls2, partialTail;

int count(void)
{
   static int seen = 10;
   int fresh = 20;
   seen++;
   fresh++;
   return seen + fresh;
}

void main() {
   int j;
   viaPointer = *px;
   gridSum = 0;
   for (j = 0; j < 3; j++)
      gridSum += grid[0][j] + grid[1][j];
   calls1 = count();
   calls2 = count();
   partialTail = partial[2] + partial[3];
   while (1) ;
}
