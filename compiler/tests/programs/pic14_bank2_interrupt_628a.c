// A timer interrupt taken while bank 2 is selected: main keeps writing globals placed in bank 2, the
// handler counts in bank 0, and neither disturbs the other.
// expect ticks 20
// expect far:2 0x1234
// expect near 0x55
// expect loops:2 0
// cycles 400000
// levels 0 5 9 10
#device PIC16F628A
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

int ticks, near;
long far;
#locate far = 0x120
long loops;

#int_timer0
void tick(void)
{
   if (ticks < 20)
      ticks++;
}

void main() {
   near = 0x55;
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   while (ticks < 20) {
      far = 0x1234;
      far++;
      far--;
      if (near != 0x55)
         loops++;
   }
   INTCON = 0;
   while (1) ;
}
