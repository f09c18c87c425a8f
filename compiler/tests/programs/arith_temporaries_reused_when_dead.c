// Expressions whose temporaries, as they are made, pass the dialect's 32 bytes but whose values do
// not all live at once: an index chain through arrays of structures holding structures and arrays,
// and a call of eight arguments each with temporaries of its own. Temporaries used at different
// places of the expression share positions; nothing of the expression is refused.
// expect g17 0x77
// expect r:4 0x4E5
// levels 0 9 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int8 u8;
typedef signed int8 s8;
typedef signed int16 s16;
typedef unsigned int16 u16;
typedef signed int32 s32;
typedef unsigned int32 u32;

struct inner { s8 m2; u8 m3; };
struct outer { u8 m3; s8 m4[4]; u8 m5[4]; };
struct pair { u16 m6; struct inner m7; struct inner m8; };

struct outer sv21[2] = {{1, {3, -5, 7, 9}, {2, 1, 0, 3}}, {0, {-11, 13, 15, -17}, {1, 0, 2, 3}}};
struct pair sv22[4] = {{1, {5, 2}, {-3, 1}}, {2, {-7, 3}, {9, 2}}, {3, {11, 0}, {-13, 3}}, {4, {15, 1}, {17, 0}}};
u8 g15 = 6;
u8 g16 = 2;
u8 *q24 = &g16;
s8 g17;
u32 r;

u32 sum8(u8 a, s8 b, u16 c, s16 d, u32 e, s32 f, u8 g, u8 h) {
   return (u32)a + (s32)b + (u32)c + (s32)d + e + f + (u32)g + (u32)h;
}

void main() {
   g17 = (s8)((s8)(sv22[(sv21[(sv21[1].m5[(78) & 3]) & 1].m3) & 3].m7.m2) *
              (s8)(sv21[(sv22[(sv22[(g15) & 3].m8.m3) & 3].m8.m2) & 1].m4[(sv22[(*q24) & 3].m8.m3) & 3])) &
         (s8)127;
   r = sum8((u8)(sv21[g16 & 1].m5[(g15 + 1) & 3] * 3 + sv22[g15 & 3].m7.m3),
            (s8)(sv22[(g16 * 3) & 3].m8.m2 - sv21[1].m4[g16 & 3]),
            (u16)((u32)sv22[g16 & 3].m6 * (u32)sv22[(g15 >> 1) & 3].m6 + 1000),
            (s16)((s32)sv21[0].m4[(*q24) & 3] * (s32)sv22[(g15 - 1) & 3].m8.m2),
            (u32)g15 * (u32)g16 * (u32)sv22[1].m6 + (u32)sv21[1].m5[g16 & 3],
            (s32)sv22[g16 & 3].m7.m2 * (s32)sv22[(g16 + 1) & 3].m7.m2,
            (u8)(sv21[(g15 >> 2) & 1].m5[(g16 * g15) & 3] + sv22[(*q24 + 1) & 3].m8.m3),
            (u8)((g15 ^ g16) + sv21[g16 & 1].m3));
   while (1) ;
}
