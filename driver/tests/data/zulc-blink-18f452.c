/*
 * Counts an eight-bit variable up forever, wrapping from 255 to 0.
 */
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int8 count;

void main() {
   count = 0;
   while (1) {
      count++;
   }
}
