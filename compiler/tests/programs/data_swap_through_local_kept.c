// Bubble sorts whose swap goes through a byte that must keep the copy: a volatile local, a static
// local read again by the next call, a local read through a pointer to it after the sort, a global
// the caller reads, and a local read again after the sort. Each copy stays where the code puts it.
// expect a+0 1
// expect a+3 4
// expect b+0 1
// expect b+3 4
// expect c+0 1
// expect c+3 4
// expect d+0 1
// expect d+3 4
// expect e+0 1
// expect e+3 4
// expect direct 2
// expect seen 2
// expect kept 2
// expect viaptr 2
// expect gt 2
// levels 0 7 9 10 15 16
#device PIC18F452

typedef unsigned int8 u8;

u8 a[4] = {4, 3, 2, 1};
u8 b[4] = {4, 3, 2, 1};
u8 c[4] = {4, 3, 2, 1};
u8 d[4] = {4, 3, 2, 1};
u8 e[4] = {4, 3, 2, 1};
u8 direct, seen, kept, viaptr, gt;

// The static local's last swapped byte, read by the next call.
u8 sort_static(u8 n)
{
    static u8 st = 0;
    u8 i, before, swapped;
    before = st;
    if (n == 0)
        return before;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (b[i] > b[i + 1]) {
                st = b[i];
                b[i] = b[i + 1];
                b[i + 1] = st;
                swapped = 1;
            }
        }
    } while (swapped);
    return before;
}

void main()
{
    u8 i, swapped, t, u, *pt;
    volatile u8 vt;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (a[i] > a[i + 1]) {
                vt = a[i];
                a[i] = a[i + 1];
                a[i + 1] = vt;
                swapped = 1;
            }
        }
    } while (swapped);
    seen = vt;
    sort_static(1);
    kept = sort_static(0);
    pt = &t;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (c[i] > c[i + 1]) {
                t = c[i];
                c[i] = c[i + 1];
                c[i + 1] = t;
                swapped = 1;
            }
        }
    } while (swapped);
    viaptr = *pt;
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (d[i] > d[i + 1]) {
                gt = d[i];
                d[i] = d[i + 1];
                d[i + 1] = gt;
                swapped = 1;
            }
        }
    } while (swapped);
    do {
        swapped = 0;
        for (i = 0; i < 3; i++) {
            if (e[i] > e[i + 1]) {
                u = e[i];
                e[i] = e[i + 1];
                e[i + 1] = u;
                swapped = 1;
            }
        }
    } while (swapped);
    direct = u;
    while (1) ;
}
