// Byte multiply, divide and remainder through the run-time routines: signed and unsigned operands
// in variables, constants and through a pointer; a divide by 0 gives 255 and leaves the dividend as
// the remainder; a signed quotient is truncated toward zero and a remainder takes the dividend's sign.
// expect uq 28
// expect ur 4
// expect uc 0x24
// expect up 51
// expect upr 2
// expect uz 255
// expect uzr 200
// expect sp 0x44
// expect sp2 0xAC
// expect sq 0xF2
// expect sr 0xFE
// expect sq2 0xFD
// expect sr2 1
// expect sq3 3
// expect sr3 0xFF
// expect sq4 0x80
// expect sc 0xEC
// expect sm 0xFF
// expect big 1
// expect bigr 55
// levels 0 5 9 10
// The 16F877A has no hardware multiplier: its products come from shift-and-add routines.
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int8 x, y, z, uq, ur, uc, up, upr, uz, uzr, big, bigr;
int8 *px;
signed int8 a, b, sp, sp2, sq, sr, sq2, sr2, sq3, sr3, sq4, sc, sm;

void main() {
   x = 200; y = 7; z = 0;
   uq = x / y; ur = x % y;
   uc = 255 / y;
   px = &x;
   up = *px / 3 - 15; upr = *px % (y + 4);
   uz = x / z; uzr = x % z;
   x = 255; y = 200;
   big = x / y; bigr = x % y;
   a = -100; b = 7;
   sp = a * b;
   sp2 = b * -12;
   sq = a / b; sr = a % b;
   a = 7; b = -2;
   sq2 = a / b; sr2 = a % b;
   a = -7;
   sq3 = a / b; sr3 = a % b;
   a = -128; b = 1;
   sq4 = a / b;
   a = -100;
   sc = a / 5; sm = a % 3;
   while (1) ;
}
