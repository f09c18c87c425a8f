// A 0 or 1 made by a compare or a bit test, stored into a byte, added to a byte in W and added to
// a byte in place: where nothing reads the flags after it, where a two-byte sum reads its carry
// and where a branch reads the sum's zero flag; in a loop over an array too.
// expect lt 1
// expect ge 0
// expect ne 1
// expect sum 3
// expect zsum 2
// expect acc 12
// expect cnt 5
// expect wide:2 0x0102
// expect odd 1
// expect hi 7
// expect c1 1
// expect c2 1
// levels 0 7 9 16
// parts PIC16F877A PIC16F505
#device PIC16F877A
unsigned int8 x = 3, y = 9, p = 0x41;
unsigned int8 lt, ge, ne, sum, zsum, acc, cnt, odd, hi, c1, c2;
unsigned int16 wide;
unsigned int8 table[4] = {9, 2, 8, 3};

void main()
{
    unsigned int8 i;
    lt = x < y;
    ge = x >= y;
    ne = x != y;
    sum = (x < y) + (y > 5) + (x != y) + (x == y);
    zsum = (x != y) + (x == y) + (y != 0);
    acc = 10;
    acc += x < y;
    acc += y >= x;
    acc += x > y;
    cnt = 3;
    for (i = 0; i < 4; i++) cnt += table[i] > 4;
    wide = 0x00FF;
    wide += x < y;
    wide += table[1] > table[0];
    wide += table[2] > table[3];
    wide += x <= y;
    odd = (p & 1) != 0;
    hi = 5;
    if ((hi += x < y) == 6) hi++;
    c1 = c2 = y >= x;
    while (1) ;
}
