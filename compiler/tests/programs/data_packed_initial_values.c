// Many initial values: above optimization level 10 the start-up code reads them from a packed table
// (runs of equal bytes compressed, zero runs skipped after #zero_ram); every level gives the same RAM.
// expect first 0x11
// expect same 0x55
// expect same+39 0x55
// expect counting 1
// expect counting+29 30
// expect zeroed 0
// expect zeroed+29 0x77
// expect big 0x99
// expect big+299 0x99
// expect wide:2 0x1234
// expect last 0x22
// expect untouched 0
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#zero_ram

#define R10(v) v, v, v, v, v, v, v, v, v, v
#define R50(v) R10(v), R10(v), R10(v), R10(v), R10(v)

int first = 0x11;
int same[40] = {R10(0x55), R10(0x55), R10(0x55), R10(0x55)};
int counting[30] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
int zeroed[30] = {R10(0), R10(0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77};
int big[300] = {R50(0x99), R50(0x99), R50(0x99), R50(0x99), R50(0x99), R50(0x99)};
long wide = 0x1234;
int last = 0x22;
int untouched;

void main() {
   while (1) ;
}
