// On a 16F877A: the same statements three times in one function, in bank 0, 1 and 2 variables and
// with a loop inside; the same in a function placed in page 1 between calls back to page 0; and once
// more in a function called later. From level 15 the copies become subroutines of their function,
// called with the page bits of its own page; above 15 the later function calls the subroutine
// recorded first. The values match level 0.
// expect x 11
// expect y 3
// expect z 0x09
// expect n 9
// expect hi1 0x17
// expect hi2 15
// expect far1 0x0E
// expect back 0x16
// levels 0 9 15 16
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

#byte hi1 = 0xA0
#byte hi2 = 0xA1
#byte far1 = 0x110

int x, y, z, n, k, back;

int near(int v) { return v + 7; }

void mixed(void) {
   x += 2; y = x ^ z; z++; hi1 += x; far1 += y;
   for (k = 0; k < 3; k++) n += k;
   x += 2; y = x ^ z; z++; hi1 += x; far1 += y;
   for (k = 0; k < 3; k++) n += k;
   x += 2; y = x ^ z; z++; hi1 += x; far1 += y;
   for (k = 0; k < 3; k++) n += k;
}

#org 0x0800, 0x08FF
void paged(void) {
   hi2 += 5; back = near(hi2); z ^= back; x += 1;
   hi2 += 5; back = near(hi2); z ^= back; x += 1;
   hi2 += 5; back = near(hi2); z ^= back; x += 1;
}

void later(void) {
   x += 2; y = x ^ z; z++; hi1 += x; far1 += y;
}

void main() {
   x = 0; y = 0; z = 0; n = 0; hi1 = 0; hi2 = 0; far1 = 0;
   mixed();
   paged();
   later();
}
