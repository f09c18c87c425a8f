/*
 * Increments one 8-bit counter forever, with no delay or output.
 */
#device PIC18F452

int8 count;

void main() {
   count = 0;
   while (1) {
      count++;
   }
}
