// A variable combined (XOR, OR) with a shift of itself or of another variable by a constant count
// that is not a whole number of bytes: 16 and 32 bits, signed and unsigned, left and right, counts
// from 0 to 31, values that carry bits across every byte; and a 32-bit xorshift generator.
// expect r0:4 0x1E3779B8
// expect r1:4 0x00000000
// expect r2:4 0x7F0002FF
// expect r3:4 0x00FF80FF
// expect r4:4 0x807FFE83
// expect r5:4 0xB9BAA7D7
// expect r6:4 0xF807F807
// expect r7:4 0x90000001
// expect r8:4 0x1B43DC7F
// expect r9:4 0x7F7F017D
// expect r10:4 0x9E3778B9
// expect r11:4 0xFFFFFFFF
// expect r12:4 0x8005FC01
// expect r13:4 0x00FF3F3F
// expect r14:4 0x807F817F
// expect r15:4 0x9E377DFF
// expect r16:4 0xFF00FFFF
// expect r17:4 0x80008001
// expect r18:4 0xCD3700FF
// expect r19:4 0x7F800FFF
// expect r20:4 0x9F3779B9
// expect r21:4 0xFFFFFF00
// expect r22:4 0x7C000001
// expect r23:4 0x00FF00FF
// expect r24:4 0xFF80017F
// expect r25:4 0x9E3779B8
// expect r26:2 0x80FE
// expect r27:2 0x00FF
// expect r28:2 0x4A3D
// expect r29:2 0x8000
// expect r30:2 0x83FD
// expect r31:2 0x00FF
// expect r32:2 0x4A23
// expect r33:2 0xF800
// expect r34:2 0xFF81
// expect r35:2 0x00FF
// expect r36:2 0x4AC3
// expect r37:2 0xFF00
// expect r38:2 0x7801
// expect r39:2 0x00FF
// expect r40:2 0x35C3
// expect r41:2 0xFFFE
// expect xs:4 0xD28AB0E1
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 r0, r1, r3, r4, r6, r7, r9, r10, r12, r13, r15, r16, r18, r19, r21, r22, r24, r25;
signed int32 r2, r5, r8, r11, r14, r17, r20, r23;
signed int16 r26, r29, r32, r35, r38, r41;
unsigned int16 r27, r28, r30, r31, r33, r34, r36, r37, r39, r40;
unsigned int32 so, xs;
unsigned int16 wo;
signed int32 sso;
signed int16 swo;

void main() {
   unsigned int8 n;
   so = 0x80000001;
   r0 = 0x9E3779B9; r0 ^= so << 0;
   r1 = 0xFFFFFFFF; r1 ^= r1 >> 0;
   sso = 0x7F80017F;
   r2 = -2147483647; r2 ^= sso << 1;
   r3 = 0xFF00FF; r3 |= r3 >> 1;
   so = 0xFFFFFFFF;
   r4 = 0x7F80017F; r4 ^= so << 2;
   r5 = -1640531527; r5 ^= r5 >> 2;
   so = 0xFF00FF;
   r6 = 0xFFFFFFFF; r6 ^= so << 3;
   r7 = 0x80000001; r7 |= r7 >> 3;
   sso = -1640531527;
   r8 = 0xFF00FF; r8 ^= sso << 7;
   r9 = 0x7F80017F; r9 ^= r9 >> 7;
   so = 0x80000001;
   r10 = 0x9E3779B9; r10 ^= so << 8;
   r11 = -1; r11 |= r11 >> 8;
   so = 0x7F80017F;
   r12 = 0x80000001; r12 ^= so << 10;
   r13 = 0xFF00FF; r13 ^= r13 >> 10;
   sso = -1;
   r14 = 0x7F80017F; r14 ^= sso << 15;
   r15 = 0x9E3779B9; r15 |= r15 >> 15;
   so = 0xFF00FF;
   r16 = 0xFFFFFFFF; r16 ^= so << 16;
   r17 = -2147483647; r17 ^= r17 >> 16;
   so = 0x9E3779B9;
   r18 = 0xFF00FF; r18 ^= so << 19;
   r19 = 0x7F80017F; r19 |= r19 >> 19;
   sso = -2147483647;
   r20 = -1640531527; r20 ^= sso << 24;
   r21 = 0xFFFFFFFF; r21 ^= r21 >> 24;
   so = 0x7F80017F;
   r22 = 0x80000001; r22 ^= so << 26;
   r23 = 0xFF00FF; r23 |= r23 >> 26;
   so = 0xFFFFFFFF;
   r24 = 0x7F80017F; r24 ^= so << 31;
   r25 = 0x9E3779B9; r25 ^= r25 >> 31;
   swo = 0xFF;
   r26 = -32767; r26 ^= swo << 0;
   r27 = 0xFF; r27 |= r27 >> 0;
   wo = 0xFFFF;
   r28 = 0xB5C3; r28 ^= wo << 1;
   r29 = -1; r29 ^= r29 >> 1;
   wo = 0xFF;
   r30 = 0x8001; r30 ^= wo << 2;
   r31 = 0xFF; r31 |= r31 >> 2;
   swo = -1;
   r32 = -19005; r32 ^= swo << 5;
   r33 = 0xFFFF; r33 ^= r33 >> 5;
   wo = 0xFF;
   r34 = 0x8001; r34 ^= wo << 7;
   r35 = 0xFF; r35 |= r35 >> 7;
   wo = 0xFFFF;
   r36 = 0xB5C3; r36 ^= wo << 8;
   r37 = 0xFFFF; r37 ^= r37 >> 8;
   swo = 0xFF;
   r38 = -32767; r38 ^= swo << 11;
   r39 = 0xFF; r39 |= r39 >> 11;
   wo = 0xFFFF;
   r40 = 0xB5C3; r40 ^= wo << 15;
   r41 = -1; r41 ^= r41 >> 15;
   xs = 2463534242;
   for (n = 0; n < 5; n++) {
      xs ^= xs << 13;
      xs ^= xs >> 17;
      xs ^= xs << 5;
   }
   while (1) ;
}
