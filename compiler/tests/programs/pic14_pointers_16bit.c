// Two-byte pointers on a 16F877A (#device *=16): the ninth address bit travels in STATUS.IRP, set
// from the pointer's high byte whenever FSR is loaded and read back when FSR is stored, so values in
// banks 2 and 3 are reached through pointers, indexes and pointer sums (the high byte is never
// written to the register after FSR, PORTA).
// expect r 5
// expect r2 7
// expect r3 9
// expect r4 11
// expect r5 13
// expect d:2 0x0123
// levels 0 5 9 10
#device PIC16F877A *=16
#fuses HS,NOWDT,NOLVP

int far[4];
#locate far = 0x120
int top[2];
#locate top = 0x1A0
int near[4];
int *p, *q;
int r, r2, r3, r4, r5;
long d;

void main() {
   int i;
   p = &far[0]; *p = 5; r = far[0];
   p = &near[1]; *p = 7; r2 = near[1];
   i = 2; p = &far[0]; p[i] = 9; r3 = far[2];
   q = p + 3; *q = 11; r4 = far[3];
   d = (long)q;
   p = &top[1]; *p = 13; r5 = top[1];
   while (1) ;
}
