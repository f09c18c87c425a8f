// #use dynamic_memory declares the dynamic-memory head; the start-up code makes the RAM no variable
// uses one free block: the head names it, its header holds its length less the header and no next
// block.
// expect __DYNAMIC_HEAD:2 0x0009
// expect __DYNAMIC_HEAD+4:4 0x000005F3
// expect a 1
// levels 0 9 10
#device PIC18F452
#use dynamic_memory(anything after the word is not read)

int a, b;

void main()
{
   a = 1;
   while (1) ;
}
