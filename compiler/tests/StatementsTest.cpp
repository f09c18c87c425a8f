// Statements through the top-level parser into the procedure store.
#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace zul::compiler::test {
namespace {

// Parses one source in a fresh harness and prints the stored items of each named procedure, then
// the diagnostics; the one test expects nothing of the text, so its dump is there to be read.
void show(const char* src, std::initializer_list<const char*> procs)
{
    ProgramHarness h;
    h.parse(src);
    for (auto p : procs) std::cout << p << ": " << h.items(p) << "\n";
    for (auto& d : h.diagnostics()) std::cout << "  ! " << d << "\n";
    std::cout << "----\n";
}

TEST(Explore, Dump)
{
    show(R"(int x;
void rd(long a, int *p, int n) { }
void wr(long a, int *p, int n) { }
typemod <,rd,wr,0x100,0x100> ext;
int ext e1; long ext e2;
void main() {
   e1 = 5; x = e1; e2 += 3;
}
)", {"main"});
}

}  // namespace
}  // namespace zul::compiler::test
