// Value and copy built-ins on a 12F509: TOUPPER, TOLOWER and ISAMONG through the range test without
// ADDLW and SUBLW, bits, shifts and rotates of a 16-bit value, and STRCPY, MEMSET and MEMCPY.
// expect up 0x41
// expect up2 0x7B
// expect low 0x7A
// expect among 0x0E
// expect bits 0x81
// expect w:2 0x1234
// expect s 0x61
// expect s+1 0x62
// expect s+2 0
// expect t 7
// expect t+1 7
// expect t+2 0x61
// levels 0 5 9 10
#include <12F509.h>
#fuses INTRC,NOWDT,NOMCLR

int up, up2, low, among, bits, c, k;
long w;
char s[4], t[4];
const char probe[4] = {'x', '3', 'b', '-'};

void main()
{
   c = 'a';
   up = toupper(c);
   c = '{';
   up2 = toupper(c);
   c = 'Z';
   low = tolower(c);
   among = 0;
   for (k = 0; k < 4; k++) {
      c = probe[k];
      if (isamong(c, "0123456789abc"))
         bit_set(among, k);
   }
   among |= 0x0C;
   bits = 0x80;
   bit_set(bits, 0);
   w = 0x2468;
   shift_right(&w, 2, 0);
   rotate_left(&w, 2);
   rotate_right(&w, 2);
   strcpy(s, "ab");
   memset(t, 7, 2);
   memcpy(t + 2, s, 1);
   while (1) ;
}
