// READ_BANK and WRITE_BANK on a 12F509 with 8-bit pointers (bank 1's upper half is files 0x30 to
// 0x3F), constant and run-time banks and offsets next to pointer accesses, and RESET_CPU from a
// function in page 1: the jump lands in page 0 and OSCCAL keeps the value the program gave it.
// expect direct 0x77
// expect direct2 0x99
// expect via 0x99
// expect back 0x77
// expect bank0 0x42
// expect through 0x42
// expect cell 0x42
// expect runs 2
// expect osc_before 0x5A
// expect osc_after 0x5A
// expect mark 0xA5
// levels 0 5 9 10
#device PIC12F509 *=8
#fuses INTRC,NOWDT,NOMCLR

#byte OSCCAL = 5

int direct, direct2, via, back, bank0, through, i, b;
int runs, osc_before, osc_after, mark;
int *p;
int far2, far6, cell;
#locate far2 = 0x32
#locate far6 = 0x36
#locate cell = 0x13

#org 0x240, 0x27F
void restart()
{
   reset_cpu();
}

void main()
{
   if (mark != 0xA5) {
      runs = 1;
      write_bank(1, 2, 0x77);
      i = 6;
      b = 1;
      write_bank(b, i, 0x99);
      direct = far2;
      direct2 = far6;
      via = read_bank(1, i);
      i = 2;
      back = read_bank(b, i);
      b = 0;
      write_bank(b, 3, 0x42);
      p = 0x13;
      through = *p;
      bank0 = read_bank(0, 3);
      OSCCAL = 0x5A;
      osc_before = OSCCAL;
      mark = 0xA5;   // W holds something else than OSCCAL at the reset
      restart();
   }
   runs++;
   osc_after = OSCCAL;
   while (1) ;
}
