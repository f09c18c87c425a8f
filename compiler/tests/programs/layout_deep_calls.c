// A call chain deeper than the hardware return stack runs: each function has two call sites, so it
// is a real call, and the compiler expands the deepest in place so that the 31 levels of the stack
// never overflow (an overflow resets the chip, which the run counter would show).
// expect depth 36
// expect total:2 1332
// expect runs 1
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

// Each function adds its number to total twice and counts itself in depth, then calls the next
// function with 0 to go deeper and with 1 to return at once. Depth is never decremented, so it
// ends as the number of bodies run, not the current nesting. Without #zero_ram, start-up leaves
// runs alone, so it can count restarts.
int depth, runs;
// Needs 16 bits: the sum ends at 2 * (1 + ... + 36) = 2 * 666 = 1332.
long total;

// End of the chain, 36 calls below main; it calls nothing, so at least five levels must be
// expanded in place to fit 31.
void f36(int v) { if (v) return; depth++; total += 36; total += 36; }
// The call with 1 adds a second call site but no work. Passing 0 in both would double the work at
// each level and change depth and total.
void f35(int v) { if (v) return; depth++; total += 35; total += 35; f36(0); f36(1); }
void f34(int v) { if (v) return; depth++; total += 34; total += 34; f35(0); f35(1); }
void f33(int v) { if (v) return; depth++; total += 33; total += 33; f34(0); f34(1); }
void f32(int v) { if (v) return; depth++; total += 32; total += 32; f33(0); f33(1); }
void f31(int v) { if (v) return; depth++; total += 31; total += 31; f32(0); f32(1); }
void f30(int v) { if (v) return; depth++; total += 30; total += 30; f31(0); f31(1); }
void f29(int v) { if (v) return; depth++; total += 29; total += 29; f30(0); f30(1); }
void f28(int v) { if (v) return; depth++; total += 28; total += 28; f29(0); f29(1); }
void f27(int v) { if (v) return; depth++; total += 27; total += 27; f28(0); f28(1); }
void f26(int v) { if (v) return; depth++; total += 26; total += 26; f27(0); f27(1); }
void f25(int v) { if (v) return; depth++; total += 25; total += 25; f26(0); f26(1); }
void f24(int v) { if (v) return; depth++; total += 24; total += 24; f25(0); f25(1); }
void f23(int v) { if (v) return; depth++; total += 23; total += 23; f24(0); f24(1); }
void f22(int v) { if (v) return; depth++; total += 22; total += 22; f23(0); f23(1); }
void f21(int v) { if (v) return; depth++; total += 21; total += 21; f22(0); f22(1); }
void f20(int v) { if (v) return; depth++; total += 20; total += 20; f21(0); f21(1); }
void f19(int v) { if (v) return; depth++; total += 19; total += 19; f20(0); f20(1); }
void f18(int v) { if (v) return; depth++; total += 18; total += 18; f19(0); f19(1); }
void f17(int v) { if (v) return; depth++; total += 17; total += 17; f18(0); f18(1); }
// First level where total no longer fits a byte: 2 * (1 + ... + 16) = 272.
void f16(int v) { if (v) return; depth++; total += 16; total += 16; f17(0); f17(1); }
void f15(int v) { if (v) return; depth++; total += 15; total += 15; f16(0); f16(1); }
void f14(int v) { if (v) return; depth++; total += 14; total += 14; f15(0); f15(1); }
void f13(int v) { if (v) return; depth++; total += 13; total += 13; f14(0); f14(1); }
void f12(int v) { if (v) return; depth++; total += 12; total += 12; f13(0); f13(1); }
void f11(int v) { if (v) return; depth++; total += 11; total += 11; f12(0); f12(1); }
void f10(int v) { if (v) return; depth++; total += 10; total += 10; f11(0); f11(1); }
void f9(int v) { if (v) return; depth++; total += 9; total += 9; f10(0); f10(1); }
void f8(int v) { if (v) return; depth++; total += 8; total += 8; f9(0); f9(1); }
void f7(int v) { if (v) return; depth++; total += 7; total += 7; f8(0); f8(1); }
void f6(int v) { if (v) return; depth++; total += 6; total += 6; f7(0); f7(1); }
void f5(int v) { if (v) return; depth++; total += 5; total += 5; f6(0); f6(1); }
void f4(int v) { if (v) return; depth++; total += 4; total += 4; f5(0); f5(1); }
void f3(int v) { if (v) return; depth++; total += 3; total += 3; f4(0); f4(1); }
void f2(int v) { if (v) return; depth++; total += 2; total += 2; f3(0); f3(1); }
// Unlike the functions below it, this one has a single call site, in main.
void f1(int v) { if (v) return; depth++; total += 1; total += 1; f2(0); f2(1); }

void main() {
   // Must come before the chain, so that a reset inside it brings main back here and leaves runs
   // above 1.
   runs++;
   f1(0);
   while (1) ;
}
