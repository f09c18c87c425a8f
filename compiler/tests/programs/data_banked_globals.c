// Globals and locals that the allocator puts above the first 256 bytes are reached through the bank
// register: big arrays push later variables into banks 1 and 2.
// expect low 1
// expect filler 0x11
// expect filler+199 0x22
// expect mid:2 0x3344
// expect more 0x55
// expect more+149 0x66
// expect high 0x77
// expect result 0x9A
// expect flagged 1
// levels 0 9 10 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int low = 1;
int filler[200];
long mid = 0x3344;
int more[150];
int high;
short bit;
int result, flagged;

int add(int a, int b) { int keep; keep = a; return keep + b + high; }

void main() {
   int i;
   filler[0] = 0x11;
   i = 199;
   filler[i] = 0x22;
   more[0] = 0x55;
   i = 149;
   more[i] = 0x66;
   high = 0x77;
   bit = 1;
   result = add(filler[0], 0x12);
   flagged = 0;
   if (bit) flagged = 1;
   while (1) ;
}
