// The same statements three times in one function and once in another, a loop with an inner
// label among them: at level 15 the repeats become subroutines, above 15 the second function calls
// the first one's subroutine; both run as at level 0.
// expect a 24
// expect b 17
// expect c 9
// expect d 8
// expect n 12
// levels 0 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int a, b, c, d, n, k;

void first() {
   a += 3; b = a ^ c; d++;
   for (k = 0; k < 2; k++) n++;
   a += 3; b = a ^ c; d++;
   for (k = 0; k < 2; k++) n++;
   a += 3; b = a ^ c; d++;
}

void second() {
   c = 9;
   a += 3; b = a ^ c; d++;
}

void main() {
   a = 0; b = 0; c = 5; d = 0; n = 4;
   first();
   second();
   first();
   second();
}
