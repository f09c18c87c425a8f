// Compares of a signed with an unsigned value order and match the two values each in its own
// type, in code made for variables, with constants and in folded constants alike: a negative
// value is below every unsigned one and equal to none.
// expect below8 1
// expect equal8 0
// expect below16 1
// expect differ16 1
// expect above32 1
// expect equal32 0
// expect count 5
// expect never 0
// expect always 1
// expect folded 1
// expect foldedeq 0
// levels 0 5 9 10
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int8 sb;
unsigned int8 ub;
signed int16 sw;
unsigned int16 uw;
signed int32 sd;
unsigned int32 ud;
unsigned int8 below8, equal8, below16, differ16, above32, equal32, count, never, always, folded, foldedeq;

void main() {
   sb = -1;
   ub = 200;
   below8 = 0;
   if (sb < ub) below8 = 1;
   ub = 255;
   equal8 = 0;
   if (sb == ub) equal8 = 1;
   sw = -1;
   uw = 40000;
   below16 = 0;
   if (sw < uw) below16 = 1;
   uw = 0xFFFF;
   differ16 = 0;
   if (sw != uw) differ16 = 1;
   sd = -5;
   ud = 3;
   above32 = 0;
   if (ud > sd) above32 = 1;
   ud = 0xFFFFFFFB;
   equal32 = 0;
   if (ud == sd) equal32 = 1;
   count = 0;
   sb = -3;
   uw = 2;
   while (sb < uw) { sb++; count++; }
   never = 0;
   if (ub == -1) never = 1;
   always = 0;
   if (ub > -1) always = 1;
   folded = (signed int8)-1 < (unsigned int8)200;
   foldedeq = (signed int8)-1 == (unsigned int8)255;
   while (1) ;
}
