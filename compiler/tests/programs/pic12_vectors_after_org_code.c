// On a 12F509 a function bound by #org to the start of page 1 calls a function of page 0 twice: page
// 1's call vector goes into the first free words after the bound code, below word 256 of the page.
// expect a 15
// expect b 45
// expect c 21
// levels 0 5 9 10
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR

unsigned int8 a, b, c;

unsigned int8 triple(unsigned int8 v) { return v + v + v; }

#org 0x200, 0x21F
void far(void) {
   a = triple(5);
   b = triple(a);
}

void main() {
   far();
   c = triple(2) + a;
   while (1) ;
}
