// A string literal given to a function of one parameter calls the function once for each of its
// characters, in order, without the terminating zero; an empty string calls it never.
// expect out:4 0x00434241
// expect n 3
// expect sum:2 0x00C6
// levels 0 9 10
#device PIC18F452

char out[4], n;
long sum;

void put(char c)
{
   out[n] = c;
   n++;
}

void add(long v)
{
   sum += v;
}

void main()
{
   n = 0;
   sum = 0;
   put("ABC");
   put("");
   add("ABC");
   while (1) ;
}
