// Euclid's greatest common divisor of 16-bit numbers by subtraction, over a few pairs.
// expect g1:2 21
// expect g2:2 1
// expect g3:2 1000
#include "kernel_types.h"

u16 g1, g2, g3;

u16 gcd(u16 a, u16 b)
{
    while (a != b) {
        if (a > b)
            a -= b;
        else
            b -= a;
    }
    return a;
}

void main()
{
    g1 = gcd(1071, 462);
    g2 = gcd(997, 1013);
    g3 = gcd(3000, 7000);
    while (1) ;
}
