// #use dynamic_memory on the 14-bit core: the free blocks are the runs of RAM no variable uses, each
// with a three-byte header: its length less the header in one byte, then the address of the next
// block in two (0 after the last). 8-bit pointers reach banks 0 and 1 only.
// expect __DYNAMIC_HEAD:2 0x0024
// expect __DYNAMIC_HEAD+4:3 0x007249
// expect __DYNAMIC_HEAD+82:3 0x00A00A
// expect __DYNAMIC_HEAD+128:3 0x00004D
// expect a 1
// levels 0 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#use dynamic_memory

unsigned int8 a, b;

void main()
{
   a = 1;
   while (1) ;
}
