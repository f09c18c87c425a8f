// BIT_SET, BIT_CLEAR and BIT_TEST with bit numbers known at run time, ISAMONG, OFFSETOFBIT and
// GOTO_ADDRESS.
// expect b8 0x81
// expect w16:2 0x8201
// expect d32:4 0x80000402
// expect cleared:2 0x7FFE
// expect tests 0x2D
// expect among 0x1B
// expect among16 1
// expect off1 8
// expect off2 11
// expect wp:2 0x0201
// expect wpt 1
// expect went 1
// expect skipped 0
// levels 0 9 10
#device PIC18F452

struct flags { char lead; int a : 3; int b : 2; };
struct flags fs;

char b8, n, tests, among, off1, off2, went, skipped, c, bad;
long w16, cleared, big_c, among16;
int32 d32;
long wp, *pw;
char wpt;

void main()
{
   b8 = 0;
   n = 0; bit_set(b8, n);
   n = 7; bit_set(b8, n);
   n = 9; bit_set(b8, n);
   w16 = 0;
   n = 0; bit_set(w16, n);
   n = 9; bit_set(w16, n);
   n = 15; bit_set(w16, n);
   n = 16; bit_set(w16, n);
   d32 = 0;
   n = 1; bit_set(d32, n);
   n = 10; bit_set(d32, n);
   n = 31; bit_set(d32, n);
   cleared = 0xFFFF;
   n = 0; bit_clear(cleared, n);
   n = 15; bit_clear(cleared, n);
   n = 20; bit_clear(cleared, n);
   tests = 0;
   n = 0; if (bit_test(b8, n)) tests |= 1;
   n = 1; if (bit_test(b8, n)) tests |= 2;
   n = 9; if (bit_test(w16, n)) tests |= 4;
   n = 31; if (bit_test(d32, n)) tests |= 8;
   n = 30; if (bit_test(d32, n)) tests |= 16;
   n = 10; c = bit_test(d32, n); if (c == 1) tests |= 32;
   among = 0;
   c = '7'; if (isamong(c, "0123456789ABCDEF")) among |= 1;
   c = 'B'; if (isamong(c, "0123456789ABCDEF")) among |= 2;
   c = 'G'; if (isamong(c, "0123456789ABCDEF")) among |= 4;
   c = 'x'; if (isamong(c, "xz")) among |= 8;
   c = 'y'; if (isamong(c, "xz")) among |= 32;
   if (isamong('z', "xz")) among |= 16;
   if (isamong('q', "xz")) among |= 64;
   big_c = 0x130;
   among16 = isamong(big_c, "0") == 0;
   off1 = offsetofbit(fs, a);
   off2 = offsetofbit(fs, b);
   wp = 0x8000; pw = &wp;
   bit_set(*pw, 9);
   bit_set(*pw, 0);
   bit_clear(*pw, 15);
   wpt = 0;
   if (bit_test(*pw, 9)) wpt = 1;
   went = 0; skipped = 0;
   goto_address(label_address(there));
   skipped = 1;
there:
   went = 1;
   while (1) ;
}
