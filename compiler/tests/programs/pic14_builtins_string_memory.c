// STRCPY, MEMCPY and MEMSET on a 16F877A: FSR walks both sides of a RAM copy in turn, string
// constants and constant arrays are read by calls of their tables, while a timer interrupt that
// reads a constant table of its own keeps running; counts of 0, 1, small, 60 in a 16-bit counter
// and variable; a structure assignment through the same copy; 16-bit pointers (IRP with FSR).
// expect s1 0x41
// expect s1+1 0x42
// expect s1+2 0
// expect s1+3 0x5A
// expect s2:4 0x00434241
// expect s3:6 0x005857565554
// expect m1:3 0x333231
// expect m1+3 0x5A
// expect m2:6 0x363534333231
// expect m3:3 0x636261
// expect m4+1:2 0x3332
// expect m5 0x5A
// expect m6:4 0x5A0D0C0B
// expect f1+0 0x5A
// expect f1+1:4 0x77777777
// expect f1+5 0x5A
// expect big+0 0x11
// expect big+30 0x11
// expect big+59 0x11
// expect big+60 0x5A
// expect copy+0 0x11
// expect copy+59 0x11
// expect copy+60 0x5A
// expect t2+0:4 0x44332211
// expect t2+4:2 0x6655
// expect t2+6 0x77
// expect zero 0x5A
// expect n0 0x5A
// expect nv+1 0x99
// expect nv+4 0x99
// expect nv+5 0x5A
// expect cm:6 0x004F4C4C4548
// expect cb:4 0x04030201
// expect cb+4:4 0x08070605
// expect ticks_ok 1
// expect hbad 0
// expect gie 0x80
// cycles 400000
// levels 0 5 9 10
#device PIC16F877A *=16
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

struct triple { long a; long b; char c[3]; } t1, t2;

const int digits[4] = {3, 1, 4, 1};
const char msg[] = "HELLO";
const char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
char cm[6], cb[8];
char s1[4], s2[4], s3[6], m1[4], m2[6], m3[3], m4[4], m5, m6[4], f1[6], zero, n0, nv[6];
char big[61], copy[61];
char *p;
int ticks, ticks_ok, hbad, i, n, gie;
long count;

#int_timer0
void tick(void)
{
   ticks++;
   if (digits[ticks & 3] == 0) hbad++;
}

void main()
{
   OPTION_REG = 0x83;
   INTCON = 0xA0;
   s1[3] = 0x5A;
   strcpy(s1, "AB");
   s2[0] = 'A'; s2[1] = 'B'; s2[2] = 'C'; s2[3] = 0;
   strcpy(s2, s2);
   for (i = 0; i < 5; i++) s3[i] = 'T' + i;
   s3[4] = 'X'; s3[5] = 0;
   p = s3 + 1;
   strcpy(p, "UVW");
   m1[3] = 0x5A;
   memcpy(m1, "123456", 3);
   memcpy(m2, "123456", 6);
   p = m3;
   memcpy(p, "abc", 3);
   m4[0] = 0; m4[3] = 0;
   memcpy(m4 + 1, "23", 2);
   m5 = 0x5A;
   memcpy(&m5, "x", 0);
   m6[3] = 0x5A;
   m6[0] = 0x0B; m6[1] = 0x0C; m6[2] = 0x0D;
   n = 3;
   memcpy(m6, m6, n);
   f1[0] = 0x5A; f1[5] = 0x5A;
   memset(f1 + 1, 0x77, 4);
   big[60] = 0x5A; copy[60] = 0x5A;
   count = 60;
   memset(big, 0x11, count);
   memcpy(copy, big, count);
   t1.a = 0x2211; t1.b = 0x4433; t1.c[0] = 0x55; t1.c[1] = 0x66; t1.c[2] = 0x77;
   t2 = t1;
   zero = 0x5A;
   memset(&zero, 0, 0);
   n0 = 0x5A;
   n = 0;
   memset(&n0, 1, n);
   nv[5] = 0x5A;
   n = 4;
   memset(nv + 1, 0x99, n);
   strcpy(cm, msg);
   memcpy(cb, eight, 8);
   i = ticks;
   while ((char)(ticks - i) < 3) ;
   ticks_ok = 1;
   gie = INTCON & 0x80;
   while (1) ;
}
