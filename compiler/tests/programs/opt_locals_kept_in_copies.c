// Locals whose last value is copied into a global: sums and Fibonacci numbers kept in the global
// all along, and the near cases that must keep the local (a way that returns before the copy, a call
// that reads the global, a pointer that reads it, the global read in the loop, the local read after
// the copy, two callers).
// expect fib16:2 46368
// expect fib32:4 102334155
// expect total:2 5050
// expect first:2 210
// expect kept 9
// expect seen 3
// expect watched 7
// expect seen2 8
// expect watched2 9
// expect acc 80
// expect out1 12
// expect out2 13
// levels 0 5 9 10 16
#device PIC18F452

unsigned int16 fib16, total, first;
unsigned int32 fib32;
unsigned int8 kept, seen, watched, seen2, watched2, acc, out1, out2;

// Called from two places: the sum is kept in total.
void sum_to(unsigned int8 n)
{
   unsigned int16 s;
   unsigned int8 i;
   s = 0;
   for (i = 1; i <= n; i++)
      s += i;
   total = s;
}

// Returns before the copy when n is 3: kept keeps what it held.
void maybe(unsigned int8 n)
{
   unsigned int8 v;
   v = n + 1;
   if (n == 3)
      return;
   kept = v;
}

void peek(void)
{
   seen = watched;
}

// The call between the local's value and the copy sees the global's old value.
void with_call(void)
{
   unsigned int8 v;
   v = 7;
   peek();
   watched = v;
}

// So does a read through a pointer.
void with_pointer(void)
{
   unsigned int8 v, *p;
   p = &watched2;
   v = 9;
   seen2 = *p;
   watched2 = v;
}

// The global is read while the local is being built.
void from_global(void)
{
   unsigned int8 v, i;
   v = 0;
   for (i = 0; i < 4; i++)
      v += acc;
   acc = v;
}

// The local is read after the copy.
void read_after(unsigned int8 n)
{
   unsigned int8 v;
   v = n * 2;
   out1 = v;
   out2 = v + 1;
}

void main()
{
   unsigned int16 a, b, t;
   unsigned int32 x, y, z;
   unsigned int8 i;
   a = 0;
   b = 1;
   for (i = 0; i < 24; i++) {
      t = a + b;
      a = b;
      b = t;
   }
   fib16 = a;
   x = 0;
   y = 1;
   for (i = 0; i < 40; i++) {
      z = x + y;
      x = y;
      y = z;
   }
   fib32 = x;
   sum_to(20);
   first = total;
   sum_to(100);
   maybe(5);
   kept = 9;
   maybe(3);
   seen2 = 8;
   watched = 3;
   with_call();
   watched2 = 8;
   with_pointer();
   acc = 20;
   from_global();
   read_after(6);
   while (1) ;
}
