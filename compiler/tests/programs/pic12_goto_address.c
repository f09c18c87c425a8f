// GOTO_ADDRESS on the 12-bit core: the page bits from the address's bits 9 and 10, then the write
// of PCL, which reaches the first 256 words of a page; the address of a label is that of its call
// vector in page 0, which jumps on to the label. Here main lies in page 1 and jumps through a table
// of label addresses.
// expect r 11
// expect n 111
#device PIC16F505
#fuses INTRC_IO,NOWDT,NOMCLR

unsigned int16 a[3];
unsigned int8 r, n, k;
unsigned int16 c;

#org 0x220, 0x2FF
void main() {
   a[0] = label_address(first);
   a[1] = label_address(second);
   a[2] = label_address(last);
   k = 0;
again:
   c = a[k];
   goto_address(c);
first:
   r += 1;
   k++;
   goto again;
second:
   r += 10;
   k++;
   goto again;
last:
   n = r + 100;
   while (1) ;
}
