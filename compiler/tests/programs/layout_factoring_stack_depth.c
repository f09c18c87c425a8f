// A call chain that fills the 31-level return stack, with the same statements three times in its
// deepest function and in a function main calls directly: from level 15 the repeats of the shallow
// function become a subroutine, those of the deepest one stay in place (one more level would
// overflow the stack, which resets the chip and shows in the run counter).
// expect depth 31
// expect x 18
// expect y 23
// expect z 6
// expect runs 1
// levels 0 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int depth, runs, x, y, z;

void c31(int v) {
   if (v) return;
   depth++;
   x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++;
}
void c30(int v) { if (v) return; depth++; c31(0); c31(1); }
void c29(int v) { if (v) return; depth++; c30(0); c30(1); }
void c28(int v) { if (v) return; depth++; c29(0); c29(1); }
void c27(int v) { if (v) return; depth++; c28(0); c28(1); }
void c26(int v) { if (v) return; depth++; c27(0); c27(1); }
void c25(int v) { if (v) return; depth++; c26(0); c26(1); }
void c24(int v) { if (v) return; depth++; c25(0); c25(1); }
void c23(int v) { if (v) return; depth++; c24(0); c24(1); }
void c22(int v) { if (v) return; depth++; c23(0); c23(1); }
void c21(int v) { if (v) return; depth++; c22(0); c22(1); }
void c20(int v) { if (v) return; depth++; c21(0); c21(1); }
void c19(int v) { if (v) return; depth++; c20(0); c20(1); }
void c18(int v) { if (v) return; depth++; c19(0); c19(1); }
void c17(int v) { if (v) return; depth++; c18(0); c18(1); }
void c16(int v) { if (v) return; depth++; c17(0); c17(1); }
void c15(int v) { if (v) return; depth++; c16(0); c16(1); }
void c14(int v) { if (v) return; depth++; c15(0); c15(1); }
void c13(int v) { if (v) return; depth++; c14(0); c14(1); }
void c12(int v) { if (v) return; depth++; c13(0); c13(1); }
void c11(int v) { if (v) return; depth++; c12(0); c12(1); }
void c10(int v) { if (v) return; depth++; c11(0); c11(1); }
void c9(int v) { if (v) return; depth++; c10(0); c10(1); }
void c8(int v) { if (v) return; depth++; c9(0); c9(1); }
void c7(int v) { if (v) return; depth++; c8(0); c8(1); }
void c6(int v) { if (v) return; depth++; c7(0); c7(1); }
void c5(int v) { if (v) return; depth++; c6(0); c6(1); }
void c4(int v) { if (v) return; depth++; c5(0); c5(1); }
void c3(int v) { if (v) return; depth++; c4(0); c4(1); }
void c2(int v) { if (v) return; depth++; c3(0); c3(1); }
void c1(int v) { if (v) return; depth++; c2(0); c2(1); }
void shallow(int v) {
   if (v) return;
   x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++;
}

void main() {
   runs++;
   c1(0);
   c1(1);
   shallow(0);
   shallow(1);
   while (1) ;
}
