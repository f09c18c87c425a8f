// Element stores whose value is made after the element's address: the address goes into
// FSR0L/FSR0H first when the value's code leaves the pointer alone (arithmetic on variables,
// constants, scratch), and is kept in a scratch slot when the value reads through the pointer
// itself (another element, a compound store), calls a routine or multiplies. Arrays placed across
// the 0x100 boundary (the carry reaches FSR0H), an index of 200 and more, two-byte elements, a
// swap of neighbours (the bubble sort's step) and a variable beside the pointer's registers.
// expect odd+0 1
// expect odd+4 9
// expect sum 25
// expect across+0 0x03
// expect across+7 0x11
// expect across+9 0x15
// expect big+200 0x91
// expect big+219 0xA4
// expect wide+4:2 0x1235
// expect wide+6:2 0x0012
// expect v+0 3
// expect v+1 7
// expect v+2 19
// expect v+7 250
// expect passes 5
// expect mixed+1 0x2E
// expect mixed+2 0x41
// expect mixed+3 0x1B
// expect mixed+4 0x03
// expect mixed+5 0x80
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 odd[5];
unsigned int8 sum;
unsigned int8 across[10];
#locate across=0xFB
unsigned int8 big[220];
#locate big=0x180
unsigned int16 wide[4];
unsigned int8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
unsigned int8 passes;
unsigned int8 mixed[6];
unsigned int8 i, k, t, swapped;
unsigned int16 w;
unsigned int32 d;

unsigned int8 twice(unsigned int8 x)
{
   return x + x;
}

void main()
{
   for (i = 0; i < 5; i++)
      odd[i] = i * 2 + 1;
   sum = 0;
   for (i = 0; i < 5; i++)
      sum += odd[i];

   k = 2;
   for (i = 0; i < 10; i++)
      across[i] = (i ^ k) + 1;
   i = 7;
   across[i] = k << 3 | 1;
   i = 9;
   across[i] = across[i - 2] + 4;

   for (i = 200; i < 220; i++)
      big[i] = i - 55;

   w = 0x1234;
   i = 2;
   wide[i] = w + 1;
   wide[i + 1] = w >> 8;

   passes = 0;
   do {
      swapped = 0;
      for (i = 0; i < 7; i++) {
         if (v[i] > v[i + 1]) {
            t = v[i];
            v[i] = v[i + 1];
            v[i + 1] = t;
            swapped = 1;
         }
      }
      passes++;
   } while (swapped);

   d = 0x12345678;
   i = 1;
   mixed[i] = (d >> 8) + 0xD8;
   i = 2;
   mixed[i] = twice(0x20) + 1;
   i = 3;
   mixed[i] = k * 7 + 1;
   mixed[i] += k;
   mixed[i] -= 2;
   mixed[i] += 12;
   i = 4;
   mixed[i] = mixed[k + 1] & 0x07;
   i = 5;
   mixed[i] = ~(d & 0x7F) + 0xF9;
   while (1) ;
}
