// A signed left operand widened for a wider right operand whose items (a division's run-time call)
// had temporaries of their own: the widened value keeps a temporary of its own.
// expect r 0
// expect t:2 0x0000
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long a = 65534;
int g5 = 254;
signed int g1 = -1;
int r;
signed long t;

void main() {
   r = (int)((signed int)(~g1) + ((signed long)a / (signed long)((signed long)(g5 | 3) ^ 1)));
   t = (signed int)(~g1) + ((signed long)a / (signed long)((signed long)(g5 | 3) ^ 1));
   while (1) ;
}
