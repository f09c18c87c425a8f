#include "ProgramHarness.h"
#include "codegen/ProcedureStore.h"
#include "frontend/UserNames.h"
#include <gtest/gtest.h>
#include <iostream>
namespace zul::compiler::test {
namespace {
TEST(Explore, Dump)
{
    const char* sources[] = {
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { x = a[2]; a[i] = 6; x = m[1][2]; x = la[i]; x = *p; *p = 3; x = p[i]; pl[2] = 9; x = a; }",
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { s.h = 1; s.v = 2; s.f = 1; s.g = 5; x = s.g; ps->h = 3; ps->f = 0; x = ps->v; sa[1].v = 4; x = (*ps).h; }",
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { x = tb[2]; x = tb[i]; w = tl[1]; w = tl[i]; x = ts[0]; }",
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { x = y = 3; x += y; *p += 1; *p -= x; x <<= 1; b = x > 2; b = b; b = !b; b = 1; s.f = 0; w = x; x = w; }",
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { bs = 0; bs = bs2; }",
        "int x, y, i; long w; int a[10]; long la[4]; int m[3][4]; int *p; long *pl; int1 b; struct pt { int h; long v; int1 f; int g:3; } s, *ps, sa[3]; const int tb[4] = {7, 8, 9, 10}; const long tl[2] = {0x1234, 0xFFFF}; const signed int ts[2] = {-3, 4}; struct big { long q[3]; } bs, bs2; void main() { x = a[10]; x = m[1][2][3]; x = x[1]; x = s.zz; x = s->h; x = ps.h; x = y[2]; x = m[1].h; }",
        "int a5[2][2][2][2][2]; int x, i; void main() { a5[1][0][1][0][1] = 7; x = a5[1][1][1][1][1]; a5[i][0][0][0][i] = 1; }",
    };
    for (const char* source : sources) {
        ProgramHarness h;
        h.parse(source);
        std::cout << "\"" << source << "\"\n   " << h.bodyItems("main") << "\n";
        for (uint16_t n = 1; n <= h.session().procedures().count(); ++n) {
            const auto& r = h.session().procedures().procedure(n);
            std::string nm = h.session().userNames().GetUserIdName(r.identifier);
            if (nm.find("goto") != std::string::npos) std::cout << "   " << nm << " owner " << r.owner << " kind " << int(r.kind) << ": " << h.items(nm) << "\n";
        }
        for (auto& d : h.diagnostics()) std::cout << "  ! " << d << "\n";
    }
}
}
}
