// Under the default one-byte pointers a function pointer placed in bank 2 or 3 is called through
// FSR with STATUS.IRP set while the jump routine reads it; the routine clears IRP before it jumps,
// so the function called writes through a pointer into bank 1 and not bank 3. The pointers at the
// same FSR values with IRP clear lead elsewhere.
// expect x 5
// expect y 0
// expect sum 12
// expect near 0x55
// expect far 0
// expect calls 3
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int8 x, y, sum, near, far, calls;
int8 *q;
void (*fp)(void);
void (*fq)(void);
void (*add)(int8 a, int8 b);
void (*decoy)(int8 a, int8 b);
#locate fp = 0x120
#locate fq = 0x20
#locate add = 0x1B0
#locate decoy = 0xB0
#locate near = 0xC0
#locate far = 0x1C0

void t() { x = 5; *q = 0x55; calls++; }
void u() { y = 7; }
void plus(int8 a, int8 b) { sum = a + b; calls++; }
void minus(int8 a, int8 b) { sum = a - b; }

void main() {
   q = &near;
   fq = u;
   fp = t;
   decoy = minus;
   add = plus;
   (*fp)();
   (*add)(x, 7);
   calls++;
   while (1) ;
}
