// A bit field read through a pointer or at a run-time index inside an expression has the field's
// value: compares (q->m3 == 1, q->m3 < 2, sv[k].m3 == 1), sums and products of fields, one-bit
// fields too.
// expect r+0 1
// expect r+1 1
// expect r+2 1
// expect r+3 1
// expect r+4 1
// expect r+5 2
// expect r+6 1
// expect r+7 3
// expect r+8 1
// expect r+9 1
// expect r+10 2
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
struct F { u8 m2:1; u8 m3:2; u8 m4:5; };
struct F sv[2] = {{1, 1, 20}, {0, 2, 3}};
struct F *q;
u8 k;
u8 r[11];
void main() {
   q = &sv[0];
   k = 0;
   r[0] = q->m3 == 1;
   r[1] = q->m3 < 2;
   r[2] = q->m4 == 20;
   r[3] = sv[k].m3 == 1;
   r[4] = q->m3 + 0;
   r[5] = sv[k + 1].m3 * 1;
   r[6] = (q + 1)->m4 == 3;
   r[7] = sv[k].m3 + sv[k + 1].m3;
   r[8] = q->m2 + 0;
   r[9] = (q + k + 1)->m2 == 0;
   r[10] = sv[k].m2 + sv[k].m3;
   while (1) ;
}
