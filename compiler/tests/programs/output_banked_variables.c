// Variables above the access bank's low part, reached through the bank-select register, as the
// listing shows them ("x" before the address) and the HEX file holds them.
// expect far1 130
// expect far2 137
// expect wide:2 0x12BD
// expect buf+199 199
// expect buf 0
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#id 0x1234

int8 buf[200];
int8 far1, far2;
int16 wide;

void main() {
   int8 k;
   for (k = 0; k < 200; k++) buf[k] = k;
   far1 = buf[130];
   far2 = far1 + 7;
   wide = 0x1234;
   wide += far2;
   while (1) ;
}
