// printf's %f with a function as its output: the conversion walks its digit arrays with FSR1 and
// keeps the pointer across its calls of the function, so the function's own element stores
// (out[n] = seen[j] followed by another, which elsewhere takes its address in FSR1) must leave FSR1
// alone. The text is "x=12.50;", its last character twice.
// expect out:4 0x32313D78
// expect out+4:4 0x3B30352E
// expect seen+0 0x3B
// expect out+8 0x3B
// expect n 8
// cycles 400000
// levels 0 7 9 10 16
#device PIC18F452

unsigned int8 out[12];
unsigned int8 seen[2];
unsigned int8 n, m, j;

void to_buffer(char c)
{
   seen[j] = c;
   out[n] = seen[j];
   m = n + 1;
   out[m] = seen[j];
   n = m;
}

void main()
{
   float x = 12.5;
   j = 0;
   printf(to_buffer, "x=%5.2f;", x);
   while (1) ;
}
