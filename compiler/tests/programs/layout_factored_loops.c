// The same loop with the statement after it, three times: at level 15 the copies become one
// subroutine whose loop branches go to its own labels, and the program runs as at level 0.
// expect n 9
// expect x 3
// expect y 3
// expect k 3
// levels 0 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int n, k, x, y;

void main() {
   n = 0; x = 0;
   for (k = 0; k < 3; k++) n += k;
   x++;
   y = 1;
   for (k = 0; k < 3; k++) n += k;
   x++;
   y = 2;
   for (k = 0; k < 3; k++) n += k;
   x++;
   y = 3;
}
