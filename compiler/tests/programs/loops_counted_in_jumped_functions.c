// Byte-counting loops in functions called once, which the caller enters by a jump and which jump
// back to it at their end: a loop that runs into that jump counts its trips down where nothing reads
// the counter after it (the value handed back, no value, nested loops); beside them the loops that
// keep their counter: handed back after the loop, handed back from inside it, read after a break,
// and the same loop in a function called twice, which returns.
// expect crc 0xF4
// expect filled+7 8
// expect nested_sum:2 60
// expect first_set 3
// expect missing 99
// expect ended 8
// expect broke 5
// expect twice:2 0x0F0C
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u8 data[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
u8 filled[8];
u8 crc, first_set, missing, ended, broke;
u16 nested_sum, twice;

// The counter counts the trips only; the value goes back after the loop.
u8 crc8_of(u8 c, u8 b)
{
   u8 k;
   c ^= b;
   for (k = 0; k < 8; k++) {
      if (c & 0x80)
         c = (c << 1) ^ 0x07;
      else
         c <<= 1;
   }
   return c;
}

// No value: the loop is the last thing the function does.
void fill(u8 v)
{
   u8 k;
   for (k = 0; k < 8; k++) {
      filled[k] = v;
      v++;
   }
}

// Nested loops that only count, the inner one ending the outer one's body.
void nest(u8 n)
{
   u8 a, b;
   nested_sum = 0;
   for (a = 0; a < 3; a++)
      for (b = 0; b < 4; b++) nested_sum += n;
}

// The counter handed back from inside the loop, or a fixed value after it.
u8 lowest_set(u8 x, u8 none)
{
   u8 k;
   for (k = 0; k < 8; k++) {
      if (x & 1) return k;
      x >>= 1;
   }
   return none;
}

// The same, the loop running to its end.
u8 lowest_of_none(u8 x, u8 none)
{
   u8 k;
   for (k = 0; k < 8; k++) {
      if (x & 1) return k;
      x >>= 1;
   }
   return none;
}

// The counter handed back after the loop.
u8 count_to_end(u8 x)
{
   u8 k;
   for (k = 0; k < 8; k++) x++;
   return k + (x & 0);
}

// The counter read after a break.
u8 break_at(u8 stop)
{
   u8 k;
   for (k = 0; k < 8; k++)
      if (k == stop) break;
   return k;
}

// Called twice: it returns.
u8 shifted(u8 x)
{
   u8 k;
   for (k = 0; k < 3; k++) x = (x << 1) + 1;
   return x;
}

void main()
{
   u8 i;
   crc = 0;
   for (i = 0; i < 9; i++) crc = crc8_of(crc, data[i]);
   fill(1);
   nest(5);
   first_set = lowest_set(0x28, 77);
   missing = lowest_of_none(0, 99);
   ended = count_to_end(crc);
   broke = break_at(5);
   twice = (u16)shifted(1) << 8;
   twice += shifted(1) - 3;
   while (1) ;
}
