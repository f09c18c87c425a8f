// Calls, a constant table, a timer interrupt and branches in one program, as zulc writes its HEX file
// (which begins with a comment line the simulator is handed without).
// expect total 55
// expect big 1
// expect done 1
// expect seen 3
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#id 0x1234
#hexcomment Calls, a table and a timer interrupt

#byte INTCON = 0xFF2
#byte T0CON = 0xFD5

const int8 squares[6] = {0, 1, 4, 9, 16, 25};
int8 total, ticks, big, i, done, seen;

#int_timer0
void on_timer0() {
   ticks++;
}

int8 square(int8 n) {
   return squares[n];
}

void add(int8 v) {
   total += v;
   if (total > 20) big = 1;
}

void main() {
   total = 0;
   big = 0;
   for (i = 0; i < 6; i++)
      add(square(i));
   ticks = 0;
   T0CON = 0xC8;
   INTCON = 0xA0;
   while (ticks < 3) ;
   INTCON = 0;
   seen = ticks;
   done = 1;
   while (1) ;
}
