// printf with a function as its first argument: every character of the output, literal text, runs of
// one character and conversions alike, is one call of the function (here it appends to a buffer), and
// no #use rs232 is needed. The text is "v=42 ====0x1A2B z!".
// expect out:4 0x32343D76
// expect out+4:4 0x3D3D3D20
// expect out+8:4 0x3178303D
// expect out+12:4 0x20423241
// expect out+16:2 0x217A
// expect n 18
// cycles 200000
// levels 0 9 10 16
#device PIC18F452

unsigned int8 out[24];
unsigned int8 n;

void to_buffer(char c)
{
   out[n] = c;
   n++;
}

void main()
{
   unsigned int8 v = 42;
   unsigned int16 w = 0x1A2B;
   char z = 'z';
   printf(to_buffer, "v=%u ====0x%lX %c!", v, w, z);
   while (1) ;
}
