// Bit, byte and value built-ins on variables, pointers and constants.
// expect flags 0x8A
// expect wide:2 0x0201
// expect rl:3 0x0A0603
// expect t1 1
// expect t2 0
// expect t9 1
// expect sw 0x5A
// expect sh:3 0x02468A
// expect out 1
// expect shr:3 0x0091A2
// expect rot 0xC0
// expect rw:2 0x8001
// expect rr:3 0x828180
// expect m8 0x34
// expect m16:2 0x1234
// expect m32:4 0x01020304
// expect m32b:4 0x00000102
// expect a1 5
// expect a2:2 300
// expect a3 7
// expect up 0x51
// expect up2 0x41
// expect low 0x61
// expect same 0x31
// expect rb 0x77
// expect bankv 0x66
// levels 0 9 10
#device PIC18F452

int flags, t1, t2, t9, sw, out, rot, m8, a1, a3, up, up2, low, same, rb, c, n;
long wide, rw, w2, m16, a2;
signed int sa;
signed long sl;
int sh[3], shr[3], rr[3], rl[3];
int32 m32, m32b;
int *p;
int bankv;

void main()
{
   flags = 0x0F;
   bit_set(flags, 7);
   bit_clear(flags, 0);
   bit_clear(flags, 2);
   wide = 0x0001;
   bit_set(wide, 9);
   t1 = 0; t2 = 1; t9 = 0;
   if (bit_test(flags, 7)) t1 = 1;
   if (bit_test(flags, 0)) t2 = 1; else t2 = 0;
   if (bit_test(wide, 9)) t9 = 1;
   sw = 0xA5;
   swap(sw);
   sh[0] = 0x45; sh[1] = 0x23; sh[2] = 0x01;
   shift_left(sh, 3, 0);
   p = shr;
   shr[0] = 0x45; shr[1] = 0x23; shr[2] = 0x01;
   out = shift_right(p, 3, 1);
   shr[2] = shr[2] & 0x7F;
   rot = 0x81;
   rotate_right(&rot, 1);
   rotate_left(&rot, 1);
   rotate_right(&rot, 1);
   rw = 0x0003;
   rotate_right(&rw, 2);
   rr[0] = 0x01; rr[1] = 0x03; rr[2] = 0x05;
   p = rr;
   rotate_right(p, 3);
   rl[0] = 0x01; rl[1] = 0x03; rl[2] = 0x85;
   p = rl;
   rotate_left(p, 3);
   w2 = 0x1234;
   m8 = make8(w2, 0);
   m16 = make16(0x12, m8);
   c = 3; n = 4;
   m32 = make32(1, 2, c, n);
   m32b = make32(1, 2);
   sa = -5;
   a1 = abs(sa);
   sl = -300;
   a2 = abs(sl);
   a3 = abs(7);
   c = 'q';
   up = toupper(c);
   c = 'A';
   up2 = toupper(c);
   low = tolower(c);
   c = '1';
   same = toupper(c);
   write_bank(2, 0x55, 0x66);
   c = 0x55;
   write_bank(1, c, 0x77);
   rb = read_bank(1, c);
   bankv = read_bank(2, 0x55);
   flags = flags;
   while (1) ;
}
