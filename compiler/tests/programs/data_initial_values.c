// Globals of every type (float in the target layout: exponent byte first) get their initial values at start-up.
// expect a 5
// expect b:2 0x1234
// expect c:4 0x12345678
// expect d -3
// expect f:4 0x407F
// expect arr 1
// expect arr+1 2
// expect arr+2 3
// expect arr+3 4
// expect p 7
// expect p+1:2 0x2233
// expect un:2 0x4455
// expect col 6
// expect bits 0x02
// expect z 6
// expect loc 0x66
// expect msg 0x68
// expect msg+1 0x69
// expect msg+2 0
// expect neg:2 -1000
// expect ptr:2 0
// levels 0 5 9 10 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int a = 5;
long b = 0x1234;
int32 c = 0x12345678;
signed int d = -3;
float f = 1.5;
int arr[4] = {1, 2, 3, 4};
struct pt { int x; long y; } p = {7, 0x2233};
union u { int by; long w; } un;
enum color { RED, GREEN = 5, BLUE } col = BLUE;
short bit1;
short bit2 = 1;
int bits;
int z;
int loc;
#locate loc = 0x300
char msg[] = "hi";
signed long neg = -1000;
int *ptr;

void main() {
   un.w = 0x4455;
   loc = 0x66;
   z = a + 1;
   bits = 0;
   if (bit1) bits |= 1;
   if (bit2) bits |= 2;
   while (1) ;
}
