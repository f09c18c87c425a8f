// #use dynamic_memory on the 12-bit core: the head of the free list is one byte, and the RAM no
// variable uses becomes one free block whose two-byte header holds its length less the header and
// a one-byte link (0, the last block). 5-bit pointers reach bank 0 only, so bank 1 gives no block.
// expect __DYNAMIC_HEAD 0x0C
// expect __DYNAMIC_HEAD+3:2 0x0012
// expect a 1
// levels 0 9 10
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR
#use dynamic_memory

unsigned int8 a, b;

void main()
{
   a = 1;
   while (1) ;
}
