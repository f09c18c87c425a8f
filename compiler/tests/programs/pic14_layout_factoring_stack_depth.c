// On a 16F877A: two call chains from main, one 7 calls deep and one 8 calls deep, which fills the
// 8-level return stack; the same statements three times in the deepest function of each and in a
// function main calls directly. From level 15 the repeats of the function 7 calls deep and those of
// the shallow one become subroutines (a call from the former takes the eighth level); those of the
// function 8 calls deep stay in place (a ninth level would overwrite the oldest return address and
// the program would not come back).
// expect depth 15
// expect x 27
// expect y 7
// expect z 18
// levels 0 9 15 16
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int depth, x, y, z;

void c7(int v) {
   if (v) return;
   depth++;
   x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++; x += 3; y = x ^ z; z++;
}
void c6(int v) { if (v) return; depth++; c7(0); c7(1); }
void c5(int v) { if (v) return; depth++; c6(0); c6(1); }
void c4(int v) { if (v) return; depth++; c5(0); c5(1); }
void c3(int v) { if (v) return; depth++; c4(0); c4(1); }
void c2(int v) { if (v) return; depth++; c3(0); c3(1); }
void c1(int v) { if (v) return; depth++; c2(0); c2(1); }

void d8(int v) {
   if (v) return;
   depth++;
   x += 5; y = x + z; z += 2; x += 5; y = x + z; z += 2; x += 5; y = x + z; z += 2;
}
void d7(int v) { if (v) return; depth++; d8(0); d8(1); }
void d6(int v) { if (v) return; depth++; d7(0); d7(1); }
void d5(int v) { if (v) return; depth++; d6(0); d6(1); }
void d4(int v) { if (v) return; depth++; d5(0); d5(1); }
void d3(int v) { if (v) return; depth++; d4(0); d4(1); }
void d2(int v) { if (v) return; depth++; d3(0); d3(1); }
void d1(int v) { if (v) return; depth++; d2(0); d2(1); }

void shallow(int v) {
   if (v) return;
   x += 1; y ^= x; z += 3; x += 1; y ^= x; z += 3; x += 1; y ^= x; z += 3;
}

void main() {
   c1(0);
   c1(1);
   d1(0);
   d1(1);
   shallow(0);
   shallow(1);
}
